#include "app/XFloatWin.h"

#include "app/XAppMainWin.h"
#include "appapi/AppOptions.h"
#include "appapi/XPageOpera.h"
#include "support/AppSettings.h"
#include "support/SettingsKeys.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

const QPoint XFloatWin::kFallbackPosition(700, 20);

XFloatWin::XFloatWin(XAppMainWin* parent)
    : XWebViewWindow(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    AddOperate(new XPageOpera(webView(), this));
    setEditMenuEnabled(true);
}

XFloatWin::~XFloatWin() = default;

QPoint XFloatWin::positionFromSetting(const QString& value)
{
    const QStringList parts = value.split(QLatin1Char(','));
    if (parts.size() != 2) {
        return kFallbackPosition;
    }
    bool okX = false;
    bool okY = false;
    const QPoint pos(parts.at(0).toInt(&okX), parts.at(1).toInt(&okY));
    if (!okX || !okY) {
        return kFallbackPosition;
    }
    QScreen* screen = QGuiApplication::screenAt(pos);
    if (!screen || !screen->availableGeometry().contains(pos)) {
        return kFallbackPosition;
    }
    return pos;
}

void XFloatWin::showFloat(const QString& url)
{
    gotoUrl(url);
    WaitForPageLoad();
    QCoreApplication::processEvents();
    runScripts(m_initScripts);
    ResizeToContents();
    setFocusProxy(webView());
    move(positionFromSetting(AppSettings::value(SettingsKeys::kFloatWinPos).toString()));
    showFocused();
    QTimer::singleShot(kKeepOnTopDelayMs, this, &XFloatWin::KeepInTopWin);
}

void XFloatWin::KeepInTopWin()
{
    if (isVisible()) {
        raise();
    }
}

void XFloatWin::OnPageScriptBusy()
{
    webView()->page()->mainFrame()->evaluateJavaScript(QStringLiteral("window.BrokenApp();"));
    QCoreApplication::quit();
}

void XFloatWin::hideEvent(QHideEvent* event)
{
    XWebViewWindow::hideEvent(event);
    AppOptions::setFloatWinPos(geometry().topLeft());
}
