#include "webhost/XWebPage.h"

#include "gui/DialogHooks.h"
#include "webhost/SystemBrowser.h"
#include "webhost/XWebPageExtension.h"

#include <QCoreApplication>
#include <QNetworkRequest>
#include <QTextDocument>
#include <QWebFrame>
#include <QWidget>

namespace {
constexpr int kBusyScriptEventsMs = 42;
const QString kAppPagePath = QStringLiteral("/App/");
} // namespace

XWebPage::XWebPage(QObject* parent)
    : QWebPage(parent)
{
}

XWebPage::~XWebPage()
{
    delete m_extension;
}

void XWebPage::setExtensionHandler(XWebPageExtension* ext)
{
    if (ext == m_extension) {
        return;
    }
    delete m_extension;
    m_extension = ext;
}

QString XWebPage::errorPageText(const QUrl& url, ErrorDomain domain, int error, const QString& errorString)
{
    QString phrase;
    switch (domain) {
    case QtNetwork:
        phrase = QStringLiteral("QT network layer, code is: ");
        break;
    case Http:
        phrase = QStringLiteral("HTTP layer, HTTP error code is: ");
        break;
    case WebKit:
        phrase = QStringLiteral("WebKit internals, error code is: ");
        break;
    default:
        phrase = QStringLiteral("Unknown domain, error code is: ");
        break;
    }
    // The address and the error text are shown as text, never as markup.
    return QStringLiteral("<html><body><h1>") + QStringLiteral("Page loading error, URL: ")
        + url.toString().toHtmlEscaped() + QStringLiteral("</h1><h3>Error occurred in the ") + phrase
        + QString::number(error) + QStringLiteral("</h3><h4><br>Error text: ") + errorString.toHtmlEscaped()
        + QStringLiteral("</h4></body></html>");
}

bool XWebPage::extension(Extension ext, const ExtensionOption* option, ExtensionReturn* output)
{
    if (m_extension) {
        return m_extension->extension(ext, option, output);
    }
    if (ext != ErrorPageExtension || !option || !output) {
        return false;
    }
    const auto* error = static_cast<const ErrorPageExtensionOption*>(option);
    auto* page = static_cast<ErrorPageExtensionReturn*>(output);
    page->baseUrl = error->url;
    page->content = errorPageText(error->url, error->domain, error->error, error->errorString).toUtf8();
    return true;
}

bool XWebPage::supportsExtension(Extension ext) const
{
    return ext == ErrorPageExtension;
}

bool XWebPage::shouldInterruptJavaScript()
{
    emit SigJavaScriptInterrupted();
    QCoreApplication::processEvents(QEventLoop::AllEvents, kBusyScriptEventsMs);
    return false;
}

QWidget* XWebPage::dialogParent() const
{
    return qobject_cast<QWidget*>(parent());
}

QString XWebPage::dialogTitle() const
{
    return mainFrame() ? mainFrame()->title() : QString();
}

void XWebPage::javaScriptAlert(QWebFrame*, const QString& msg)
{
    DialogHooks::message(dialogParent(), QMessageBox::Information, dialogTitle(), Qt::convertFromPlainText(msg),
                         QMessageBox::Ok, QMessageBox::Ok);
}

bool XWebPage::javaScriptConfirm(QWebFrame*, const QString& msg)
{
    return DialogHooks::message(dialogParent(), QMessageBox::Information, dialogTitle(), Qt::convertFromPlainText(msg),
                                QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
        == QMessageBox::Ok;
}

bool XWebPage::javaScriptPrompt(QWebFrame*, const QString& msg, const QString& defaultValue, QString* result)
{
    bool ok = false;
    const QString text = DialogHooks::getText(dialogParent(), dialogTitle(), Qt::convertFromPlainText(msg),
                                              QLineEdit::Normal, defaultValue, &ok);
    if (ok && result) {
        *result = text;
    }
    return ok;
}

bool XWebPage::isOwnPageUrl(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("qrc"), Qt::CaseInsensitive) == 0 && url.host().isEmpty()
        && url.path().startsWith(kAppPagePath);
}

bool XWebPage::isAppPageUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("qrc")) {
        return isOwnPageUrl(url);
    }
    if (scheme == QLatin1String("data")) {
        return true;
    }
    return scheme == QLatin1String("about") && url.path() == QLatin1String("blank");
}

bool XWebPage::acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request, NavigationType type)
{
    const QUrl url = request.url();
    if (isAppPageUrl(url)) {
        return QWebPage::acceptNavigationRequest(frame, request, type);
    }
    // Anything else never loads inside a window. A clicked link goes the way
    // of every delegated link; a web address the page itself moves to opens in
    // the system browser. A frame inside the page that asks for another site is
    // only refused, so that no page opens the browser on its own by loading.
    if (type == NavigationTypeLinkClicked && linkDelegationPolicy() != DontDelegateLinks) {
        emit linkClicked(url);
    } else if (!frame || frame == mainFrame()) {
        SystemBrowser::openWebPage(url);
    }
    return false;
}
