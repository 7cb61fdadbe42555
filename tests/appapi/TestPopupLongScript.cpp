#include "appapi/XPageOpera.h"
#include "appapi/XPopupDialog.h"
#include "util/DialogDriver.h"
#include "util/TestHome.h"
#include "webhost/XWebPage.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QTest>
#include <QWebFrame>
#include <QWebView>

// A script that runs too long in a dialog ends the program. Kept apart: once
// the application has been told to quit, no event loop runs again here.
class TestPopupLongScript : public QObject
{
    Q_OBJECT

private slots:
    void busyScriptRunsBrokenAppAndQuits();
};

void TestPopupLongScript::busyScriptRunsBrokenAppAndQuits()
{
    QApplication::clipboard()->clear();
    bool interrupted = true;
    DialogDriver::whenAnyDialog([&interrupted](XPopupDialog* d) {
        interrupted = static_cast<XWebPage*>(d->webView()->page())->shouldInterruptJavaScript();
    });
    XPopupDialog dialog;
    QCOMPARE(dialog.exec(QStringLiteral("qrc:/App/t/broken.html")), 2);
    QVERIFY(!interrupted); // the script itself is never stopped
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("BrokenApp ran"));
    // The application was told to quit: an event loop returns at once.
    QEventLoop loop;
    QCOMPARE(loop.exec(), -1);
}

QUIVERLOCK_TEST_MAIN(TestPopupLongScript)
#include "TestPopupLongScript.moc"
