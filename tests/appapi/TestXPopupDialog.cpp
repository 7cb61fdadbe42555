#include "appapi/XPageOpera.h"
#include "appapi/XPopupDialog.h"
#include "gui/DialogHooks.h"
#include "support/AppSettings.h"
#include "util/DialogDriver.h"
#include "util/TestHome.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>

namespace {

// A script object handed to a dialog by its opener.
class ExtraOp : public XPageOpera
{
    Q_OBJECT
public:
    explicit ExtraOp(const QString& name) { setObjectName(name); }
public slots:
    QString hello() { return QStringLiteral("hello from ") + objectName(); }
};

bool centredOn(const QRect& inner, const QRect& outer)
{
    const QPoint d = inner.center() - outer.center();
    return qAbs(d.x()) <= 1 && qAbs(d.y()) <= 1;
}

} // namespace

class TestXPopupDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void construction();
    void resultOfCloseWinAndOfOtherCloses_data();
    void resultOfCloseWinAndOfOtherCloses();
    void showHtmlDialogReturn_data();
    void showHtmlDialogReturn();
    void openerObjectsJoinTheDialog();
    void title_data();
    void title();
    void centredOnScreenWhenParentHidden();
    void centredOverVisibleParent();
    void nestedDialogs();
    void keysGoBackWhereTheyWere();
    void recursiveExecRefused();
    void quittingEndsTheDialog();
    void pageClosingDuringInitDoesNotHang();
    void missingPageShowsErrorPage();
    void showHtmlPage();
};

void TestXPopupDialog::init()
{
    DialogHooks::reset();
    AppSettings::open()->clear();
}

void TestXPopupDialog::construction()
{
    XPopupDialog dialog;
    QVERIFY(dialog.windowFlags() & Qt::Dialog);
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
    QVERIFY(dialog.editMenuEnabled());
    auto* op = qobject_cast<XPageOpera*>(dialog.GetOperate(QStringLiteral("XPageOpera")));
    QVERIFY(op);
    QCOMPARE(op->webView(), dialog.webView());
    QCOMPARE(op->window(), static_cast<XWebViewWindow*>(&dialog));

    auto* given = new ExtraOp(QStringLiteral("XPageOpera"));
    XPopupDialog withOp(nullptr, given);
    QCOMPARE(withOp.GetOperate(QStringLiteral("xpageopera")), given);
    QCOMPARE(withOp.operations().size(), 1);
}

void TestXPopupDialog::resultOfCloseWinAndOfOtherCloses_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("expected");
    QTest::newRow("CloseWin(1)") << "xbxexternal.CloseWin(1)" << 1;
    QTest::newRow("CloseWin(0)") << "xbxexternal.CloseWin(0)" << 0;
    QTest::newRow("closed by the system") << "" << 2;
    QTest::newRow("HideWin does not end it, then CloseWin(3)") << "xbxexternal.HideWin(); xbxexternal.CloseWin(3)" << 3;
}

void TestXPopupDialog::resultOfCloseWinAndOfOtherCloses()
{
    QFETCH(QString, script);
    QFETCH(int, expected);
    auto* dialog = new XPopupDialog;
    DialogDriver::whenAnyDialog([script](XPopupDialog* d) {
        if (script.isEmpty()) {
            d->close();
        } else {
            DialogDriver::eval(d, script);
        }
    });
    QCOMPARE(dialog->exec(QStringLiteral("qrc:/App/t/dlg.html")), expected);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->url(), QStringLiteral("qrc:/App/t/dlg.html"));
    delete dialog;
}

void TestXPopupDialog::showHtmlDialogReturn_data()
{
    QTest::addColumn<QString>("setParams");
    QTest::addColumn<QString>("getReturn");
    QTest::addColumn<int>("code"); // -1: closed by the system
    QTest::addColumn<QString>("expected");
    QTest::newRow("no return script: the code as text") << ""
                                                        << "" << 1 << "1";
    QTest::newRow("no return script, code 0") << ""
                                              << "" << 0 << "0";
    QTest::newRow("no return script, system close") << ""
                                                    << "" << -1 << "2";
    QTest::newRow("code 0: empty, the script is not run")
        << ""
        << "xbxexternal.GetOperate('XPageOpera').CopyTextToClipbord('return script ran'), 'value'" << 0 << "";
    QTest::newRow("else the script's value") << "setParam('from the caller')"
                                             << "document.getElementById('v').value" << 1 << "from the caller";
    QTest::newRow("system close runs the script") << ""
                                                  << "document.getElementById('v').value" << -1 << "initial";
    QTest::newRow("a number becomes text") << ""
                                           << "6 * 7" << 4 << "42";
}

void TestXPopupDialog::showHtmlDialogReturn()
{
    QFETCH(QString, setParams);
    QFETCH(QString, getReturn);
    QFETCH(int, code);
    QFETCH(QString, expected);
    QApplication::clipboard()->setText(QStringLiteral("untouched"));
    DialogDriver::whenAnyDialog([code](XPopupDialog* d) {
        if (code < 0) {
            d->close();
        } else {
            DialogDriver::eval(d, QStringLiteral("xbxexternal.CloseWin(%1)").arg(code));
        }
    });
    XPageOpera opener;
    QCOMPARE(opener.ShowHtmlDialog(QStringLiteral("t/dlg.html"), setParams, getReturn), expected);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("untouched"));
}

void TestXPopupDialog::openerObjectsJoinTheDialog()
{
    QPointer<XPageOpera> sync = new ExtraOp(QStringLiteral("SyncObject"));
    QPointer<XPageOpera> second = new ExtraOp(QStringLiteral("XPAGEOPERA"));
    QString seen;
    QString ownOp;
    DialogDriver::whenAnyDialog([&](XPopupDialog* d) {
        seen = DialogDriver::eval(d, QStringLiteral("xbxexternal.GetOperate('syncobject').hello()")).toString();
        ownOp = DialogDriver::eval(d, QStringLiteral("typeof xbxexternal.GetOperate('XPageOpera').hello")).toString();
        d->CloseWin(1);
    });
    XPageOpera opener;
    QCOMPARE(opener.ShowHtmlDialog(QStringLiteral("t/dlg.html"), QString(), QString(), { sync, second }),
             QStringLiteral("1"));
    QCOMPARE(seen, QStringLiteral("hello from SyncObject"));
    QCOMPARE(ownOp, QStringLiteral("undefined")); // the dialog's own XPageOpera came first
    QVERIFY(sync.isNull()); // went with the dialog
    QVERIFY(!second.isNull()); // refused, still the caller's
    delete second.data();
}

void TestXPopupDialog::title_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("title");
    QTest::newRow("MainWinTitle element") << "t/titled.html"
                                          << "Window title";
    QTest::newRow("title element") << "t/dlg.html"
                                   << "Dialog title";
    QTest::newRow("neither keeps the title") << "t/untitled.html"
                                             << "Quiverlock";
}

void TestXPopupDialog::title()
{
    QFETCH(QString, page);
    QFETCH(QString, title);
    QString shown;
    DialogDriver::whenAnyDialog([&shown](XPopupDialog* d) {
        shown = d->windowTitle();
        d->CloseWin(1);
    });
    XPopupDialog dialog;
    QCOMPARE(dialog.exec(QStringLiteral("qrc:/App/") + page), 1);
    QCOMPARE(shown, title);
}

void TestXPopupDialog::centredOnScreenWhenParentHidden()
{
    QWidget hiddenMain;
    hiddenMain.setObjectName(QStringLiteral("3kaz Quiverlock Main Window"));
    hiddenMain.setGeometry(10, 10, 300, 200);
    QRect placed;
    QSize size;
    DialogDriver::whenAnyDialog([&](XPopupDialog* d) {
        placed = d->geometry();
        d->CloseWin(1);
    });
    auto* dialog = new XPopupDialog(&hiddenMain);
    QCOMPARE(dialog->exec(QStringLiteral("qrc:/App/t/dlg.html")), 1);
    QCOMPARE(placed.size(), QSize(240, 160)); // sized to its contents
    QVERIFY(centredOn(placed, QGuiApplication::primaryScreen()->availableGeometry()));
    delete dialog;
}

void TestXPopupDialog::centredOverVisibleParent()
{
    QWidget parent;
    parent.setGeometry(40, 30, 500, 400);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QRect placed;
    DialogDriver::whenAnyDialog([&](XPopupDialog* d) {
        placed = d->geometry();
        d->CloseWin(1);
    });
    XPopupDialog dialog(&parent);
    QCOMPARE(dialog.exec(QStringLiteral("qrc:/App/t/dlg.html")), 1);
    QVERIFY(centredOn(placed, parent.geometry()));
}

void TestXPopupDialog::nestedDialogs()
{
    QRect outerRect;
    QRect innerRect;
    QObject* innerParent = nullptr;
    QString orderWhileInner;
    DialogDriver::whenAnyDialog([&](XPopupDialog* outer) {
        outerRect = outer->geometry();
        DialogDriver::whenAnyDialog(
            [&, outer](XPopupDialog* inner) {
                innerRect = inner->geometry();
                innerParent = inner->parent();
                orderWhileInner = DialogDriver::eval(outer, QStringLiteral("order.join(',')")).toString();
                QCOMPARE(inner->windowTitle(), QStringLiteral("Inner"));
                inner->CloseWin(1);
            },
            outer);
        DialogDriver::eval(outer, QStringLiteral("setTimeout(openInner, 0)"));
    });
    auto* outer = new XPopupDialog;
    QCOMPARE(outer->exec(QStringLiteral("qrc:/App/t/outer.html")), 5);
    QCOMPARE(DialogDriver::eval(outer, QStringLiteral("order.join(',')")).toString(), QStringLiteral("before,after"));
    QCOMPARE(orderWhileInner, QStringLiteral("before"));
    QCOMPARE(innerParent, static_cast<QObject*>(outer));
    QCOMPARE(innerRect.size(), QSize(160, 100));
    QVERIFY(centredOn(innerRect, outerRect));
    delete outer;
}

void TestXPopupDialog::keysGoBackWhereTheyWere()
{
    QWidget window;
    auto* field = new QLineEdit(&window);
    new QLineEdit(&window);
    window.show();
    window.activateWindow();
    field->setFocus();
    QTRY_VERIFY(window.isActiveWindow());
    bool dialogHadThem = false;
    DialogDriver::whenAnyDialog([&](XPopupDialog* d) {
        QTRY_VERIFY(d->isActiveWindow());
        dialogHadThem = QApplication::focusWidget() == d->webView();
        d->CloseWin(1);
    });
    XPopupDialog dialog(&window);
    QCOMPARE(dialog.exec(QStringLiteral("qrc:/App/t/dlg.html")), 1);
    QVERIFY(dialogHadThem);
    // Typing goes on in the window, in the field that had the keys.
    QTRY_VERIFY(window.isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
    for (const char c : { 'a', 'b', 'c' }) {
        QTest::keyClick(window.windowHandle(), c);
    }
    QCOMPARE(field->text(), QStringLiteral("abc"));
}

void TestXPopupDialog::recursiveExecRefused()
{
    int inner = -1;
    DialogDriver::whenAnyDialog([&inner](XPopupDialog* d) {
        QTest::ignoreMessage(QtWarningMsg, "QDialog::exec: Recursive call detected");
        inner = d->exec(QStringLiteral("qrc:/App/t/dlg.html"));
        d->CloseWin(1);
    });
    XPopupDialog dialog;
    QCOMPARE(dialog.exec(QStringLiteral("qrc:/App/t/dlg.html")), 1);
    QCOMPARE(inner, 0);
}

void TestXPopupDialog::quittingEndsTheDialog()
{
    DialogDriver::whenAnyDialog([](XPopupDialog*) { QMetaObject::invokeMethod(qApp, "aboutToQuit"); });
    XPopupDialog dialog;
    QCOMPARE(dialog.exec(QStringLiteral("qrc:/App/t/dlg.html")), 2);
}

void TestXPopupDialog::pageClosingDuringInitDoesNotHang()
{
    XPopupDialog dialog;
    dialog.addInitScript(QStringLiteral("xbxexternal.CloseWin(4)"));
    QCOMPARE(dialog.exec(QStringLiteral("qrc:/App/t/dlg.html")), 4);
}

void TestXPopupDialog::missingPageShowsErrorPage()
{
    QString heading;
    DialogDriver::whenAnyDialog([&heading](XPopupDialog* d) {
        heading = d->webView()->page()->mainFrame()->findFirstElement(QStringLiteral("h3")).toPlainText();
        d->close();
    });
    XPageOpera opener;
    QCOMPARE(opener.ShowHtmlDialog(QStringLiteral("t/missing.html"), QString(), QString()), QStringLiteral("2"));
    QCOMPARE(heading, QStringLiteral("Error occurred in the QT network layer, code is: 203"));
}

void TestXPopupDialog::showHtmlPage()
{
    QWidget parent;
    DialogDriver::whenAnyDialog([&parent](XPopupDialog* d) {
        QCOMPARE(d->parentWidget(), &parent);
        DialogDriver::eval(d, QStringLiteral("xbxexternal.CloseWin(9)"));
    });
    QCOMPARE(XPopupDialog::ShowHtmlPage(&parent, QStringLiteral("t/dlg.html")), 9);
}

QUIVERLOCK_TEST_MAIN(TestXPopupDialog)
#include "TestXPopupDialog.moc"
