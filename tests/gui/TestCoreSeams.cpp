// The GUI's answers installed into the seams of the GUI-free layers.
#include "gui/CoreSeams.h"
#include "gui/DialogHooks.h"
#include "support/KAZLng.h"
#include "util/TestHome.h"
#include "util/TestVault.h"
#include "vault/QVLData.h"
#include "vault/QVLInteraction.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestCoreSeams : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void vaultAsksThroughTheDialogHooks();
    void missingLanguageFileIsShownAsMessage();
};

void TestCoreSeams::initTestCase()
{
    CoreSeams::install();
}

void TestCoreSeams::vaultAsksThroughTheDialogHooks()
{
    QTemporaryDir dir;
    QVLData vault(dir.filePath(QStringLiteral("Data.qvld")), QStringLiteral("CoreSeamsVault"));
    QVERIFY(TestVault::create(vault));

    // The vault's file dialog is the hooks' dialog: a queued answer chooses.
    const QString target = dir.filePath(QStringLiteral("backup.qvld"));
    DialogHooks::setNextFileName(target);
    QCOMPARE(vault.backupDataFile(), target);
    QVERIFY(DialogHooks::lastFileRequest().save);
    QVERIFY(QFile::exists(target));
    // Nothing queued: under the test runner that is a cancelled dialog.
    QTest::ignoreMessage(QtWarningMsg, "DialogHooks: no answer queued for a file dialog; treated as cancelled");
    QCOMPARE(vault.backupDataFile(), QString());

    // Its busy sign is the wait cursor, for as long as the vault works.
    {
        QVLInteraction::Busy busy;
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    QVERIFY(!QApplication::overrideCursor());
}

void TestCoreSeams::missingLanguageFileIsShownAsMessage()
{
    QTemporaryDir empty;
    KAZLng::instance().setLngDir(empty.path());
    DialogHooks::setNextAnswer(QMessageBox::Ok);
    KAZLng::instance().getLngFilePath();
    QCOMPARE(DialogHooks::lastMessage(), KAZLng::kLoadFailureText);
    KAZLng::instance().setLngDir(QString());
}

QUIVERLOCK_TEST_MAIN(TestCoreSeams)
#include "TestCoreSeams.moc"
