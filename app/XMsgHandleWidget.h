#pragma once

#include <QStringList>
#include <QWidget>

class HandOverServer;

// The never-shown window through which a running instance receives the
// command line of a later start. It lives as long as its owner.
class XMsgHandleWidget : public QWidget
{
    Q_OBJECT
public:
    explicit XMsgHandleWidget(QWidget* owner);
    ~XMsgHandleWidget() override;

    // Whether the hand-over server is listening.
    bool isListening() const { return m_listening; }

    // A forwarded command line: quits the application when any argument,
    // upper-cased, contains "QUIT".
    static bool handleCommandLine(const QStringList& arguments);

signals:
    void commandLineReceived(const QStringList& arguments);

protected:
    bool event(QEvent* e) override;

private:
    QWidget* m_owner;
    HandOverServer* m_server;
    bool m_listening = false;
};
