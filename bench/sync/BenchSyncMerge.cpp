// The three-way merge of two vaults of 10,000 records that each changed 500
// records since they were last synced: the merge itself (base, this
// computer's vault and the cloud copy into a new checked file), and the
// whole merge of the sync engine through the folder store (download, merge,
// upload, the vault replaced).
#include "support/SystemUtils.h"
#include "sync/QVLMergeReport.h"
#include "sync/QVLSync.h"
#include "sync/QVLSyncFiles.h"
#include "sync/QVLVaultMerge.h"
#include "util/TestHome.h"
#include "util/TestS3.h"
#include "util/TestVault.h"
#include "vault/QVLConnection.h"
#include "vault/QVLData.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <functional>

namespace {

constexpr int kRecords = 10000;
int g_failures = 0;

void report(const char* what, double value, const char* unit, double target)
{
    const bool ok = value < target;
    if (!ok) {
        ++g_failures;
    }
    std::printf("%-52s %10.1f %-3s (target < %.0f %s) %s\n", what, value, unit, target, unit, ok ? "ok" : "MISSED");
}

void fail(const char* what)
{
    std::printf("%s FAILED\n", what);
    ++g_failures;
}

QJsonObject field(const QString& title, const QString& value)
{
    return QJsonObject { { "Title", title }, { "Type", "6" }, { "value", value }, { "expiredatas", "0" } };
}

QJsonObject newRecord(const QString& title)
{
    return QJsonObject { { "Title", title },
                         { "Labels", "1" },
                         { "IconBGColor", "#1565C0" },
                         { "Icon", "" },
                         { "TimeStamp", "" },
                         { "ExternSeting", "" },
                         { "Fields",
                           QJsonObject { { "Fields",
                                           QJsonArray { field("Username", title + QStringLiteral("@example.com")),
                                                        field("Password", title + QStringLiteral("-pw")) } } } } };
}

QString recordsText(const QJsonArray& records)
{
    return QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact));
}

// 500 changes on one side: `edits` records from firstEdit on get a new value
// of fieldTitle, `adds` records are added, `deletes` records from
// firstDelete on are deleted.
bool changeSide(QVLData& vault, const QString& side, int firstEdit, int edits, const QString& fieldTitle, int adds,
                int firstDelete, int deletes)
{
    vault.reloadPasswordKey();
    const QJsonArray all = QJsonDocument::fromJson(vault.getAllPasswordData().toUtf8()).array();
    if (all.size() < firstDelete + deletes || all.size() < firstEdit + edits) {
        std::printf("%s holds %d records\n", qPrintable(side), int(all.size()));
        return false;
    }
    vault.beginTransaction();
    for (int i = firstEdit; i < firstEdit + edits; ++i) {
        QJsonObject rec = all.at(i).toObject();
        QJsonObject body = rec.value("Fields").toObject();
        QJsonArray fields = body.value("Fields").toArray();
        for (int f = 0; f < fields.size(); ++f) {
            QJsonObject one = fields.at(f).toObject();
            if (one.value("Title").toString() == fieldTitle) {
                one.insert("value", side + QStringLiteral("-") + QString::number(i));
                fields[f] = one;
            }
        }
        body.insert("Fields", fields);
        rec.insert("Fields", body);
        rec.insert("TimeStamp", QString());
        if (!vault.updatePasswordData(recordsText({ rec }).mid(1).chopped(1))) {
            std::printf("update of record %d on %s failed\n", i, qPrintable(side));
            return false;
        }
    }
    QJsonArray added;
    for (int i = 0; i < adds; ++i) {
        added.append(newRecord(QStringLiteral("%1 new %2").arg(side).arg(i)));
    }
    if (adds > 0 && vault.addPasswordData(recordsText(added)) < 0) {
        return false;
    }
    for (int i = firstDelete; i < firstDelete + deletes; ++i) {
        if (!vault.deletePasswordData(all.at(i).toObject().value("ID").toString())) {
            return false;
        }
    }
    return vault.commitTransaction();
}

} // namespace

int main(int argc, char** argv)
{
    TestHome::isolate();
    QCoreApplication app(argc, argv);
    const QDir home(TestHome::instance().path());
    home.mkpath(QStringLiteral("a"));
    home.mkpath(QStringLiteral("b"));
    home.mkpath(QStringLiteral("cloud"));
    if (!TestS3::useStore(QStringLiteral("folder"), home.filePath(QStringLiteral("cloud")))) {
        fail("folder store");
        return 1;
    }
    const QString email = TestVault::uniqueEmail();
    const QString pathA = home.filePath(QStringLiteral("a/Data.qvld"));
    const QString pathB = home.filePath(QStringLiteral("b/Data.qvld"));
    int initial = 0; // the 10,000 records and the new vault's sample records

    // Computer A makes the vault and uploads it; B starts from the same file
    // and base.
    {
        QVLData a(pathA, QStringLiteral("BenchA"));
        QJsonArray records;
        for (int i = 0; i < kRecords; ++i) {
            records.append(newRecord(QStringLiteral("Account %1").arg(i)));
        }
        if (!TestVault::create(a, {}, email, TestVault::kPassword) || a.addPasswordData(recordsText(records)) < 0) {
            fail("vault creation");
            return 1;
        }
        initial = QJsonDocument::fromJson(a.getAllPasswordData().toUtf8()).array().size();
        QVLSync sync(email, QStringLiteral("en-US"), QStringLiteral("AliYuncs"), &a);
        sync.VerifyWhickDataFileIsNewer();
        if (!sync.UploadQVLDataToSvr()) {
            fail("first upload");
            return 1;
        }
        a.closeDatabase();
    }
    QFile::copy(pathA, pathB);
    QFile::copy(QVLSyncFiles::basePath(pathA), QVLSyncFiles::basePath(pathB));

    // 500 changes on each side: 300 records edited (50 of them on both sides,
    // 25 of those in the same field), 150 added, 50 deleted.
    {
        QVLData a(pathA, QStringLiteral("BenchA"));
        if (!changeSide(a, QStringLiteral("A"), 0, 300, QStringLiteral("Password"), 150, 9000, 50)) {
            fail("changes on A");
            return 1;
        }
        QVLSync sync(email, QStringLiteral("en-US"), QStringLiteral("AliYuncs"), &a);
        sync.VerifyWhickDataFileIsNewer();
        if (!sync.UploadQVLDataToSvr()) {
            fail("upload from A");
            return 1;
        }
        a.closeDatabase();
    }
    QVLData b(pathB, QStringLiteral("BenchB"));
    if (!changeSide(b, QStringLiteral("B"), 250, 25, QStringLiteral("Username"), 0, 0, 0)
        || !changeSide(b, QStringLiteral("B"), 275, 275, QStringLiteral("Password"), 150, 9050, 50)) {
        fail("changes on B");
        return 1;
    }
    b.closeDatabase();

    // The merge itself, the cloud copy already on disk.
    const QString out = home.filePath(QStringLiteral("b/merged.qvld"));
    QVLMergeReport merged;
    QElapsedTimer t;
    t.start();
    const QVLVaultMerge::Result result = QVLVaultMerge::mergeFiles(QVLSyncFiles::basePath(pathB), pathB, pathA, out,
                                                                   QVLConnection::vaultKey(), &merged);
    const double mergeMs = t.nsecsElapsed() / 1e6;
    if (result != QVLVaultMerge::kMerged) {
        fail("mergeFiles");
    }
    std::printf("merged: %d added here, %d added there, %d changed here, %d changed there, %d changed on both, "
                "%d conflicts, %d deleted here, %d deleted there\n",
                merged.addedHere, merged.addedThere, merged.changedHere, merged.changedThere, merged.changedBoth,
                merged.conflicts, merged.deletedHere, merged.deletedThere);
    report("merge of two 10,000-record vaults, 500 changes each", mergeMs, "ms", 2000);
    QFile::remove(out);

    // The engine's whole merge: download, merge, upload, replace.
    {
        QVLSync sync(email, QStringLiteral("en-US"), QStringLiteral("AliYuncs"), &b);
        sync.VerifyWhickDataFileIsNewer();
        if (!sync.bothChanged()) {
            fail("both-changed verdict");
        }
        t.start();
        const int done = sync.MergeQVLDataWithSvr();
        const double engineMs = t.nsecsElapsed() / 1e6;
        if (done != QVLSync::kMergeDone) {
            fail("engine merge");
        }
        std::printf("%-52s %10.1f ms\n", "the engine's merge through the folder store", engineMs);
    }
    b.reloadPasswordKey();
    const int count = QJsonDocument::fromJson(b.getAllPasswordData().toUtf8()).array().size();
    if (count != initial + 300 - 100) {
        std::printf("merged vault holds %d records, expected %d\n", count, initial + 300 - 100);
        ++g_failures;
    }
    b.closeDatabase();
    return g_failures ? 1 : 0;
}
