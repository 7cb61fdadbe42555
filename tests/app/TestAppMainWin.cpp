#include "app/AutoLockCountdown.h"
#include "app/Relaunch.h"
#include "app/XAppMainWin.h"
#include "app/XApplication.h"
#include "app/XFloatWin.h"
#include "appapi/QVLPageOpera.h"
#include "appapi/XPopupDialog.h"
#include "gui/ActivationToken.h"
#include "gui/CoreSeams.h"
#include "gui/DialogHooks.h"
#include "support/AppConstants.h"
#include "support/AppSettings.h"
#include "support/SettingsKeys.h"
#include "support/SingleInstance.h"
#include "support/SystemUtils.h"
#include "util/DialogDriver.h"
#include "util/TestFiles.h"
#include "util/TestHome.h"
#include "util/TestVault.h"
#include "vault/QVLClock.h"
#include "vault/QVLData.h"
#include "vault/QVLPassword.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebFrame>
#include <QWebView>
#include <QtTest>

// The real main window on the real pages and a real vault in a private home.
// The master-password dialog is answered by the test through the vault's
// dialog seam.
class TestAppMainWin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pageReachesVaultAndApplication();
    void secondStartWithQuitEndsTheLoop_data();
    void secondStartWithQuitEndsTheLoop();
    void restartAppEndsTheLoopWithTheFlag();
    void needRestartOptionRestartsOnce();
    void endOfRunReleasesTheLockThenRelaunchesOnce();
    void autoLockLocksInPlace();
    void autoLockHeldOffByModalDialog();
    void autoLockWaitsForCallUnderWay();
    void rereadingOptionsDropsTheCountdown();
    void showFromHideShowsTheLockView();
    void floatWindowPosition_data();
    void floatWindowPosition();
    void floatWindowRemembersWhereItWasLeft();
    void clearVault();
    void exportAndImportReachTheVault();
    void secondStartBringsTheWindowToTheFront();
    void neverSmallerThanItsPageCanLayOut();

private:
    QVariant evaluate(const QString& script)
    {
        return m_win->webView()->page()->mainFrame()->evaluateJavaScript(script);
    }
    // Whether the page shows its lock view and holds no record.
    bool pageLocked()
    {
        return evaluate(QStringLiteral("document.body.classList.contains('locked') && "
                                       "!document.getElementById('lockView').classList.contains('hidden')"))
            .toBool();
    }
    // Unlocks through the lock view as the user does; what the page says.
    QString unlockThroughPage(const QString& email, const QString& password)
    {
        evaluate(QStringLiteral("document.getElementById('lockEmail').value = %1;"
                                "document.getElementById('lockPassword').value = %2;"
                                "document.getElementById('lockGo').click();")
                     .arg(jsString(email), jsString(password)));
        return evaluate(QStringLiteral("document.getElementById('lockMsg').textContent")).toString();
    }
    static QString jsString(const QString& text)
    {
        return QString::fromUtf8(QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    }
    // Runs an event loop until something quits it; its result, or -99 after 15 s.
    static int runLoop();
    void advanceClock(int seconds) { m_now += qint64(seconds) * 1000; }

    std::unique_ptr<XAppMainWin> m_win;
    int m_dialogs = 0;
    bool m_dialogAnswer = true;
    qint64 m_now = 0;
};

void TestAppMainWin::initTestCase()
{
    QVERIFY(SystemUtils::RegisterUiData(AppConstants::kUiDataName));
    CoreSeams::install();
    QVLData::setLoginDialogRunner([this](const QString&) {
        ++m_dialogs;
        return m_dialogAnswer;
    });
    m_now = QDateTime::currentMSecsSinceEpoch();
    QVLClock::setSource([this] { return m_now; });
}

void TestAppMainWin::init()
{
    TestVault::freshHome();
    SystemUtils::SetRestartFlag(false);
    QVERIFY(TestVault::create(QVLData::instance()));
    m_dialogs = 0;
    m_dialogAnswer = true;
    m_win = std::make_unique<XAppMainWin>(nullptr);
    m_win->start();
    QVERIFY(m_win->isVisible());
}

void TestAppMainWin::cleanup()
{
    m_win.reset();
}

int TestAppMainWin::runLoop()
{
    // The application's own loop, as the program runs it (a quit before a
    // loop runs is kept for the next one).
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, [] { QCoreApplication::exit(-99); });
    timeout.start(15000);
    return QCoreApplication::exec();
}

void TestAppMainWin::pageReachesVaultAndApplication()
{
    QCOMPARE(evaluate(QStringLiteral("xbxexternal.GetOperate('XPageOpera').addPasswordData("
                                     "'{\"Title\":\"single object\"}')"))
                 .toInt(),
             -1);
    QCOMPARE(evaluate(QStringLiteral("xbxexternal.GetOperate('xpageopera').getAppVersion()")).toString(),
             QCoreApplication::applicationVersion());
    const QString list
        = evaluate(QStringLiteral("xbxexternal.GetOperate('XPAGEOPERA').getAllPasswordData()")).toString();
    QVERIFY(QJsonDocument::fromJson(list.toUtf8()).isArray());
    QVERIFY(qobject_cast<QVLPageOpera*>(m_win->GetOperate(QStringLiteral("XPageOpera"))));
    // The sync adapter is there too, with the application operations of its base.
    QVERIFY(evaluate(QStringLiteral("!!xbxexternal.GetOperate('QVLSyncAdapter') && "
                                    "typeof xbxexternal.GetOperate('QVLSyncAdapter').ShowSyncDialog === 'function'"))
                .toBool());
}

void TestAppMainWin::secondStartWithQuitEndsTheLoop_data()
{
    QTest::addColumn<QString>("argument");
    QTest::newRow("/quit") << "/quit";
    QTest::newRow("-Quit") << "-Quit";
    QTest::newRow("inside a path") << "/home/x/Quitting/file";
}

void TestAppMainWin::secondStartWithQuitEndsTheLoop()
{
    QFETCH(QString, argument);
    // This process is the first instance; a real second start hands over.
    SingleInstance lock(AppConstants::kInstanceMutexName);
    QVERIFY(lock.tryAcquire());
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    QTimer::singleShot(
        0, [&second, argument] { second.start(QStringLiteral(QUIVERLOCK_BIN_DIR "/quiverlock"), { argument }); });
    QCOMPARE(runLoop(), 0);
    QVERIFY(second.state() == QProcess::NotRunning || second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);
}

void TestAppMainWin::restartAppEndsTheLoopWithTheFlag()
{
    QTimer::singleShot(0, m_win.get(), [this] { evaluate(QStringLiteral("xbxexternal.restartApp()")); });
    QCOMPARE(runLoop(), 0);
    QVERIFY(SystemUtils::IsRestartFlagSet());
}

void TestAppMainWin::needRestartOptionRestartsOnce()
{
    AppSettings::setValue(SettingsKeys::kNeedRestart, QStringLiteral("1"));
    QTimer::singleShot(0, m_win.get(), [this] { QMetaObject::invokeMethod(m_win.get(), "onReadOptioinsChanged"); });
    QCOMPARE(runLoop(), 0);
    QVERIFY(SystemUtils::IsRestartFlagSet());
    QCOMPARE(AppSettings::value(QStringLiteral("NeedRestart")).toString(), QString());
}

void TestAppMainWin::endOfRunReleasesTheLockThenRelaunchesOnce()
{
    // A stand-in program that records each start.
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("starts"));
    const QString program = dir.filePath(QStringLiteral("relaunched.sh"));
    QVERIFY(writeFile(program, QStringLiteral("#!/bin/sh\necho started >> \"%1\"\n").arg(marker).toLocal8Bit()));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    SingleInstance lock(QStringLiteral("quiverlock-test-relaunch"));
    QVERIFY(lock.tryAcquire());
    SystemUtils::SetRestartFlag(false);
    QVERIFY(!Relaunch::finishRun(lock, program));
    QVERIFY(!lock.isHeld());

    QVERIFY(lock.tryAcquire());
    SystemUtils::SetRestartFlag(true);
    QVERIFY(Relaunch::finishRun(lock, program));
    QVERIFY(!lock.isHeld());
    SingleInstance next(QStringLiteral("quiverlock-test-relaunch"));
    QVERIFY(next.tryAcquire());
    QTRY_COMPARE(fileBytes(marker), QByteArray("started\n"));
}

void TestAppMainWin::autoLockLocksInPlace()
{
    AppSettings::setValue(SettingsKeys::kAutoLock, QStringLiteral("1"));
    QMetaObject::invokeMethod(m_win.get(), "onReadOptioinsChanged");
    QVERIFY(!QVLPassword::instance().key().isEmpty());
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(m_win->webView(), &deactivate);
    QVERIFY(m_win->autoLock()->isCounting());
    advanceClock(59);
    QTest::qWait(AutoLockCountdown::kFirstCheckMs + 100);
    QVERIFY(m_win->isVisible());
    const QPoint where = m_win->pos();
    advanceClock(2);
    QTRY_VERIFY_WITH_TIMEOUT(m_win->isVaultLocked(), 5000);
    QVERIFY(!m_win->autoLock()->isCounting());
    // The window stays where it was and shows only the lock view.
    QVERIFY(m_win->isVisible());
    QCOMPARE(m_win->pos(), where);
    QVERIFY(pageLocked());
    // A locked program holds no record key and no open vault, and the page no record.
    QVERIFY(QVLPassword::instance().key().isEmpty());
    QVERIFY(!QVLData::instance().isOpen());
    QCOMPARE(evaluate(QStringLiteral("window.QVFloatSearch('')")).toString(), QStringLiteral("\"locked\""));

    // A wrong password keeps it locked; the right one opens it again.
    QVERIFY(!unlockThroughPage(TestVault::kEmail, QStringLiteral("not it")).isEmpty());
    QVERIFY(m_win->isVaultLocked());
    QVERIFY(pageLocked());
    QVERIFY(QVLPassword::instance().key().isEmpty());
    QCOMPARE(unlockThroughPage(TestVault::kEmail, TestVault::kPassword), QString());
    QVERIFY(!m_win->isVaultLocked());
    QVERIFY(!pageLocked());
    QVERIFY(!QVLPassword::instance().key().isEmpty());
    QCOMPARE(m_dialogs, 0);
}

void TestAppMainWin::autoLockHeldOffByModalDialog()
{
    AppSettings::setValue(SettingsKeys::kAutoLock, QStringLiteral("1"));
    QMetaObject::invokeMethod(m_win.get(), "onReadOptioinsChanged");
    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    QTRY_VERIFY(QApplication::activeModalWidget() == &dialog);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(m_win->webView(), &deactivate);
    advanceClock(120);
    QTRY_VERIFY_WITH_TIMEOUT(!m_win->autoLock()->isCounting(), 5000);
    QVERIFY(m_win->isVisible());
    QVERIFY(!QVLPassword::instance().key().isEmpty());
}

void TestAppMainWin::autoLockWaitsForCallUnderWay()
{
    QTest::qWait(300); // the window's first-show work is done
    AppSettings::setValue(SettingsKeys::kAutoLock, QStringLiteral("1"));
    QMetaObject::invokeMethod(m_win.get(), "onReadOptioinsChanged");
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(m_win->webView(), &deactivate);
    advanceClock(61);

    // A page call that waits with events running (as a transfer does) while
    // the lock falls due: the vault stays unlocked until the call has
    // returned its data, and the lock follows straight after.
    bool keyDuringCall = false;
    bool visibleDuringCall = false;
    bool callReturned = false;
    QTimer::singleShot(0, m_win.get(), [&] {
        QEventLoop wait;
        QTimer::singleShot(AutoLockCountdown::kFirstCheckMs + 2 * AutoLockCountdown::kNextCheckMs, &wait,
                           &QEventLoop::quit);
        wait.exec();
        keyDuringCall = !QVLPassword::instance().key().isEmpty();
        visibleDuringCall = m_win->isVisible() && !m_win->isVaultLocked();
        callReturned = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(callReturned, 15000);
    QVERIFY(keyDuringCall);
    QVERIFY(visibleDuringCall);
    QTRY_VERIFY_WITH_TIMEOUT(m_win->isVaultLocked(), 5000);
    QVERIFY(QVLPassword::instance().key().isEmpty());
    QVERIFY(!QVLData::instance().isOpen());
}

void TestAppMainWin::rereadingOptionsDropsTheCountdown()
{
    AppSettings::setValue(SettingsKeys::kAutoLock, QStringLiteral("1"));
    QMetaObject::invokeMethod(m_win.get(), "onReadOptioinsChanged");
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(m_win->webView(), &deactivate);
    QVERIFY(m_win->autoLock()->isCounting());
    QMetaObject::invokeMethod(m_win.get(), "onReadOptioinsChanged");
    QVERIFY(!m_win->autoLock()->isCounting());
    advanceClock(120);
    QTest::qWait(AutoLockCountdown::kFirstCheckMs + 200);
    QVERIFY(m_win->isVisible());

    AppSettings::setValue(SettingsKeys::kAutoLock, QStringLiteral("0"));
    QMetaObject::invokeMethod(m_win.get(), "onReadOptioinsChanged");
    QApplication::sendEvent(m_win->webView(), &deactivate);
    QVERIFY(!m_win->autoLock()->isCounting());
}

void TestAppMainWin::showFromHideShowsTheLockView()
{
    // Back from the tray: the window shows, locked, and asks in the page.
    m_win->HideWin();
    QVERIFY(!m_win->isVisible());
    m_win->ReturnMainWin();
    QVERIFY(m_win->isVisible());
    QVERIFY(m_win->isVaultLocked());
    QVERIFY(pageLocked());
    QVERIFY(QVLPassword::instance().key().isEmpty());
    // The tray's Lock locks the shown window in place.
    QCOMPARE(unlockThroughPage(TestVault::kEmail, TestVault::kPassword), QString());
    QVERIFY(!m_win->isVaultLocked());
    QVERIFY(m_win->LockWin());
    QVERIFY(m_win->isVisible());
    QVERIFY(pageLocked());
    QCOMPARE(m_dialogs, 0);
}

void TestAppMainWin::floatWindowPosition_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QPoint>("position");
    QTest::newRow("none") << QString() << QPoint(700, 20);
    QTest::newRow("saved") << "100,200" << QPoint(100, 200);
    QTest::newRow("malformed") << "abc" << QPoint(700, 20);
    QTest::newRow("three parts") << "1,2,3" << QPoint(700, 20);
    QTest::newRow("off every screen") << "50000,50000" << QPoint(700, 20);
}

void TestAppMainWin::floatWindowPosition()
{
    QFETCH(QString, saved);
    QFETCH(QPoint, position);
    if (!saved.isNull()) {
        AppSettings::setValue(SettingsKeys::kFloatWinPos, saved);
    }
    m_win->MiniszieToFloatWin();
    QVERIFY(m_win->floatWin());
    QVERIFY(m_win->floatWin()->isVisible());
    QVERIFY(!m_win->isVisible());
    QCOMPARE(m_win->floatWin()->pos(), position);
}

void TestAppMainWin::floatWindowRemembersWhereItWasLeft()
{
    m_win->MiniszieToFloatWin();
    m_win->floatWin()->move(120, 80);
    m_win->ReturnMainWin();
    QVERIFY(m_win->isVaultLocked());
    QVERIFY(!m_win->floatWin()->isVisible());
    QVERIFY(m_win->isVisible());
    QCOMPARE(AppSettings::value(QStringLiteral("FloatWinPos")).toString(), QStringLiteral("120,80"));
    m_win->MiniszieToFloatWin();
    QCOMPARE(m_win->floatWin()->pos(), QPoint(120, 80));
}

void TestAppMainWin::clearVault()
{
    auto* op = qobject_cast<QVLPageOpera*>(m_win->GetOperate(QStringLiteral("XPageOpera")));
    QVERIFY(op->qvlDataFileExists());
    op->clearQVLData();
    QVERIFY(!op->qvlDataFileExists());
}

void TestAppMainWin::exportAndImportReachTheVault()
{
    const int before = TestVault::records().size();
    QVERIFY(before > 0);
    const QString target = SystemUtils::GetDocumentsDataPath() + QStringLiteral("export.csv");
    const auto frame = [](XPopupDialog* d, const QString& script) {
        return d->webView()->page()->mainFrame()->evaluateJavaScript(script);
    };
    const auto givePassword = [frame](const QString& password) {
        return [frame, password](XPopupDialog* d) {
            frame(d,
                  QStringLiteral("document.getElementById('mpwPassword').value='%1';"
                                 "document.getElementById('btnOk').click();")
                      .arg(password));
            if (d->isExecuting()) {
                d->CloseWin(0); // refused: the dialog stays until cancelled
            }
        };
    };
    // The export asks for the master password first; cancelled or wrong, nothing is written (the
    // file dialog's answer stays queued: no file dialog was shown).
    DialogHooks::setNextFileName(target);
    DialogDriver::whenAnyDialog([](XPopupDialog* d) { d->CloseWin(0); });
    QVERIFY(!evaluate(QStringLiteral("xbxexternal.ExportToFile()")).toBool());
    DialogDriver::whenAnyDialog(givePassword(QStringLiteral("not it")));
    QVERIFY(!m_win->ExportToFile());
    // A page that ends with "passed" although the check never passed gets nothing either.
    DialogDriver::whenAnyDialog([](XPopupDialog* d) { d->CloseWin(1); });
    QVERIFY(!m_win->ExportToFile());
    QVERIFY(!QFile::exists(target));
    // Given, the file dialog follows.
    DialogDriver::whenAnyDialog(givePassword(QStringLiteral("master pw")));
    QVERIFY(evaluate(QStringLiteral("xbxexternal.ExportToFile()")).toBool());
    QVERIFY(QFile::exists(target));
    // Confirmed by the page just before (ConfirmExport): the export asks no more, once.
    DialogDriver::whenAnyDialog(givePassword(QStringLiteral("master pw")));
    QVERIFY(evaluate(QStringLiteral("xbxexternal.ConfirmExport()")).toBool());
    QVERIFY(!evaluate(QStringLiteral("xbxexternal.ExportToFile()")).toBool()); // file dialog cancelled
    DialogDriver::whenAnyDialog([](XPopupDialog* d) { d->CloseWin(0); });
    QVERIFY(!m_win->ExportToFile());
    // Locking drops a confirmation.
    DialogDriver::whenAnyDialog(givePassword(QStringLiteral("master pw")));
    QVERIFY(m_win->ConfirmExport());
    m_win->LockWin();
    QVERIFY(QVLData::instance().checkPassword(QStringLiteral("me@example.org"), QStringLiteral("master pw")));
    DialogDriver::whenAnyDialog([](XPopupDialog* d) { d->CloseWin(0); });
    QVERIFY(!m_win->ExportToFile());
    // Read back, every record is one the vault holds: nothing twice.
    QVERIFY(evaluate(QStringLiteral("xbxexternal.ImportFromFile('%1', 'CSV')").arg(target)).toBool());
    QCOMPARE(TestVault::records().size(), before);
    QVERIFY(!m_win->ImportFromFile(target, QStringLiteral("csv")));

    // The CSV for other password managers goes the same way.
    const QString managers = SystemUtils::GetDocumentsDataPath() + QStringLiteral("managers.csv");
    DialogHooks::setNextFileName(managers);
    DialogDriver::whenAnyDialog([](XPopupDialog* d) { d->CloseWin(0); });
    QVERIFY(!evaluate(QStringLiteral("xbxexternal.ExportForManagersToFile()")).toBool());
    QVERIFY(!QFile::exists(managers));
    DialogDriver::whenAnyDialog(givePassword(QStringLiteral("master pw")));
    QVERIFY(evaluate(QStringLiteral("xbxexternal.ExportForManagersToFile()")).toBool());
    QFile written(managers);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readLine().startsWith("\"folder\",\"favorite\",\"type\",\"name\","));
    QCOMPARE(int(written.permissions() & 0x0077), 0);
}

void TestAppMainWin::secondStartBringsTheWindowToTheFront()
{
    // Behind another window: raised and given the keys, without a question.
    QWidget other;
    other.show();
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    // The launch id is not the user's argument: "quit" in it ends nothing.
    m_win->handleCommandLine(
        { QStringLiteral("quiverlock"), XAppMainWin::kStartupIdArgument + QStringLiteral("quitehost;1;2_TIME42") });
    QTRY_VERIFY(m_win->isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(m_win->webView()));
    QCOMPARE(m_dialogs, 0);
    QTimer::singleShot(100, [] { QCoreApplication::exit(7); });
    QCOMPARE(runLoop(), 7);
    QCOMPARE(ActivationToken::userTime(QStringLiteral("quitehost;1;2_TIME42")), 42UL);
    QCOMPARE(ActivationToken::userTime(QStringLiteral("no time here")), 0UL);

    // Minimised: shown again.
    m_win->showMinimized();
    QTRY_VERIFY(m_win->isMinimized());
    m_win->handleCommandLine({ QStringLiteral("quiverlock") });
    QTRY_VERIFY(!m_win->isMinimized());
    QTRY_VERIFY(m_win->isActiveWindow());

    // Hidden in the tray: back through the master password.
    m_win->hide();
    m_win->handleCommandLine({ QStringLiteral("quiverlock") });
    QVERIFY(m_win->isVaultLocked());
    QVERIFY(m_win->isVisible());

    // A dialog open: it comes to the front, not the window behind it.
    QWidget* active = nullptr;
    DialogDriver::whenAnyDialog([&](XPopupDialog* d) {
        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());
        m_win->handleCommandLine({ QStringLiteral("quiverlock") });
        QTRY_VERIFY(QApplication::activeWindow() == d);
        active = QApplication::activeWindow();
        d->CloseWin(0);
    });
    evaluate(QStringLiteral("xbxexternal.GetOperate('XPageOpera').ShowHtmlDialog('about.html', '', '')"));
    QVERIFY(active != nullptr);
}

void TestAppMainWin::neverSmallerThanItsPageCanLayOut()
{
    QCOMPARE(m_win->minimumSize(), QSize(XAppMainWin::kMinimumWidth, XAppMainWin::kMinimumHeight));
    m_win->resize(300, 200);
    QCOMPARE(m_win->size(), m_win->minimumSize());
    // The page's own size is larger, and the window opens at it.
    m_win.reset();
    m_win = std::make_unique<XAppMainWin>(nullptr);
    m_win->start();
    QVERIFY(m_win->width() > XAppMainWin::kMinimumWidth);
    QVERIFY(m_win->height() > XAppMainWin::kMinimumHeight);
}

// The program's own application object: the auto-lock asks it whether a
// call is under way.
int main(int argc, char** argv)
{
    TestHome::isolate();
    XApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestAppMainWin tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "TestAppMainWin.moc"
