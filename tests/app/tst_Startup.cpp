#include "AppConstants.h"
#include "HandOver.h"
#include "TestHome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

// Starts the real program as separate processes in the test's private home.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void secondStartWithoutArgumentsLeavesFirstRunning();
    void secondStartWithQuitEndsFirst_data();
    void secondStartWithQuitEndsFirst();
    void killedInstanceLeavesNoBlockingLock();
    void missingUiDataAsksForReinstall();

private:
    static QString program() { return QStringLiteral(QUIVERLOCK_BIN_DIR "/quiverlock"); }
    QProcess* start(const QStringList& args = {}, const QString& exe = program());
    static bool firstInstanceListening();
    QList<QProcess*> m_processes;
};

void TestStartup::init()
{
    TestHome::instance().reset();
}

void TestStartup::cleanup()
{
    for (QProcess* p : qAsConst(m_processes)) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
        delete p;
    }
    m_processes.clear();
}

QProcess* TestStartup::start(const QStringList& args, const QString& exe)
{
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUIVERLOCK_NONINTERACTIVE"), QStringLiteral("1"));
    p->setProcessEnvironment(env);
    p->start(exe, args);
    m_processes << p;
    return p;
}

bool TestStartup::firstInstanceListening()
{
    QLocalSocket socket;
    socket.connectToServer(HandOver::serverPath(AppConstants::kMsgHandlerName));
    return socket.waitForConnected(200);
}

void TestStartup::secondStartWithoutArgumentsLeavesFirstRunning()
{
    QProcess* first = start();
    QTRY_VERIFY_WITH_TIMEOUT(firstInstanceListening(), 10000);
    QProcess* second = start();
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);
    QVERIFY(firstInstanceListening());
}

void TestStartup::secondStartWithQuitEndsFirst_data()
{
    QTest::addColumn<QString>("argument");
    QTest::newRow("/quit") << "/quit";
    QTest::newRow("-Quit") << "-Quit";
    QTest::newRow("inside a path") << "/home/x/Quitting/file";
}

void TestStartup::secondStartWithQuitEndsFirst()
{
    QFETCH(QString, argument);
    QProcess* first = start();
    QTRY_VERIFY_WITH_TIMEOUT(firstInstanceListening(), 10000);
    QProcess* second = start({argument});
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitCode(), 0);
    QVERIFY(first->waitForFinished(10000));
    QCOMPARE(first->exitStatus(), QProcess::NormalExit);
    QCOMPARE(first->exitCode(), 0);
}

void TestStartup::killedInstanceLeavesNoBlockingLock()
{
    QProcess* first = start();
    QTRY_VERIFY_WITH_TIMEOUT(firstInstanceListening(), 10000);
    ::kill(pid_t(first->processId()), SIGKILL);
    QVERIFY(first->waitForFinished(5000));
    // The next start takes over the lock and the message socket.
    QProcess* next = start();
    QTRY_VERIFY_WITH_TIMEOUT(firstInstanceListening(), 10000);
    QCOMPARE(next->state(), QProcess::Running);
    QProcess* quitter = start({QStringLiteral("/quit")});
    QVERIFY(quitter->waitForFinished(10000));
    QVERIFY(next->waitForFinished(10000));
    QCOMPARE(next->exitCode(), 0);
}

void TestStartup::missingUiDataAsksForReinstall()
{
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("quiverlock"));
    QVERIFY(QFile::copy(program(), exe));
    QProcess* p = start({}, exe);
    QVERIFY(p->waitForFinished(10000));
    QCOMPARE(p->exitCode(), 255); // -1
    QVERIFY(QString::fromLocal8Bit(p->readAllStandardError()).contains(QStringLiteral("ReInstall Application")));
    QVERIFY(!firstInstanceListening());
}

QUIVERLOCK_TEST_MAIN(TestStartup)
#include "tst_Startup.moc"
