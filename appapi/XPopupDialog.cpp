#include "appapi/XPopupDialog.h"

#include "appapi/XPageOpera.h"
#include "support/SystemUtils.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>

const QString XPopupDialog::kTitleElementId = QStringLiteral("#MainWinTitle");
const QString XPopupDialog::kTitleFallback = QStringLiteral("TITLE");
const QString XPopupDialog::kBrokenAppScript = QStringLiteral("window.BrokenApp();");

XPopupDialog::XPopupDialog(QWidget* parent, XPageOpera* op)
    : XWebViewWindow(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowModality(Qt::WindowModal);
    setWindowModality(Qt::ApplicationModal);
    if (!op) {
        op = new XPageOpera(webView(), this);
    }
    AddOperate(op);
    setEditMenuEnabled(true);
}

XPopupDialog::XPopupDialog(QWidget* parent)
    : XPopupDialog(parent, nullptr)
{
}

XPopupDialog::~XPopupDialog()
{
    if (m_loop) {
        m_loop->exit(1);
    }
}

void XPopupDialog::addInitScript(const QString& script)
{
    m_initScripts.append(script);
}

int XPopupDialog::exec(const QString& url)
{
    if (m_loop) {
        qWarning("QDialog::exec: Recursive call detected");
        return 0;
    }
    QPointer<XPopupDialog> self(this);
    // Where the keys went before: they go there again when the dialog is done.
    QPointer<QWidget> activeBefore = QApplication::activeWindow();
    QPointer<QWidget> focusBefore = QApplication::focusWidget();
    m_closed = false;
    m_url = url;
    gotoUrl(url);
    WaitForPageLoad();
    QCoreApplication::processEvents();
    if (!self) {
        return 1;
    }

    runScripts(m_initScripts);
    ResizeToContents();
    setFocusProxy(webView());
    takeTitleFromPage();
    placeOverParent();

    showFocused();
    if (!self) {
        return 1;
    }

    QEventLoop loop;
    m_loop = &loop;
    connect(this, &XPopupDialog::closedlg, &loop, &QEventLoop::quit);
    connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    // A page that closed itself before the loop started has nothing to wait for.
    int exitCode = 0;
    if (!m_closed) {
        exitCode = loop.exec(QEventLoop::DialogExec);
    }
    if (!self) {
        giveFocusBack(activeBefore, focusBefore);
        return exitCode; // destroyed while running: the destructor ended the loop with 1
    }
    m_loop = nullptr;
    hide();
    giveFocusBack(activeBefore, focusBefore);
    QCoreApplication::processEvents();
    return self ? result() : 1;
}

void XPopupDialog::giveFocusBack(QWidget* window, QWidget* focus)
{
    if (!window || !window->isVisible() || window->isMinimized()) {
        return;
    }
    window->activateWindow();
    if (focus && focus->window() == window && focus->isVisible()) {
        focus->setFocus(Qt::ActiveWindowFocusReason);
    } else {
        window->setFocus(Qt::ActiveWindowFocusReason);
    }
}

int XPopupDialog::ShowHtmlPage(QWidget* parent, const QString& pageName)
{
    QPointer<XPopupDialog> dialog = new XPopupDialog(parent);
    const int code = dialog->exec(SystemUtils::GetQrcUrl(pageName));
    delete dialog.data();
    return code;
}

void XPopupDialog::popupSubWin(QString strUrl)
{
    QPointer<XPopupDialog> dialog = new XPopupDialog(this);
    dialog->exec(SystemUtils::GetQrcUrl(strUrl));
    delete dialog.data();
}

void XPopupDialog::OnPageScriptBusy()
{
    webView()->page()->mainFrame()->evaluateJavaScript(kBrokenAppScript);
    QCoreApplication::quit();
}

void XPopupDialog::closeEvent(QCloseEvent* event)
{
    XWebViewWindow::closeEvent(event);
    event->accept();
    m_closed = true;
    emit closedlg();
}

void XPopupDialog::takeTitleFromPage()
{
    QWebFrame* frame = webView()->page()->mainFrame();
    QWebElement title = frame->findFirstElement(kTitleElementId);
    if (title.isNull()) {
        title = frame->findFirstElement(kTitleFallback);
    }
    if (!title.isNull()) {
        setWindowTitle(title.toPlainText());
    }
}

void XPopupDialog::placeOverParent()
{
    QRect reference;
    QWidget* parent = parentWidgetGiven();
    if (parent && parent->isVisible()) {
        reference = parent->isWindow() ? parent->geometry() : QRect(parent->mapToGlobal(QPoint()), parent->size());
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        reference = screen->availableGeometry();
    } else {
        return;
    }
    QRect r = geometry();
    r.moveCenter(reference.center());
    move(r.topLeft());
}
