// A record's earlier versions: kept by every change of its fields or notes,
// carried by the operations that carry records, made usable when records
// come from outside. Real vault files in a private home.
#include "util/TestHome.h"
#include "util/TestVault.h"
#include "vault/QVLClock.h"
#include "vault/QVLData.h"
#include "vault/QVLRecordHistory.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// 2023-11-14 22:13:20 UTC.
const qint64 kStartMs = 1700000000000;

QJsonObject body(const QString& password, const QString& note = QString())
{
    QJsonObject b { { "Fields",
                      QJsonArray { TestVault::field("User", "jane", "1"), TestVault::field("Password", password) } } };
    if (!note.isEmpty()) {
        b.insert("Note", QJsonArray { QJsonObject { { "Text", QString::fromLatin1(note.toUtf8().toBase64()) } } });
    }
    return b;
}

// A record object as the pages send it for an update.
QString update(const QString& id, const QJsonObject& fields, const QString& star = QStringLiteral("0"))
{
    const QJsonObject r { { "ID", id },           { "Title", "Bank" },   { "Deleted", "0" }, { "Star", star },
                          { "Labels", "" },       { "IconBGColor", "" }, { "Icon", "" },     { "TimeStamp", "" },
                          { "ExternSeting", "" }, { "Fields", fields } };
    return QString::fromUtf8(QJsonDocument(r).toJson(QJsonDocument::Compact));
}

QJsonArray historyOf(const QJsonObject& record)
{
    return record.value("Fields").toObject().value(QVLRecordHistory::kMember).toArray();
}

QString passwordOf(const QJsonValue& version)
{
    return version.toObject().value("Fields").toArray().at(1).toObject().value("value").toString();
}

QJsonObject version(qint64 replaced, const QString& password, qint64 timeStamp = 0)
{
    QJsonObject v = body(password);
    v.insert(QVLRecordHistory::kReplaced, QString::number(replaced));
    v.insert(QVLRecordHistory::kTimeStamp, QString::number(timeStamp ? timeStamp : replaced - 1000));
    return v;
}

} // namespace

class TestQVLRecordHistory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void changesKeepEarlierVersions();
    void carriedByEveryOperation_data();
    void carriedByEveryOperation();
    void addedRecordsKeepOnlyUsableVersions();
    void mergeKeepsEveryVersionOnce();
    void passwordChangedTime_data();
    void passwordChangedTime();

private:
    // A vault with one record "Bank" (password "first"); its id.
    QString bank();

    qint64 m_now = kStartMs;
};

void TestQVLRecordHistory::init()
{
    TestVault::freshHome();
    m_now = kStartMs;
    QVLClock::setSource([this] { return m_now; });
}

void TestQVLRecordHistory::cleanup()
{
    QVLData::instance().closeDatabase();
    QVLClock::setSource({});
}

QString TestQVLRecordHistory::bank()
{
    const QJsonObject r { { "Title", "Bank" }, { "Fields", body("first", "a note") } };
    if (!TestVault::create(QVLData::instance(), { r })) {
        return QString();
    }
    return TestVault::findRecord("Bank").value("ID").toString();
}

void TestQVLRecordHistory::changesKeepEarlierVersions()
{
    QVLData& vault = QVLData::instance();
    const QString id = bank();
    QVERIFY(!id.isEmpty());
    const QString firstStamp = TestVault::findRecord("Bank").value("TimeStamp").toString();
    QVERIFY(historyOf(TestVault::findRecord("Bank")).isEmpty());

    // A star is no change of the fields: no version.
    m_now += 1000;
    QVERIFY(vault.updatePasswordData(update(id, body("first", "a note"), "1")));
    QVERIFY(historyOf(TestVault::findRecord("Bank")).isEmpty());

    // A new password: the fields and notes before it become the first version.
    m_now += 60000;
    QVERIFY(vault.updatePasswordData(update(id, body("second"))));
    QJsonArray history = historyOf(TestVault::findRecord("Bank"));
    QCOMPARE(history.size(), 1);
    QJsonObject v = history.at(0).toObject();
    QCOMPARE(passwordOf(v), QStringLiteral("first"));
    QCOMPARE(v.value("Note"), body("first", "a note").value("Note"));
    QCOMPARE(v.value(QVLRecordHistory::kReplaced).toString(), QString::number(m_now));
    QVERIFY(v.value(QVLRecordHistory::kTimeStamp).toString() != firstStamp); // the star's save moved it
    QCOMPARE(v.value(QVLRecordHistory::kTimeStamp).toString(), QString::number(kStartMs + 1000));

    // History a page sends along is not taken: the vault keeps its own.
    QJsonObject forged = body("second");
    forged.insert(QVLRecordHistory::kMember, QJsonArray { version(5000, "forged") });
    m_now += 1000;
    QVERIFY(vault.updatePasswordData(update(id, forged)));
    history = historyOf(TestVault::findRecord("Bank"));
    QCOMPARE(history.size(), 1);
    QCOMPARE(passwordOf(history.at(0)), QStringLiteral("first"));

    // Twelve more changes: the ten newest versions stay, newest first.
    for (int i = 0; i < 12; ++i) {
        m_now += 1000;
        QVERIFY(vault.updatePasswordData(update(id, body(QStringLiteral("pw%1").arg(i)))));
    }
    history = historyOf(TestVault::findRecord("Bank"));
    QCOMPARE(history.size(), QVLRecordHistory::kMaxVersions);
    QCOMPARE(passwordOf(history.first()), QStringLiteral("pw10"));
    QCOMPARE(passwordOf(history.last()), QStringLiteral("pw1"));

    // The record's text alone, as the list has it.
    const QJsonObject one = QJsonDocument::fromJson(vault.getPasswordData(id).toUtf8()).object();
    QCOMPARE(one, TestVault::findRecord("Bank"));
    QCOMPARE(vault.getPasswordData(QStringLiteral("9999")), QString());
}

void TestQVLRecordHistory::carriedByEveryOperation_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("master password change") << "password";
    QTest::newRow("compress") << "compress";
    QTest::newRow("export document, import into another vault") << "export";
    QTest::newRow("restore of a backup copy") << "restore";
}

void TestQVLRecordHistory::carriedByEveryOperation()
{
    QFETCH(QString, operation);
    QVLData& vault = QVLData::instance();
    const QString id = bank();
    for (const char* pw : { "second", "third" }) {
        m_now += 1000;
        QVERIFY(vault.updatePasswordData(update(id, body(QString::fromLatin1(pw)))));
    }
    const QJsonObject before = TestVault::findRecord("Bank");
    QCOMPARE(historyOf(before).size(), 2);
    QTemporaryDir dir;

    QJsonObject after;
    if (operation == QLatin1String("password")) {
        QVERIFY(vault.resetPassword(QStringLiteral("another master password")));
        after = TestVault::findRecord("Bank");
    } else if (operation == QLatin1String("compress")) {
        QVERIFY(vault.compressDatabase());
        after = TestVault::findRecord("Bank");
    } else if (operation == QLatin1String("export")) {
        const QString path = dir.filePath("out.qvle");
        QVERIFY(vault.exportToQVLE(path));
        QVLData other(dir.filePath("Other.qvld"), QStringLiteral("other"));
        QVERIFY(TestVault::create(other, {}, TestVault::uniqueEmail()));
        QVERIFY(other.importFromFile(path, QStringLiteral("QVLE")));
        after = TestVault::findRecord("Bank", other);
        other.closeDatabase();
    } else {
        const QString copy = dir.filePath("copy.qvld");
        vault.closeDatabase();
        QVERIFY(QFile::copy(vault.dataFilePath(), copy));
        m_now += 1000;
        QVERIFY(vault.updatePasswordData(update(id, body("fourth"))));
        QCOMPARE(vault.recoverDataFile(copy), 0);
        QVERIFY(vault.checkPassword(TestVault::kEmail, TestVault::kPassword));
        after = TestVault::findRecord("Bank");
    }
    QCOMPARE(historyOf(after), historyOf(before));
    QCOMPARE(TestVault::fieldValue(after, "Password"), QStringLiteral("third"));

    // It goes on growing there.
    if (operation != QLatin1String("export")) {
        m_now += 1000;
        QVERIFY(vault.updatePasswordData(update(id, body("fifth"))));
        QCOMPARE(passwordOf(historyOf(TestVault::findRecord("Bank")).at(0)), QStringLiteral("third"));
    }
}

void TestQVLRecordHistory::addedRecordsKeepOnlyUsableVersions()
{
    QVLData& vault = QVLData::instance();
    QVERIFY(TestVault::create(vault));
    // An export document of another program version, or damaged: junk
    // entries go, and no more than ten versions are kept, newest first.
    QJsonArray history { QStringLiteral("junk"), QJsonObject { { "Fields", QJsonArray() } }, 42 };
    for (int i = 0; i < 14; ++i) {
        history.append(version(kStartMs - 100000 + i * 1000, QStringLiteral("old%1").arg(i)));
    }
    QJsonObject fields = body("now");
    fields.insert(QVLRecordHistory::kMember, history);
    QVERIFY(
        vault.addPasswordData(TestVault::recordsText({ QJsonObject { { "Title", "Imported" }, { "Fields", fields } } }))
        > 0);
    const QJsonArray kept = historyOf(TestVault::findRecord("Imported"));
    QCOMPARE(kept.size(), QVLRecordHistory::kMaxVersions);
    QCOMPARE(passwordOf(kept.first()), QStringLiteral("old13"));
    QCOMPARE(passwordOf(kept.last()), QStringLiteral("old4"));

    // A history with nothing usable leaves no member behind.
    fields.insert(QVLRecordHistory::kMember, QJsonArray { QStringLiteral("junk") });
    QVERIFY(
        vault.addPasswordData(TestVault::recordsText({ QJsonObject { { "Title", "Plain" }, { "Fields", fields } } }))
        > 0);
    QVERIFY(!TestVault::findRecord("Plain").value("Fields").toObject().contains(QVLRecordHistory::kMember));
}

void TestQVLRecordHistory::mergeKeepsEveryVersionOnce()
{
    const QJsonObject shared = version(kStartMs, "shared");
    QJsonArray local { version(kStartMs + 3000, "local"), shared };
    QJsonArray cloud { version(kStartMs + 2000, "cloud"), shared, version(kStartMs - 5000, "older") };
    QJsonArray merged = QVLRecordHistory::merged(local, cloud);
    QStringList order;
    for (const QJsonValue& v : merged) {
        order << passwordOf(v);
    }
    QCOMPARE(order, QStringList({ "local", "cloud", "shared", "older" }));

    for (int i = 0; i < 12; ++i) {
        cloud.append(version(kStartMs - 100000 - i, QStringLiteral("c%1").arg(i)));
    }
    merged = QVLRecordHistory::merged(local, cloud);
    QCOMPARE(merged.size(), QVLRecordHistory::kMaxVersions);
    QCOMPARE(passwordOf(merged.first()), QStringLiteral("local"));
}

void TestQVLRecordHistory::passwordChangedTime_data()
{
    QTest::addColumn<QJsonArray>("history");
    QTest::addColumn<qint64>("expected");
    const qint64 stamp = kStartMs + 99000;
    QTest::newRow("no history: the record's time stamp") << QJsonArray() << stamp;
    QTest::newRow("the last version had another password")
        << QJsonArray { version(kStartMs + 5000, "older"), version(kStartMs + 1000, "oldest") } << kStartMs + 5000;
    QTest::newRow("the notes changed since, not the password")
        << QJsonArray { version(kStartMs + 8000, "now"), version(kStartMs + 5000, "older") } << kStartMs + 5000;
    QTest::newRow("every version had it: as old as the oldest")
        << QJsonArray { version(kStartMs + 8000, "now"), version(kStartMs + 5000, "now", kStartMs + 2000) }
        << kStartMs + 2000;
}

void TestQVLRecordHistory::passwordChangedTime()
{
    QFETCH(QJsonArray, history);
    QFETCH(qint64, expected);
    QJsonObject fields = body("now");
    if (!history.isEmpty()) {
        fields.insert(QVLRecordHistory::kMember, history);
    }
    QCOMPARE(QVLRecordHistory::passwordChangedMSecs(fields, kStartMs + 99000), expected);
}

QUIVERLOCK_TEST_CORE_MAIN(TestQVLRecordHistory)
#include "TestQVLRecordHistory.moc"
