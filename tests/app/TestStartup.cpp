#include "support/AppConstants.h"
#include "util/TestHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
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
    void quitBeforeTheMainWindowIsIgnored();
    void killedInstanceLeavesNoBlockingLock();
    void missingUiDataAsksForReinstall();

private:
    static QString program() { return QStringLiteral(QUIVERLOCK_BIN_DIR "/quiverlock"); }
    QProcess* start(const QStringList& args = {}, const QString& exe = program());
    // The process id written in the single-instance lock (0 when unlocked).
    static qint64 lockHolder();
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

qint64 TestStartup::lockHolder()
{
    QFile lock(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QLatin1Char('/')
               + AppConstants::kInstanceMutexName + QStringLiteral(".lock"));
    if (!lock.open(QIODevice::ReadOnly)) {
        return 0;
    }
    return lock.readLine().trimmed().toLongLong();
}

void TestStartup::secondStartWithoutArgumentsLeavesFirstRunning()
{
    // The first instance waits at the master-password dialog.
    QProcess* first = start();
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), first->processId(), 10000);
    QProcess* second = start();
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(lockHolder(), first->processId());
}

void TestStartup::quitBeforeTheMainWindowIsIgnored()
{
    // No main window yet, so nobody listens: the second start just ends.
    QProcess* first = start();
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), first->processId(), 10000);
    QProcess* second = start({ QStringLiteral("/quit") });
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);
}

void TestStartup::killedInstanceLeavesNoBlockingLock()
{
    QProcess* first = start();
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), first->processId(), 10000);
    ::kill(pid_t(first->processId()), SIGKILL);
    QVERIFY(first->waitForFinished(5000));
    // The next start takes the lock over.
    QProcess* next = start();
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), next->processId(), 10000);
    QCOMPARE(next->state(), QProcess::Running);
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
    QCOMPARE(lockHolder(), 0);
}

QUIVERLOCK_TEST_CORE_MAIN(TestStartup)
#include "TestStartup.moc"
