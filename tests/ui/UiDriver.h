#pragma once

#include <QObject>
#include <QPoint>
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
// The same with Shift or Ctrl held (modifiers).
bool click(XWebViewWindow* window, const QString& selector, Qt::KeyboardModifiers modifiers);
// Where the element's centre is in the window ((-1, -1) when there is none).
QPoint centre(XWebViewWindow* window, const QString& selector);
// A right click on the element as the window system delivers it: press and
// release of the right button on the window, which sends the context menu.
bool rightClick(XWebViewWindow* window, const QString& selector);
// Drags the element onto target with the left button held, through the
// window as the window system delivers mouse events.
bool drag(XWebViewWindow* window, const QString& selector, const QString& target);
// Sets an input's value and dispatches "input" and "change", as typing does.
bool fill(XWebViewWindow* window, const QString& selector, const QString& value);
// Focuses the element, then types ascii with real key presses.
void type(XWebViewWindow* window, const QString& selector, const QString& ascii);
void key(XWebViewWindow* window, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A key press through the window, as the window system delivers it: it
// reaches whatever has the keyboard focus there (nothing, when the focus is
// lost).
void windowKey(XWebViewWindow* window, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

} // namespace UiDriver
