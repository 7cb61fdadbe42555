#pragma once

#include <QEvent>
#include <QString>

// A command for the message window: code 1 shows the page named by text as a
// modal dialog.
class XEvent : public QEvent
{
public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 1);

    XEvent(int command, const QString& text)
        : QEvent(kType)
        , m_command(command)
        , m_text(text)
    {
    }

    int command() const { return m_command; }
    QString text() const { return m_text; }

private:
    int m_command;
    QString m_text;
};
