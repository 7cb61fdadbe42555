// Kill -9 during a merge: the merge runs in a process of its own
// (quiverlock_sync_merge_child) that stops at one of its steps and is killed
// there. Afterwards each file is whole, and once the next sync on that
// computer has looked, the vault, its base copy and the cloud copy are
// either all as they were or all merged.
#include "SyncComputers.h"
#include "support/SystemUtils.h"
#include "sync/QVLSync.h"
#include "sync/QVLSyncFiles.h"
#include "util/TestHome.h"
#include "util/TestS3.h"
#include "util/TestVault.h"
#include "vault/QVLData.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>
#include <QtTest>
#include <memory>
#include <signal.h>

using namespace SyncComputers;

class TestQVLSyncMergeKill : public QObject
{
    Q_OBJECT
private slots:
    void killDuringMerge_data();
    void killDuringMerge();
};

void TestQVLSyncMergeKill::killDuringMerge_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("merged"); // all merged afterwards; else all as they were
    for (const char* store : { "folder", "s3" }) {
        const QString s = QString::fromLatin1(store);
        QTest::newRow(qPrintable(s + ": cloud copy downloaded")) << s << "downloaded" << false;
        QTest::newRow(qPrintable(s + ": merge written")) << s << "merged" << false;
        QTest::newRow(qPrintable(s + ": journal written")) << s << "journal" << true;
        QTest::newRow(qPrintable(s + ": while uploading")) << s << "uploading" << true;
        QTest::newRow(qPrintable(s + ": uploaded")) << s << "uploaded" << true;
        QTest::newRow(qPrintable(s + ": vault replaced")) << s << "replaced" << true;
    }
}

void TestQVLSyncMergeKill::killDuringMerge()
{
    QFETCH(QString, store);
    QFETCH(QString, step);
    QFETCH(bool, merged);
    Pair pair;
    QUIVERLOCK_USE_STORE(store, pair.cloudFolder());
    pair.startInSync();
    if (QTest::currentTestFailed()) {
        return;
    }
    // Large enough that the upload goes in several pieces.
    QJsonArray bulk;
    for (int i = 0; i < 200; ++i) {
        bulk.append(
            TestVault::record(QStringLiteral("Bulk %1").arg(i), { field("Note", QString(4000, QLatin1Char('x'))) }));
    }
    QVERIFY(pair.a().data().addPasswordData(TestVault::recordsText(bulk)) > 0);
    QVERIFY(pair.a().editField("Mail", "Password", "pwA", 2000));
    pair.upload(pair.a());
    QVERIFY(pair.b().add(TestVault::record("From B", { field("Password", "b-new") })));
    QVERIFY(pair.b().editField("Bank", "PIN", "1111", 2000));
    if (QTest::currentTestFailed()) {
        return;
    }

    const QString vaultBefore = SystemUtils::FileMd5(pair.b().path());
    const QString baseBefore = SystemUtils::FileMd5(pair.b().base());
    const QString cloudBefore = pair.cloudMd5();
    pair.b().data().closeDatabase();

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(QUIVERLOCK_BIN_DIR "/quiverlock_sync_merge_child"),
                { pair.b().path(), pair.email(), step });
    QVERIFY(child.waitForStarted());
    QStringList steps;
    QElapsedTimer waited;
    waited.start();
    while (!steps.contains(step) && waited.elapsed() < 60000 && child.state() == QProcess::Running) {
        child.waitForReadyRead(200);
        while (child.canReadLine()) {
            steps << QString::fromUtf8(child.readLine()).trimmed();
        }
    }
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished();
    QVERIFY2(steps.contains(step), qPrintable(steps.join(QLatin1Char(' '))));

    // Each file is whole whatever the moment.
    QVERIFY(QVLData::testDataFile(pair.b().path()));
    QVERIFY(QVLData::testDataFile(pair.b().base()));
    // The next sync on that computer finishes the merge or drops it.
    auto sync = pair.b().sync(pair.email());
    sync->VerifyWhickDataFileIsNewer();
    const QString vaultAfter = SystemUtils::FileMd5(pair.b().path());
    const QString baseAfter = SystemUtils::FileMd5(pair.b().base());
    const QString cloudAfter = pair.cloudMd5();
    if (merged) {
        QCOMPARE(baseAfter, vaultAfter);
        QCOMPARE(cloudAfter, vaultAfter);
        QVERIFY(!sync->bothChanged());
        QCOMPARE(TestVault::fieldValue(pair.b().record("Mail"), "Password"), QStringLiteral("pwA"));
        QCOMPARE(TestVault::fieldValue(pair.b().record("Bank"), "PIN"), QStringLiteral("1111"));
        QVERIFY(!pair.b().record("Bulk 199").isEmpty());
    } else {
        QCOMPARE(vaultAfter, vaultBefore);
        QCOMPARE(baseAfter, baseBefore);
        QCOMPARE(cloudAfter, cloudBefore);
        QVERIFY(sync->bothChanged());
    }
    QVERIFY(!QFileInfo::exists(QVLSyncFiles::mergedPath(pair.b().path())));
    QVERIFY(!QFileInfo::exists(QVLSyncFiles::journalPath(pair.b().path())));
    QVERIFY(!QFileInfo::exists(QVLSyncFiles::cloudPath(pair.b().path())));
    sync.reset();

    // Either way the two computers end up with the same vault.
    if (!merged) {
        pair.merge(pair.b());
    }
    pair.download(pair.a());
    pair.expectAllEqual();
}

QUIVERLOCK_TEST_CORE_MAIN(TestQVLSyncMergeKill)
#include "TestQVLSyncMergeKill.moc"
