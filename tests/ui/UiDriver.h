#pragma once

#include <QObject>
#include <QString>

class XWebViewWindow;

// Drives the real pages of real windows the way a user does: clicks and
// input events dispatched in the page, keys sent to the web view. Dialogs
// are reached through DialogDriver (tests/util), scripts run with its eval.
namespace UiDriver {

// Whether the page has an element matching selector that is displayed.
bool visible(XWebViewWindow* window, const QString& selector);
QString text(XWebViewWindow* window, const QString& selector);
// A click on the element (mouse down, mouse up and click events).
bool click(XWebViewWindow* window, const QString& selector);
// Sets an input's value and dispatches "input" and "change", as typing does.
bool fill(XWebViewWindow* window, const QString& selector, const QString& value);
// Focuses the element, then types ascii with real key presses.
void type(XWebViewWindow* window, const QString& selector, const QString& ascii);
void key(XWebViewWindow* window, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

} // namespace UiDriver
