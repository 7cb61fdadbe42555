#pragma once

#include "webhost/KxJsOperateBase.h"
#include "webhost/XWebViewWindow.h"

#include <QSignalSpy>
#include <QTest>

// A concrete window for the tests: counts long-script reports.
class TestWindow : public XWebViewWindow
{
    Q_OBJECT
public:
    explicit TestWindow(QWidget* parent = nullptr)
        : XWebViewWindow(parent)
    {
    }
    void OnPageScriptBusy() override { ++busyReports; }
    int busyReports = 0;
};

// A script object that says which one it is.
class TestOp : public KxJsOperateBase
{
    Q_OBJECT
public:
    TestOp(const QString& name, const QString& tag)
        : m_tag(tag)
    {
        setObjectName(name);
    }
public slots:
    QString tag() { return m_tag; }

private:
    QString m_tag;
};

// Loads url in window and waits until the load has finished.
inline bool loadAndWait(XWebViewWindow& window, const QString& url)
{
    QSignalSpy finished(&window, &XWebViewWindow::exitwait);
    window.gotoUrl(url);
    return finished.count() > 0 || finished.wait(10000);
}
