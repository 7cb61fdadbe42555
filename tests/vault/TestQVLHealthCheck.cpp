// The health check over a real vault: which records it looks at, which
// password it takes, the age from the history, the report the pages read,
// the estimates it keeps between checks.
#include "util/TestHome.h"
#include "util/TestVault.h"
#include "vault/QVLClock.h"
#include "vault/QVLData.h"
#include "vault/QVLHealthCheck.h"
#include "vault/QVLPassword.h"
#include "vault/QVLRecordHistory.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// 2023-11-14 22:13:20 UTC.
const qint64 kNowMs = 1700000000000;
const qint64 kDayMs = 24 * 3600 * 1000LL;
const QString kStrong = QStringLiteral("vU7#qLm2!xRt9@wZ");
const QString kShared = QStringLiteral("Cobalt-Window-Drift-91?");

QJsonObject rec(const QString& title, const QJsonArray& fields, const QString& timeStamp = QString(),
                const QJsonArray& history = QJsonArray())
{
    QJsonObject body { { "Fields", fields } };
    if (!history.isEmpty()) {
        body.insert(QVLRecordHistory::kMember, history);
    }
    return QJsonObject { { "Title", title }, { "TimeStamp", timeStamp }, { "Fields", body } };
}

QJsonArray login(const QString& password, const QString& user = QStringLiteral("someone"))
{
    return QJsonArray { TestVault::field("User", user, "1"), TestVault::field("Password", password) };
}

QJsonObject version(qint64 replaced, const QString& password, qint64 timeStamp)
{
    return QJsonObject { { "Fields", login(password) },
                         { QVLRecordHistory::kReplaced, QString::number(replaced) },
                         { QVLRecordHistory::kTimeStamp, QString::number(timeStamp) } };
}

QStringList titles(const QJsonArray& items)
{
    QStringList out;
    for (const QJsonValue& v : items) {
        out << v.toObject().value("title").toString();
    }
    return out;
}

} // namespace

class TestQVLHealthCheck : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void reportOverTheVault();
    void estimatesAreKeptUnderTheRecordKey();
    void manyNewPasswordsGiveTheSameReportOnSeveralThreads();
    void reportInTheBackground();
};

void TestQVLHealthCheck::init()
{
    TestVault::freshHome();
    QVLClock::setSource([] { return kNowMs; });
}

void TestQVLHealthCheck::cleanup()
{
    QVLData::instance().closeDatabase();
    QVLClock::setSource({});
}

void TestQVLHealthCheck::reportOverTheVault()
{
    QVLData& vault = QVLData::instance();
    const QString twoYearsAgo = QString::number(kNowMs - 730 * kDayMs);
    const QJsonArray records {
        rec("Weak", login("password1")),
        rec("Strong", login(kStrong)),
        rec("Shared A", login(kShared)),
        rec("Shared B", login(kShared)),
        // Old by its time stamp; changed ten days ago by its history; unchanged for two years by its history.
        rec("Old", login("Tq8!zR2#vYp4@Lw6"), twoYearsAgo),
        rec("Changed lately", login("Hn5$kD9&cXs3*Pm7"), twoYearsAgo,
            { version(kNowMs - 10 * kDayMs, "before", kNowMs - 400 * kDayMs) }),
        rec("Same for long", login("Wb2^fG8%jKq5!Zr1"), QString::number(kNowMs - kDayMs),
            { version(kNowMs - kDayMs, "Wb2^fG8%jKq5!Zr1", kNowMs - 500 * kDayMs) }),
        rec("Empty password", login("")),
        // A generic field counts as the password by its title; the user name makes it weak.
        rec("Imported",
            QJsonArray { TestVault::field("Login", "marigold", "6"),
                         TestVault::field("Passwort", "marigold2023", "6") }),
        // A note alone is no login; a one-time code is no password.
        QJsonObject { { "Title", "Note only" },
                      { "Fields", QJsonObject { { "Note", QJsonArray { QJsonObject { { "Text", "aGk=" } } } } } } },
        rec("Code only", QJsonArray { TestVault::field("One-time code", "JBSWY3DPEHPK3PXP", "7") }),
        rec("In the trash", login("123456")),
    };
    QVERIFY(TestVault::create(vault, records));
    const QString trashed = TestVault::findRecord("In the trash").value("ID").toString();
    QVERIFY(vault.updatePasswordData(
        QStringLiteral("{\"ID\":\"%1\",\"Title\":\"In the trash\",\"Deleted\":\"1\",\"Star\":\"0\"}").arg(trashed)));

    const QJsonObject report = QJsonDocument::fromJson(vault.getPasswordHealth().toUtf8()).object();
    // Every record outside the trash with at least one field, samples included.
    const int samples = TestVault::records().size() - records.size();
    QCOMPARE(report.value("checked").toInt(), samples + records.size() - 2);

    const QStringList weak = titles(report.value("weak").toArray());
    QVERIFY2(weak.contains("Weak") && weak.contains("Imported"), qPrintable(weak.join(", ")));
    QVERIFY(!weak.contains("Strong") && !weak.contains("In the trash") && !weak.contains("Code only"));
    for (const QJsonValue& v : report.value("weak").toArray()) {
        const QJsonObject w = v.toObject();
        QVERIFY(w.value("score").toInt() <= 2);
        QVERIFY(!w.value("suggestions").toArray().isEmpty());
        if (w.value("title") == "Weak") {
            // zxcvbn's own words for it, under a key of the language files.
            QVERIFY(w.value("warning").toObject().value("key").toString().startsWith("strength.warning."));
            QVERIFY(!w.value("warning").toObject().value("text").toString().isEmpty());
        }
        if (w.value("title") == "Imported") {
            QCOMPARE(w.value("warning").toObject().value("key").toString(),
                     QStringLiteral("strength.warning.userInputs"));
        }
    }

    const QJsonArray reused = report.value("reused").toArray();
    bool sharedGroup = false;
    for (const QJsonValue& g : reused) {
        sharedGroup |= titles(g.toArray()) == QStringList({ "Shared A", "Shared B" });
    }
    QVERIFY(sharedGroup);

    const QStringList old = titles(report.value("old").toArray());
    QVERIFY(old.contains("Old") && old.contains("Same for long"));
    QVERIFY(!old.contains("Changed lately"));
    for (const QJsonValue& v : report.value("old").toArray()) {
        if (v.toObject().value("title") == "Same for long") {
            QCOMPARE(v.toObject().value("days").toInt(), 500);
            QCOMPARE(qint64(v.toObject().value("changed").toDouble()), kNowMs - 500 * kDayMs);
        }
    }

    QCOMPARE(titles(report.value("noPassword").toArray()), QStringList({ "Empty password", "Code only" }));

    // Locked: nothing can be read, nothing is reported.
    QVLPassword::instance().clearKey();
    const QJsonObject locked = QJsonDocument::fromJson(vault.getPasswordHealth().toUtf8()).object();
    QCOMPARE(locked.value("checked").toInt(), 0);
}

void TestQVLHealthCheck::estimatesAreKeptUnderTheRecordKey()
{
    QVLData& vault = QVLData::instance();
    QVERIFY(TestVault::create(vault, { rec("A", login("first pass")) }));
    const QString id = TestVault::findRecord("A").value("ID").toString();
    QVLHealthCheck& check = vault.healthCheck();
    check.forget();
    const QString first = vault.getPasswordHealth();
    const int kept = check.keptEstimates();
    QVERIFY(kept > 0);
    // Checked again, nothing is estimated anew.
    QCOMPARE(vault.getPasswordHealth(), first);
    QCOMPARE(check.keptEstimates(), kept);
    // A changed password is estimated; the others are taken from before.
    QVERIFY(vault.updatePasswordData(QStringLiteral("{\"ID\":\"%1\",\"Title\":\"A\",\"Deleted\":\"0\",\"Star\":"
                                                    "\"0\",\"Fields\":{\"Fields\":[{\"Title\":\"Password\",\"Type\":"
                                                    "\"2\",\"value\":\"second pass\"}]}}")
                                         .arg(id)));
    const QString second = vault.getPasswordHealth();
    QVERIFY(second != first);
    QCOMPARE(check.keptEstimates(), kept + 1);

    // A new master password means another record key: the estimates start over.
    QVERIFY(vault.resetPassword(QStringLiteral("a new master password")));
    QCOMPARE(vault.getPasswordHealth(), second);
    QCOMPARE(check.keptEstimates(), kept);
}

// Enough new passwords for the estimates to be spread over threads: weak,
// strong, built on the record's user name, some shared.
QJsonArray manyLogins()
{
    QJsonArray records;
    for (int i = 0; i < 600; ++i) {
        const QString user = QStringLiteral("member%1").arg(i);
        const QString password = i % 5 == 0 ? QStringLiteral("summer%1").arg(i % 40)
            : i % 5 == 1                    ? user + QStringLiteral("!")
            : i % 5 == 2                    ? QStringLiteral("Shared-Pass-%1").arg(i % 7)
                                            : QStringLiteral("x%1#Rq%2vT").arg(i * 7919).arg(i);
        records.append(rec(QStringLiteral("Site %1").arg(i), login(password, user)));
    }
    return records;
}

void TestQVLHealthCheck::manyNewPasswordsGiveTheSameReportOnSeveralThreads()
{
    QVLData& vault = QVLData::instance();
    QVERIFY(TestVault::create(vault, manyLogins()));
    QVLHealthCheck& check = vault.healthCheck();
    check.forget();
    const QString parallel = vault.getPasswordHealth();

    // The same records checked one estimate at a time.
    QList<QVLPasswordHealth::Record> list;
    QVERIFY(check.records(&list));
    QVLPasswordHealth serial;
    serial.setClock([] { return kNowMs; });
    QCOMPARE(QVLHealthCheck::reportText(serial.check(list), list.size()), parallel);
    const QJsonObject report = QJsonDocument::fromJson(parallel.toUtf8()).object();
    QVERIFY(report.value("weak").toArray().size() >= 240);
    QCOMPARE(report.value("reused").toArray().size(), 7 + 40 / 5);
}

// The report made on a thread of its own: pending until it is there, the
// same as the one made at once, made again after a write, and a check
// stopped half-way (the vault closes) keeps no half-made estimates.
void TestQVLHealthCheck::reportInTheBackground()
{
    const QString pending = QStringLiteral("{\"pending\":true}");
    QVLData& vault = QVLData::instance();
    QVERIFY(TestVault::create(vault, manyLogins()));
    QVLHealthCheck& check = vault.healthCheck();
    check.forget();
    QCOMPARE(vault.getPasswordHealthSoon(), pending);
    vault.closeDatabase();
    QCOMPARE(vault.getPasswordHealthSoon(), pending);
    QTRY_VERIFY_WITH_TIMEOUT(vault.getPasswordHealthSoon() != pending, 30000);
    const QString report = vault.getPasswordHealthSoon();
    QCOMPARE(vault.getPasswordHealth(), report);
    QVERIFY(QJsonDocument::fromJson(report.toUtf8()).object().value("weak").toArray().size() >= 240);

    // A record added: pending again, then a report that counts it.
    QVERIFY(vault.addPasswordData(
                QString::fromUtf8(QJsonDocument(QJsonArray { rec("Weak too", login("password1")) }).toJson()))
            > 0);
    QCOMPARE(vault.getPasswordHealthSoon(), pending);
    QTRY_VERIFY_WITH_TIMEOUT(vault.getPasswordHealthSoon() != pending, 30000);
    QCOMPARE(QJsonDocument::fromJson(vault.getPasswordHealthSoon().toUtf8()).object().value("checked").toInt(),
             QJsonDocument::fromJson(report.toUtf8()).object().value("checked").toInt() + 1);
    QCOMPARE(vault.getPasswordHealthSoon(), vault.getPasswordHealth());

    // The uses of a password come from the last report's list while nothing
    // was written since, and are the same as a pass over the records finds;
    // after a write they are found anew.
    const QString shared = QStringLiteral("Shared-Pass-3"); // records 17, 52, ... 577: 17 of them
    const QString fromList = vault.getPasswordUses(shared, QString());
    QCOMPARE(QJsonDocument::fromJson(fromList.toUtf8()).array().size(), 17);
    const QString exceptFirst = vault.getPasswordUses(
        shared, QJsonDocument::fromJson(fromList.toUtf8()).array().first().toObject().value("id").toString());
    QCOMPARE(QJsonDocument::fromJson(exceptFirst.toUtf8()).array().size(), 16);
    QCOMPARE(vault.getPasswordUses(QStringLiteral("used nowhere"), QString()), QStringLiteral("[]"));
    vault.closeDatabase();
    QCOMPARE(vault.getPasswordUses(shared, QString()), fromList);
    QVERIFY(vault.addPasswordData(
                QString::fromUtf8(QJsonDocument(QJsonArray { rec("Shared too", login(shared)) }).toJson()))
            > 0);
    QCOMPARE(QJsonDocument::fromJson(vault.getPasswordUses(shared, QString()).toUtf8()).array().size(), 18);
}

QUIVERLOCK_TEST_CORE_MAIN(TestQVLHealthCheck)
#include "TestQVLHealthCheck.moc"
