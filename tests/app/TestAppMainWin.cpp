#include "app/AutoLockCountdown.h"
#include "app/Relaunch.h"
#include "app/XAppMainWin.h"
#include "app/XFloatWin.h"
#include "appapi/QVLPageOpera.h"
#include "gui/CoreSeams.h"
#include "gui/DialogHooks.h"
#include "support/AppConstants.h"
#include "support/AppSettings.h"
#include "support/SettingsKeys.h"
#include "support/SingleInstance.h"
#include "support/SystemUtils.h"
#include "util/TestFiles.h"
#include "util/TestHome.h"
#include "util/TestVault.h"
#include "vault/QVLClock.h"
#include "vault/QVLData.h"
#include "vault/QVLPassword.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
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
    void autoLockHidesAndLocks();
    void autoLockHeldOffByModalDialog();
    void rereadingOptionsDropsTheCountdown();
    void showFromHideAsksForThePassword();
    void floatWindowPosition_data();
    void floatWindowPosition();
    void floatWindowRemembersWhereItWasLeft();
    void clearVault();
    void exportAndImportReachTheVault();

private:
    QVariant evaluate(const QString& script)
    {
        return m_win->webView()->page()->mainFrame()->evaluateJavaScript(script);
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

void TestAppMainWin::autoLockHidesAndLocks()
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
    advanceClock(2);
    QTRY_VERIFY_WITH_TIMEOUT(!m_win->isVisible(), 5000);
    QVERIFY(!m_win->autoLock()->isCounting());
    // A locked program holds no record key and no open vault.
    QVERIFY(QVLPassword::instance().key().isEmpty());
    QVERIFY(!QVLData::instance().isOpen());
    QVERIFY(m_win->isVaultLocked());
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

void TestAppMainWin::showFromHideAsksForThePassword()
{
    // Visible or not, coming back always asks.
    m_dialogAnswer = false;
    m_win->ReturnMainWin();
    QCOMPARE(m_dialogs, 1);
    m_win->HideWin();
    m_win->ReturnMainWin();
    QCOMPARE(m_dialogs, 2);
    QVERIFY(!m_win->isVisible());
    m_dialogAnswer = true;
    m_win->ReturnMainWin();
    QCOMPARE(m_dialogs, 3);
    QVERIFY(m_win->isVisible());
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
    QCOMPARE(m_dialogs, 1);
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
    DialogHooks::setNextFileName(target);
    QVERIFY(evaluate(QStringLiteral("xbxexternal.ExportToFile()")).toBool());
    QVERIFY(QFile::exists(target));
    QVERIFY(!evaluate(QStringLiteral("xbxexternal.ExportToFile()")).toBool()); // cancelled
    QVERIFY(evaluate(QStringLiteral("xbxexternal.ImportFromFile('%1', 'CSV')").arg(target)).toBool());
    QCOMPARE(TestVault::records().size(), 2 * before);
    QVERIFY(!m_win->ImportFromFile(target, QStringLiteral("csv")));
}

QUIVERLOCK_TEST_MAIN(TestAppMainWin)
#include "TestAppMainWin.moc"
