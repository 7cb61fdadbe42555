#include "UiDriver.h"

#include "util/DialogDriver.h"
#include "webhost/XWebViewWindow.h"

#include <QWebView>
#include <QtTest>

namespace UiDriver {

using DialogDriver::eval;

namespace {

QString literal(const QString& s)
{
    // A script string literal that holds any text.
    QString out = QStringLiteral("\"");
    for (const QChar c : s) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029) {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out + QLatin1Char('"');
}
} // namespace

bool visible(XWebViewWindow* window, const QString& selector)
{
    return eval(window,
                QStringLiteral("(function(){var n=document.querySelector(%1);"
                               "return !!n && n.offsetWidth > 0 && n.offsetHeight > 0;})()")
                    .arg(literal(selector)))
        .toBool();
}

QString text(XWebViewWindow* window, const QString& selector)
{
    return eval(window,
                QStringLiteral("(function(){var n=document.querySelector(%1);return n?n.textContent:null;})()")
                    .arg(literal(selector)))
        .toString();
}

bool click(XWebViewWindow* window, const QString& selector)
{
    return eval(window,
                QStringLiteral("(function(){var n=document.querySelector(%1);if(!n)return false;"
                               "['mousedown','mouseup','click'].forEach(function(t){"
                               "n.dispatchEvent(new MouseEvent(t,{bubbles:true,cancelable:true,button:0,"
                               "view:window}));});return true;})()")
                    .arg(literal(selector)))
        .toBool();
}

bool fill(XWebViewWindow* window, const QString& selector, const QString& value)
{
    return eval(window,
                QStringLiteral("(function(){var n=document.querySelector(%1);if(!n)return false;"
                               "n.focus();n.value=%2;"
                               "n.dispatchEvent(new Event('input',{bubbles:true}));"
                               "n.dispatchEvent(new Event('change',{bubbles:true}));return true;})()")
                    .arg(literal(selector), literal(value)))
        .toBool();
}

void type(XWebViewWindow* window, const QString& selector, const QString& ascii)
{
    eval(window, QStringLiteral("document.querySelector(%1).focus()").arg(literal(selector)));
    QTest::keyClicks(window->webView(), ascii);
}

void key(XWebViewWindow* window, int qtKey, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(window->webView(), Qt::Key(qtKey), modifiers);
}

} // namespace UiDriver
