#include "app/XApplication.h"

namespace {
// Only the GUI thread counts; other threads' events (WebKit's, the network's)
// pass notify() too.
thread_local int t_eventDepth = 0;
} // namespace

XApplication::XApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

XApplication::~XApplication() = default;

bool XApplication::notify(QObject* receiver, QEvent* event)
{
    struct Depth
    {
        Depth() { ++t_eventDepth; }
        ~Depth() { --t_eventDepth; }
    } depth;
    return QApplication::notify(receiver, event);
}

int XApplication::eventDepth()
{
    return t_eventDepth;
}
