#include "UiDriver.h"

#include "util/DialogDriver.h"
#include "webhost/XWebViewWindow.h"

#include <QWebView>
#include <QWindow>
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

bool click(XWebViewWindow* window, const QString& selector, Qt::KeyboardModifiers modifiers)
{
    return eval(window,
                QStringLiteral("(function(){var n=document.querySelector(%1);if(!n)return false;"
                               "['mousedown','mouseup','click'].forEach(function(t){"
                               "n.dispatchEvent(new MouseEvent(t,{bubbles:true,cancelable:true,button:0,"
                               "shiftKey:%2,ctrlKey:%3,view:window}));});return true;})()")
                    .arg(literal(selector), modifiers & Qt::ShiftModifier ? "true" : "false",
                         modifiers & Qt::ControlModifier ? "true" : "false"))
        .toBool();
}

QPoint centre(XWebViewWindow* window, const QString& selector)
{
    const QVariantList xy
        = eval(window,
               QStringLiteral("(function(){var n=document.querySelector(%1);if(!n)return [-1,-1];"
                              "var r=n.getBoundingClientRect();"
                              "return [Math.round(r.left+r.width/2),Math.round(r.top+r.height/2)];})()")
                   .arg(literal(selector)))
              .toList();
    return xy.size() == 2 ? QPoint(xy.at(0).toInt(), xy.at(1).toInt()) : QPoint(-1, -1);
}

bool rightClick(XWebViewWindow* window, const QString& selector)
{
    const QPoint at = centre(window, selector);
    if (at.x() < 0) {
        return false;
    }
    const QPoint inWindow = window->webView()->mapTo(window, at);
    QTest::mousePress(window->windowHandle(), Qt::RightButton, Qt::NoModifier, inWindow);
    QTest::mouseRelease(window->windowHandle(), Qt::RightButton, Qt::NoModifier, inWindow);
    return true;
}

bool drag(XWebViewWindow* window, const QString& selector, const QString& target)
{
    const QPoint from = centre(window, selector);
    const QPoint to = centre(window, target);
    if (from.x() < 0 || to.x() < 0) {
        return false;
    }
    QWindow* handle = window->windowHandle();
    const QPoint start = window->webView()->mapTo(window, from);
    const QPoint end = window->webView()->mapTo(window, to);
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, start);
    for (int step = 1; step <= 4; ++step) {
        QTest::mouseMove(handle, start + (end - start) * step / 4);
    }
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, end);
    return true;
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

void windowKey(XWebViewWindow* window, int qtKey, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(window->windowHandle(), Qt::Key(qtKey), modifiers);
}

} // namespace UiDriver
