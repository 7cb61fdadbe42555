#pragma once

class QWidget;

// The system utilities that need widgets: which window a dialog belongs to.
namespace GuiUtils {

// The active modal widget, else the active popup widget, else the active window.
QWidget* ActiveWidget();
// w when given; else the active widget; else the first top-level widget that
// is not hidden; else none.
QWidget* FindDialogParent(QWidget* w);
// The active widget; else the first top-level widget that is not hidden or is
// the main window (also while it sits hidden in the tray); else none.
QWidget* FindActiveParent();

} // namespace GuiUtils
