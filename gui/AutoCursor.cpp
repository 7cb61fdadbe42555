#include "gui/AutoCursor.h"

#include "gui/GuiUtils.h"

#include <QApplication>
#include <QWidget>

AutoCursor::AutoCursor()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_disabled = GuiUtils::ActiveWidget();
    if (m_disabled) {
        m_focus = m_disabled->focusWidget();
        m_disabled->setEnabled(false);
    }
    QCoreApplication::processEvents();
}

AutoCursor::~AutoCursor()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return;
    }
    QApplication::restoreOverrideCursor();
    if (m_disabled) {
        m_disabled->setEnabled(true);
    }
    if (QWidget* w = GuiUtils::ActiveWidget()) {
        w->setEnabled(true);
    }
    // The keys go where they went before, so the window answers them without a click.
    if (m_focus && m_focus->isVisible() && m_focus->isEnabled()) {
        m_focus->setFocus(Qt::OtherFocusReason);
    }
    QCoreApplication::processEvents();
}
