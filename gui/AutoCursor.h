#pragma once

#include <QPointer>

class QWidget;

// A scoped wait cursor that also keeps input away from the active window
// while a long operation runs.
class AutoCursor
{
public:
    AutoCursor();
    virtual ~AutoCursor();

    AutoCursor(const AutoCursor&) = delete;
    AutoCursor& operator=(const AutoCursor&) = delete;

private:
    // The window that was disabled; enabled again even when it is no longer
    // the active one.
    QPointer<QWidget> m_disabled;
    // What had the keyboard focus in that window: disabling the window takes
    // the focus away, and enabling it does not give it back.
    QPointer<QWidget> m_focus;
};
