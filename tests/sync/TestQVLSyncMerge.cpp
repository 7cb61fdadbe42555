// Sync that keeps the changes of both sides: two vault files in two folders
// play two computers of one account, syncing through the real local S3
// server or the folder store. One changes its vault and uploads; the other
// changes its own, sees that both changed, merges, and the first downloads
// the result. The cases run on standard vaults and on protected ones (both
// computers' vaults under the file key of one e-mail address and master
// password).
#include "SyncComputers.h"
#include "sync/KAZOSS.h"
#include "sync/MetaData.h"
#include "sync/QVLSync.h"
#include "sync/QVLSyncFiles.h"
#include "util/TestFiles.h"
#include "util/TestHome.h"
#include "util/TestS3.h"
#include "util/TestVault.h"
#include "vault/QVLConnection.h"
#include "vault/QVLData.h"
#include "vault/QVLRecordHistory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <functional>
#include <memory>

using namespace SyncComputers;

namespace {

// A case of the table: what the first computer changes before it uploads
// (the cloud's side), what the second changes before it merges (this side),
// and what must hold on both afterwards.
struct MergeCase
{
    std::function<void(Computer&)> cloudSide;
    std::function<void(Computer&)> thisSide;
    std::function<void(Computer&)> check;
};

} // namespace

class TestQVLSyncMerge : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void cases_data();
    void cases();
    void mergeFromEachSideInTurn_data();
    void mergeFromEachSideInTurn();
    void addedOnBothThenChangedBeforeTheDownload();
    void passwordChangedOnOneSide_data();
    void passwordChangedOnOneSide();
    void protectedHereSinceTheSync();
    void protectedThereSinceTheSync();
    void historyOfBothSidesKept();
    void cloudFormatTooNew();
    void baseCopyAfterEveryTransfer_data();
    void baseCopyAfterEveryTransfer();

private:
    // B sees that both sides changed, and its merge is refused with expected,
    // leaving its vault and base as they were and no cloud copy behind.
    void mergeOnBIsRefused(int expected);
    std::unique_ptr<Pair> m_pair;
    QMap<QString, MergeCase> m_cases;
};

void TestQVLSyncMerge::init()
{
    m_pair = std::make_unique<Pair>();
}

void TestQVLSyncMerge::cleanup()
{
    m_pair.reset();
}

void TestQVLSyncMerge::cases_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<bool>("protectedVaults");
    QTest::addColumn<QString>("name");

    m_cases.clear();
    m_cases.insert(
        "added on each side",
        { [](Computer& c) { QVERIFY(c.add(TestVault::record("From A", { field("Password", "a-new") }))); },
          [](Computer& c) { QVERIFY(c.add(TestVault::record("From B", { field("Password", "b-new") }))); },
          [](Computer& c) {
              QCOMPARE(titles(c.records()), QStringList({ "Bank", "From A", "From B", "Mail", "Old", "Shop" }));
              QCOMPARE(TestVault::fieldValue(c.record("From A"), "Password"), QStringLiteral("a-new"));
              QCOMPARE(TestVault::fieldValue(c.record("From B"), "Password"), QStringLiteral("b-new"));
          } });
    m_cases.insert("changed different records",
                   { [](Computer& c) { QVERIFY(c.editField("Mail", "Password", "pwA", 2000)); },
                     [](Computer& c) { QVERIFY(c.editField("Bank", "PIN", "1111", 2000)); },
                     [](Computer& c) {
                         QCOMPARE(TestVault::fieldValue(c.record("Mail"), "Password"), QStringLiteral("pwA"));
                         QCOMPARE(TestVault::fieldValue(c.record("Bank"), "PIN"), QStringLiteral("1111"));
                     } });
    m_cases.insert("changed different fields of one record",
                   { [](Computer& c) { QVERIFY(c.editField("Mail", "Password", "pwA", 2000)); },
                     [](Computer& c) { QVERIFY(c.editField("Mail", "Username", "carol", 2500)); },
                     [](Computer& c) {
                         const QJsonObject mail = c.record("Mail");
                         QCOMPARE(TestVault::fieldValue(mail, "Password"), QStringLiteral("pwA"));
                         QCOMPARE(TestVault::fieldValue(mail, "Username"), QStringLiteral("carol"));
                         QCOMPARE(notesOf(mail), QStringList({ "first note" }));
                         QCOMPARE(mail.value("TimeStamp").toString(), QStringLiteral("2500"));
                     } });
    m_cases.insert("same field changed, the cloud's newer",
                   { [](Computer& c) { QVERIFY(c.editField("Mail", "Password", "pwA", 3000)); },
                     [](Computer& c) { QVERIFY(c.editField("Mail", "Password", "pwB", 2000)); },
                     [](Computer& c) {
                         const QJsonObject mail = c.record("Mail");
                         QCOMPARE(TestVault::fieldValue(mail, "Password"), QStringLiteral("pwA"));
                         const QStringList notes = notesOf(mail);
                         QCOMPARE(notes.size(), 2);
                         QCOMPARE(notes.first(), QStringLiteral("first note"));
                         QVERIFY2(notes.last().contains("conflict") && notes.last().contains("\"Password\"")
                                      && notes.last().endsWith(": pwB"),
                                  qPrintable(notes.last()));
                     } });
    m_cases.insert("same field changed, this side's newer",
                   { [](Computer& c) { QVERIFY(c.editField("Mail", "Password", "pwA", 2000)); },
                     [](Computer& c) { QVERIFY(c.editField("Mail", "Password", "pwB", 3000)); },
                     [](Computer& c) {
                         const QJsonObject mail = c.record("Mail");
                         QCOMPARE(TestVault::fieldValue(mail, "Password"), QStringLiteral("pwB"));
                         QVERIFY(notesOf(mail).last().endsWith(": pwA"));
                     } });
    m_cases.insert("deleted here, changed there",
                   { [](Computer& c) { QVERIFY(c.editField("Shop", "Password", "shop-A", 2000)); },
                     [](Computer& c) { QVERIFY(c.remove("Shop")); },
                     [](Computer& c) {
                         QCOMPARE(TestVault::fieldValue(c.record("Shop"), "Password"), QStringLiteral("shop-A"));
                     } });
    m_cases.insert("deleted there, changed here",
                   { [](Computer& c) { QVERIFY(c.remove("Shop")); },
                     [](Computer& c) { QVERIFY(c.editField("Shop", "Password", "shop-B", 2000)); },
                     [](Computer& c) {
                         QCOMPARE(TestVault::fieldValue(c.record("Shop"), "Password"), QStringLiteral("shop-B"));
                     } });
    m_cases.insert("deleted on both, deleted on one and left alone on the other",
                   { [](Computer& c) {
                        QVERIFY(c.remove("Old"));
                        QVERIFY(c.remove("Bank"));
                    },
                     [](Computer& c) {
                         QVERIFY(c.remove("Old"));
                         QVERIFY(c.editField("Mail", "Password", "pwB", 2000));
                     },
                     [](Computer& c) {
                         QCOMPARE(titles(c.records()), QStringList({ "Mail", "Shop" }));
                     } });
    m_cases.insert("labels added and renamed on both",
                   { [](Computer& c) {
                        QVERIFY(c.data().renameLabel(QString::number(c.labelId("Work")), "Job"));
                        QVERIFY(c.data().addNewLabel("Travel") > 0);
                        QVERIFY(c.tag("Mail", "Travel", 2000));
                    },
                     [](Computer& c) {
                         QVERIFY(c.data().renameLabel(QString::number(c.labelId("Home")), "House"));
                         QVERIFY(c.data().addNewLabel("Family") > 0);
                         QVERIFY(c.data().addNewLabel("Travel") > 0);
                         QVERIFY(c.tag("Bank", "Travel", 2000));
                         QVERIFY(c.tag("Shop", "Family", 2000));
                     },
                     [](Computer& c) {
                         QStringList names = c.labelNames();
                         names.sort();
                         QCOMPARE(names, QStringList({ "Family", "House", "Job", "Travel" }));
                         QCOMPARE(c.labelsOf("Mail"), QStringList({ "Travel" }));
                         QCOMPARE(c.labelsOf("Bank"), QStringList({ "Travel" }));
                         QCOMPARE(c.labelsOf("Shop"), QStringList({ "Family" }));
                     } });
    m_cases.insert(
        "notes added on both",
        { [](Computer& c) {
             QVERIFY(c.edit("Mail", 2000, [](QJsonObject& rec) {
                 QJsonObject body = rec.value("Fields").toObject();
                 QJsonArray notes = body.value("Note").toArray();
                 notes.append(QJsonObject { { "Text", note("note from A") } });
                 body.insert("Note", notes);
                 rec.insert("Fields", body);
             }));
         },
          [](Computer& c) {
              QVERIFY(c.edit("Mail", 2500, [](QJsonObject& rec) {
                  QJsonObject body = rec.value("Fields").toObject();
                  body.insert("Note",
                              QJsonArray { QJsonObject { { "Text", note("first note, edited") } },
                                           QJsonObject { { "Text", note("note from B") } } });
                  rec.insert("Fields", body);
              }));
          },
          [](Computer& c) {
              QCOMPARE(notesOf(c.record("Mail")), QStringList({ "first note, edited", "note from B", "note from A" }));
          } });
    m_cases.insert(
        "fields added, removed and reordered",
        { [](Computer& c) {
             QVERIFY(c.edit("Shop", 2000, [](QJsonObject& rec) {
                 rec.insert(
                     "Fields",
                     QJsonObject { { "Fields", QJsonArray { field("Password", "shop1"), field("PIN", "4321") } } });
             }));
         },
          [](Computer& c) {
              QVERIFY(c.edit("Shop", 2500, [](QJsonObject& rec) {
                  rec.insert("Fields",
                             QJsonObject { { "Fields",
                                             QJsonArray { field("Password", "shop-B"), field("User", "bob"),
                                                          field("Website", "https://shop") } } });
              }));
          },
          [](Computer& c) {
              // A removed User (B left it alone) and added PIN after Password;
              // B moved Password first, changed it and added Website.
              const QJsonObject shop = c.record("Shop");
              QCOMPARE(fieldTitles(shop), QStringList({ "Password", "PIN", "Website" }));
              QCOMPARE(TestVault::fieldValue(shop, "Password"), QStringLiteral("shop-B"));
              QCOMPARE(TestVault::fieldValue(shop, "PIN"), QStringLiteral("4321"));
              QCOMPARE(notesOf(shop), QStringList());
          } });
    m_cases.insert(
        "title changed on both, lists the page does not know",
        { [](Computer& c) {
             QVERIFY(c.edit("Bank", 2000, [](QJsonObject& rec) {
                 rec.insert("Title", "Bank (A)");
                 QJsonObject body = rec.value("Fields").toObject();
                 body.insert("Tags", QJsonArray { "from A" });
                 rec.insert("Fields", body);
             }));
         },
          [](Computer& c) {
              QVERIFY(c.edit("Bank", 3000, [](QJsonObject& rec) {
                  rec.insert("Title", "Bank (B)");
                  rec.insert("Star", "1");
                  QJsonObject body = rec.value("Fields").toObject();
                  body.insert("Tags", QJsonArray { "from B" });
                  rec.insert("Fields", body);
              }));
          },
          [](Computer& c) {
              const QJsonObject bank = c.record("Bank (B)");
              QVERIFY(!bank.isEmpty());
              QCOMPARE(bank.value("Star").toString(), QStringLiteral("1"));
              QCOMPARE(bank.value("Fields").toObject().value("Tags").toArray(), QJsonArray({ "from B", "from A" }));
              QVERIFY(notesOf(bank).last().endsWith(": Bank (A)"));
          } });

    // Protected vaults differ in the keys the files open under, not in the
    // transfer: their rows use the folder store (mergeFromEachSideInTurn
    // takes them through the S3 server).
    const QList<QPair<QString, bool>> kinds { { "folder", false }, { "s3", false }, { "folder", true } };
    for (const auto& kind : kinds) {
        const QString prefix = kind.first + (kind.second ? QStringLiteral(", protected") : QString());
        for (auto it = m_cases.begin(); it != m_cases.end(); ++it) {
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(prefix, it.key())))
                << kind.first << kind.second << it.key();
        }
    }
}

void TestQVLSyncMerge::cases()
{
    QFETCH(QString, store);
    QFETCH(bool, protectedVaults);
    QFETCH(QString, name);
    QUIVERLOCK_USE_STORE(store, m_pair->cloudFolder());
    const MergeCase c = m_cases.value(name);
    m_pair->startInSync(protectedVaults);
    if (QTest::currentTestFailed()) {
        return;
    }

    c.cloudSide(m_pair->a());
    if (QTest::currentTestFailed()) {
        return;
    }
    m_pair->upload(m_pair->a());
    c.thisSide(m_pair->b());
    if (QTest::currentTestFailed()) {
        return;
    }
    m_pair->merge(m_pair->b());
    m_pair->download(m_pair->a());
    m_pair->expectAllEqual();
    c.check(m_pair->b());
}

void TestQVLSyncMerge::mergeFromEachSideInTurn_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<bool>("protectedVaults");
    QTest::newRow("folder") << QStringLiteral("folder") << false;
    QTest::newRow("s3") << QStringLiteral("s3") << false;
    QTest::newRow("folder, protected") << QStringLiteral("folder") << true;
    QTest::newRow("s3, protected") << QStringLiteral("s3") << true;
}

void TestQVLSyncMerge::mergeFromEachSideInTurn()
{
    QFETCH(QString, store);
    QFETCH(bool, protectedVaults);
    QUIVERLOCK_USE_STORE(store, m_pair->cloudFolder());
    m_pair->startInSync(protectedVaults);
    qint64 time = 2000;
    // Each round both computers change the vault; one uploads, the other
    // merges, the first downloads; the next round the other way round.
    for (int round = 0; round < 4; ++round) {
        Computer& first = round % 2 == 0 ? m_pair->a() : m_pair->b();
        Computer& second = round % 2 == 0 ? m_pair->b() : m_pair->a();
        const QString r = QString::number(round);
        QVERIFY(first.add(TestVault::record("First " + r, { field("Password", "first-" + r) })));
        QVERIFY(first.editField("Mail", "Password", "mail-first-" + r, ++time));
        QVERIFY(first.editField("Shop", "User", "shop-first-" + r, ++time));
        QVERIFY(second.add(TestVault::record("Second " + r, { field("Password", "second-" + r) })));
        QVERIFY(second.editField("Mail", "Password", "mail-second-" + r, ++time));
        QVERIFY(second.editField("Bank", "PIN", "pin-" + r, ++time));
        m_pair->upload(first);
        m_pair->merge(second);
        m_pair->download(first);
        m_pair->expectAllEqual();
        if (QTest::currentTestFailed()) {
            return;
        }
        // Nothing typed in this round is lost: the newer Mail password is
        // the value, the other one is in the record's notes.
        const QJsonObject mail = m_pair->a().record("Mail");
        QCOMPARE(TestVault::fieldValue(mail, "Password"), "mail-second-" + r);
        QVERIFY(notesOf(mail).last().endsWith(": mail-first-" + r));
        QCOMPARE(TestVault::fieldValue(m_pair->a().record("Shop"), "User"), "shop-first-" + r);
        QCOMPARE(TestVault::fieldValue(m_pair->a().record("Bank"), "PIN"), "pin-" + r);
        for (int earlier = 0; earlier <= round; ++earlier) {
            const QString e = QString::number(earlier);
            QCOMPARE(TestVault::fieldValue(m_pair->a().record("First " + e), "Password"), "first-" + e);
            QCOMPARE(TestVault::fieldValue(m_pair->a().record("Second " + e), "Password"), "second-" + e);
        }
    }
    QCOMPARE(m_pair->a().records().size(), 4 + 2 * 4);
}

void TestQVLSyncMerge::addedOnBothThenChangedBeforeTheDownload()
{
    QUIVERLOCK_USE_STORE(QStringLiteral("folder"), m_pair->cloudFolder());
    m_pair->startInSync();
    // Both add a record and a label (under the same new ids); A uploads, B merges.
    QVERIFY(m_pair->a().add(TestVault::record("From A", { field("Password", "a1") })));
    QVERIFY(m_pair->a().data().addNewLabel("Label A") > 0);
    m_pair->upload(m_pair->a());
    QVERIFY(m_pair->b().add(TestVault::record("From B", { field("Password", "b1") })));
    QVERIFY(m_pair->b().data().addNewLabel("Label B") > 0);
    QVERIFY(m_pair->b().tag("From B", "Label B", 4000));
    m_pair->merge(m_pair->b());
    // A changes its record before it has seen the merge, then merges too: its
    // changes land on its own record and label, and B's stay B's.
    QVERIFY(m_pair->a().editField("From A", "Password", "a2", 5000));
    QVERIFY(m_pair->a().tag("From A", "Label A", 5000));
    m_pair->merge(m_pair->a());
    m_pair->download(m_pair->b());
    m_pair->expectAllEqual();
    QCOMPARE(titles(m_pair->a().records()), QStringList({ "Bank", "From A", "From B", "Mail", "Old", "Shop" }));
    QCOMPARE(TestVault::fieldValue(m_pair->a().record("From A"), "Password"), QStringLiteral("a2"));
    QCOMPARE(TestVault::fieldValue(m_pair->a().record("From B"), "Password"), QStringLiteral("b1"));
    QCOMPARE(notesOf(m_pair->a().record("From B")), QStringList());
    QCOMPARE(notesOf(m_pair->a().record("From A")), QStringList());
    QCOMPARE(m_pair->a().labelsOf("From A"), QStringList({ "Label A" }));
    QCOMPARE(m_pair->a().labelsOf("From B"), QStringList({ "Label B" }));
}

void TestQVLSyncMerge::passwordChangedOnOneSide_data()
{
    QTest::addColumn<bool>("protectedVaults");
    QTest::newRow("standard") << false;
    QTest::newRow("protected") << true;
}

void TestQVLSyncMerge::passwordChangedOnOneSide()
{
    QFETCH(bool, protectedVaults);
    QUIVERLOCK_USE_STORE(QStringLiteral("folder"), m_pair->cloudFolder());
    m_pair->startInSync(protectedVaults);
    const QString newPassword = QStringLiteral("changed on A");
    m_pair->a().data().reloadPasswordKey();
    QVERIFY(m_pair->a().data().resetPassword(newPassword));
    QVERIFY(m_pair->a().add(TestVault::record("From A")));
    QVERIFY(m_pair->a().editField("Bank", "PIN", "9999", 2000));
    QVERIFY(m_pair->a().remove("Old"));
    m_pair->upload(m_pair->a());
    QVERIFY(m_pair->b().add(TestVault::record("From B")));

    mergeOnBIsRefused(QVLSync::kMergePasswordDiffers);
    if (QTest::currentTestFailed()) {
        return;
    }
    QCOMPARE(m_pair->b().sync(m_pair->email())->VerifyWhickDataFileIsNewer(), int(QVLSync::kCloudNewer));
    QVERIFY(!QFileInfo::exists(QVLSyncFiles::mergedPath(m_pair->b().path())));

    // Once B uses the same master password, the merge goes through.
    m_pair->b().data().reloadPasswordKey();
    QVERIFY(m_pair->b().data().resetPassword(newPassword));
    m_pair->setPassword(newPassword);
    if (protectedVaults) {
        // The base went along to the new key.
        QVERIFY(QVLConnection::testDataFile(m_pair->b().base(), &m_pair->derivedKey()));
    }
    m_pair->merge(m_pair->b());
    m_pair->download(m_pair->a());
    m_pair->expectAllEqual();
    QVERIFY(m_pair->a().data().checkPassword(m_pair->email(), newPassword));
    QVERIFY(m_pair->b().data().checkPassword(m_pair->email(), newPassword));
    // The records B only re-encrypted under its new password are not taken
    // for changes: A's deletion and A's change hold, and nothing that was the
    // same on both sides became a conflict.
    QCOMPARE(titles(m_pair->a().records()), QStringList({ "Bank", "From A", "From B", "Mail", "Shop" }));
    QCOMPARE(TestVault::fieldValue(m_pair->a().record("Bank"), "PIN"), QStringLiteral("9999"));
    QCOMPARE(notesOf(m_pair->a().record("Bank")), QStringList());
    QCOMPARE(notesOf(m_pair->a().record("Mail")), QStringList({ "first note" }));
}

void TestQVLSyncMerge::protectedHereSinceTheSync()
{
    QUIVERLOCK_USE_STORE(QStringLiteral("folder"), m_pair->cloudFolder());
    m_pair->startInSync();
    QVERIFY(m_pair->a().add(TestVault::record("From A")));
    m_pair->upload(m_pair->a());
    // B protects its vault after a change: its base goes under the new key
    // with it, so B still sees that both sides changed.
    QVERIFY(m_pair->b().add(TestVault::record("From B")));
    m_pair->b().data().reloadPasswordKey();
    QCOMPARE(m_pair->b().data().protectVault(kPassword), QVLData::ChangeResult::Done);
    QVERIFY(QVLConnection::testDataFile(m_pair->b().base(), &m_pair->derivedKey()));
    // The merge with the standard cloud copy is protected like B's vault.
    m_pair->merge(m_pair->b());
    QCOMPARE(QVLData::fileKind(m_pair->b().path()), QVLData::FileKind::Protected);
    {
        auto sync = m_pair->a().sync(m_pair->email());
        QCOMPARE(sync->VerifyWhickDataFileIsNewer(), int(QVLSync::kCloudNewer));
        QVERIFY(!sync->bothChanged());
        QVERIFY(!sync->DownloadQVLDataFromSvr());
        QVERIFY(sync->downloadNeedsPassword());
        sync->setDownloadPassword(kPassword);
        QVERIFY(sync->DownloadQVLDataFromSvr());
    }
    m_pair->setProtected(true);
    m_pair->expectAllEqual();
    QCOMPARE(titles(m_pair->a().records()), QStringList({ "Bank", "From A", "From B", "Mail", "Old", "Shop" }));
}

void TestQVLSyncMerge::mergeOnBIsRefused(int expected)
{
    const QByteArray before = fileBytes(m_pair->b().path());
    const QByteArray baseBefore = fileBytes(m_pair->b().base());
    {
        auto sync = m_pair->b().sync(m_pair->email());
        sync->VerifyWhickDataFileIsNewer();
        QVERIFY(sync->bothChanged());
        QCOMPARE(sync->MergeQVLDataWithSvr(), expected);
    }
    QCOMPARE(fileBytes(m_pair->b().path()), before);
    QCOMPARE(fileBytes(m_pair->b().base()), baseBefore);
    QVERIFY(!QFileInfo::exists(QVLSyncFiles::cloudPath(m_pair->b().path())));
}

void TestQVLSyncMerge::protectedThereSinceTheSync()
{
    QUIVERLOCK_USE_STORE(QStringLiteral("folder"), m_pair->cloudFolder());
    m_pair->startInSync();
    m_pair->a().data().reloadPasswordKey();
    QCOMPARE(m_pair->a().data().protectVault(kPassword), QVLData::ChangeResult::Done);
    QVERIFY(m_pair->a().add(TestVault::record("From A")));
    m_pair->upload(m_pair->a());
    QVERIFY(m_pair->b().add(TestVault::record("From B")));

    // Merged into B's standard vault, A's protection would be undone: refused.
    mergeOnBIsRefused(QVLSync::kMergeProtectionDiffers);
    if (QTest::currentTestFailed()) {
        return;
    }

    // Once B protects its vault too, the merge goes through.
    m_pair->b().data().reloadPasswordKey();
    QCOMPARE(m_pair->b().data().protectVault(kPassword), QVLData::ChangeResult::Done);
    m_pair->merge(m_pair->b());
    m_pair->download(m_pair->a());
    m_pair->setProtected(true);
    m_pair->expectAllEqual();
    QCOMPARE(titles(m_pair->a().records()), QStringList({ "Bank", "From A", "From B", "Mail", "Old", "Shop" }));
    QCOMPARE(notesOf(m_pair->a().record("Mail")), QStringList({ "first note" }));
}

void TestQVLSyncMerge::historyOfBothSidesKept()
{
    QUIVERLOCK_USE_STORE(QStringLiteral("folder"), m_pair->cloudFolder());
    m_pair->startInSync();
    // B changes the record first, A twice after it and uploads; B merges.
    QVERIFY(m_pair->b().editField("Bank", "Account", "456", 2000));
    QTest::qWait(5);
    QVERIFY(m_pair->a().editField("Bank", "PIN", "1111", 3000));
    QTest::qWait(5);
    QVERIFY(m_pair->a().editField("Bank", "PIN", "2222", 4000));
    m_pair->upload(m_pair->a());
    m_pair->merge(m_pair->b());
    m_pair->download(m_pair->a());
    m_pair->expectAllEqual();

    // A's two versions and B's one, newest first, as the vault keeps a history.
    const QJsonObject fields = m_pair->a().record("Bank").value("Fields").toObject();
    const QJsonArray history = fields.value(QVLRecordHistory::kMember).toArray();
    QCOMPARE(history.size(), 3);
    QCOMPARE(QVLRecordHistory::versions(fields), history);
    QCOMPARE(TestVault::fieldValue(QJsonObject { { "Fields", history.at(0).toObject() } }, "PIN"),
             QStringLiteral("1111"));
    QCOMPARE(TestVault::fieldValue(QJsonObject { { "Fields", history.at(2).toObject() } }, "Account"),
             QStringLiteral("123"));
}

void TestQVLSyncMerge::cloudFormatTooNew()
{
    QUIVERLOCK_USE_STORE(QStringLiteral("s3"));
    m_pair->startInSync();
    QVERIFY(m_pair->a().add(TestVault::record("From A")));
    m_pair->upload(m_pair->a());
    // The cloud copy now claims a newer format.
    {
        KAZOSS client(kLocale);
        const QString name = QVLSync::makeObjectName(m_pair->email());
        MetaData meta;
        client.GetObjectMetaInfoFromSvr(name, meta);
        client.ClearUserMetaData();
        for (auto it = meta.values().begin(); it != meta.values().end(); ++it) {
            client.set_User_MetaData_KeyValue(it.key(), it.value());
        }
        client.set_User_MetaData_KeyValue(QVLSync::kMetaVersion, QStringLiteral("2.000000"));
        client.PutFileObjectToSvr(name, m_pair->a().path());
        QCOMPARE(client.getOperResult(), 0);
    }
    QVERIFY(m_pair->b().add(TestVault::record("From B")));
    const QByteArray before = fileBytes(m_pair->b().path());
    auto sync = m_pair->b().sync(m_pair->email());
    QCOMPARE(sync->VerifyWhickDataFileIsNewer(), int(QVLSync::kCloudFormatTooNew));
    QVERIFY(!sync->bothChanged());
    QCOMPARE(sync->MergeQVLDataWithSvr(), int(QVLSync::kMergeCloudFormatTooNew));
    QCOMPARE(fileBytes(m_pair->b().path()), before);
    QVERIFY(!QFileInfo::exists(QVLSyncFiles::mergedPath(m_pair->b().path())));
}

void TestQVLSyncMerge::baseCopyAfterEveryTransfer_data()
{
    QTest::addColumn<bool>("protectedVaults");
    QTest::newRow("standard") << false;
    QTest::newRow("protected") << true;
}

void TestQVLSyncMerge::baseCopyAfterEveryTransfer()
{
    QFETCH(bool, protectedVaults);
    QUIVERLOCK_USE_STORE(QStringLiteral("folder"), m_pair->cloudFolder());
    m_pair->startInSync(protectedVaults);
    // Owner-only, like the vault, and under the vault's own key: a protected
    // vault's base opens only under the key of its master password.
    const auto expectBase = [&](Computer& c) {
        QCOMPARE(int(QFile::permissions(c.base()) & 0x0777), int(QFileDevice::ReadUser | QFileDevice::WriteUser));
        QCOMPARE(QVLConnection::testDataFile(c.base()), !protectedVaults);
        QCOMPARE(QVLConnection::testDataFile(c.base(), &m_pair->derivedKey()), protectedVaults);
    };
    expectBase(m_pair->a());
    expectBase(m_pair->b());
    // Only one side changed: no merge is offered, the transfer keeps the base.
    QVERIFY(m_pair->b().add(TestVault::record("Only B")));
    {
        auto sync = m_pair->b().sync(m_pair->email());
        QCOMPARE(sync->VerifyWhickDataFileIsNewer(), int(QVLSync::kLocalNewer));
        QVERIFY(!sync->bothChanged());
        QVERIFY(sync->UploadQVLDataToSvr());
    }
    QCOMPARE(fileBytes(m_pair->b().base()), fileBytes(m_pair->b().path()));
    expectBase(m_pair->b());
    // Without a base the verdict is the counters' alone, and a verify that
    // finds both copies equal keeps one.
    QVERIFY(QFile::remove(m_pair->b().base()));
    QVERIFY(QFile::remove(m_pair->a().base()));
    QVERIFY(m_pair->a().add(TestVault::record("Only A")));
    {
        auto sync = m_pair->b().sync(m_pair->email());
        QCOMPARE(sync->VerifyWhickDataFileIsNewer(), int(QVLSync::kNothingToDo));
        QVERIFY(!sync->bothChanged());
    }
    QCOMPARE(fileBytes(m_pair->b().base()), fileBytes(m_pair->b().path()));
    expectBase(m_pair->b());
    {
        auto sync = m_pair->a().sync(m_pair->email());
        QCOMPARE(sync->VerifyWhickDataFileIsNewer(), int(QVLSync::kCloudNewer));
        QVERIFY(!sync->bothChanged());
        // A merge without a base still keeps everything of both sides.
        QCOMPARE(sync->MergeQVLDataWithSvr(), int(QVLSync::kMergeDone));
    }
    QCOMPARE(titles(m_pair->a().records()), QStringList({ "Bank", "Mail", "Old", "Only A", "Only B", "Shop" }));
    expectBase(m_pair->a());
}

QUIVERLOCK_TEST_CORE_MAIN(TestQVLSyncMerge)
#include "TestQVLSyncMerge.moc"
