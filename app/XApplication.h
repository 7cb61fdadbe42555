#pragma once

#include <QApplication>

// The program's application object. It keeps count of how deeply event
// handling is nested on the GUI thread: 1 while an event is handled from the
// main loop, more while another event is handled inside it, which happens
// only where running code waits with events running (a page call that waits
// for a transfer, a dialog or a busy vault operation). The auto-lock uses it
// to wait until such a call has returned.
class XApplication : public QApplication
{
    Q_OBJECT
public:
    XApplication(int& argc, char** argv);
    ~XApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Events being handled on the GUI thread, one inside the other (0 outside
    // any event, and always 0 when the application is not an XApplication).
    static int eventDepth();
    // Whether the current event is handled inside the handling of another:
    // some call further up the stack is waiting with events running.
    static bool insideWaitingCall() { return eventDepth() > 1; }
};
