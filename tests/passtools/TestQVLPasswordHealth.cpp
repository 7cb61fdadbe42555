#include "passtools/QVLPasswordHealth.h"
#include "util/TestHome.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QtTest>

using Health = QVLPasswordHealth;

class TestQVLPasswordHealth : public QObject
{
    Q_OBJECT

private slots:
    void report();
    void ageBoundaries_data();
    void ageBoundaries();
    void empty();

private:
    static qint64 at(const char* isoUtc)
    {
        return QDateTime::fromString(QString::fromLatin1(isoUtc), Qt::ISODateWithMs).toMSecsSinceEpoch();
    }
    static QStringList ids(const QList<Health::Item>& items)
    {
        QStringList out;
        for (const Health::Item& i : items) {
            out << i.id;
        }
        return out;
    }
};

void TestQVLPasswordHealth::report()
{
    const qint64 now = at("2024-06-15T12:00:00.000Z");
    const qint64 recent = at("2024-05-01T00:00:00.000Z");
    const QString strong = QStringLiteral("q8#Vd!2pLz@7mW");
    const QList<Health::Record> records {
        { "1", "Mail", strong, recent, {} },
        { "2", "Bank", QStringLiteral("password"), recent, {} },
        { "3", "Shop", strong, recent, {} },
        { "4", "Forum", QStringLiteral("x7$Kp2!vQm#9Lw"), at("2023-01-10T08:00:00.000Z"), {} },
        { "5", "Notes", QString(), at("2020-01-01T00:00:00.000Z"), {} },
        { "6", "Zorbinak", QStringLiteral("Zorbinak1984"), recent, {} },
        { "7", "Work", QStringLiteral("password"), recent, {} },
        { "8", "Games", QStringLiteral("Q8#Vd!2pLz@7mW"), recent, {} },
        { "9", "Chat", QStringLiteral("h4!Tz9@rWq2#Lm"), recent, { QStringLiteral("somebody@example.com") } },
        { "10", "Shop 2", strong, 0, {} },
    };
    Health health;
    health.setClock([now] { return now; });
    const Health::Report r = health.check(records);

    // Weak: the common password (twice) and the one built on the title.
    QStringList weak;
    for (const Health::WeakItem& w : r.weak) {
        weak << w.id;
        QVERIFY(w.score <= Health::kWeakScore);
        QVERIFY(!w.suggestions.isEmpty());
    }
    QCOMPARE(weak, QStringList({ "2", "6", "7" }));
    QCOMPARE(r.weak.at(0).warning.key, QStringLiteral("strength.warning.topTen"));
    QCOMPARE(r.weak.at(0).title, QStringLiteral("Bank"));
    QCOMPARE(r.weak.at(1).warning.key, QStringLiteral("strength.warning.userInputs"));

    // Reused: grouped in the order of each group's first record; a password
    // that differs only in case is another password.
    QCOMPARE(r.reused.size(), 2);
    QCOMPARE(ids(r.reused.at(0)), QStringList({ "1", "3", "10" }));
    QCOMPARE(ids(r.reused.at(1)), QStringList({ "2", "7" }));
    QCOMPARE(r.reused.at(0).at(1).title, QStringLiteral("Shop"));

    // Old: only the one changed well over a year ago (no password is not
    // old, an unknown time is never old).
    QCOMPARE(r.old.size(), 1);
    QCOMPARE(r.old.at(0).id, QStringLiteral("4"));
    QCOMPARE(r.old.at(0).changedMSecs, at("2023-01-10T08:00:00.000Z"));
    QCOMPARE(r.old.at(0).ageDays, 522);

    QCOMPARE(ids(r.noPassword), QStringList({ "5" }));
    QCOMPARE(r.noPassword.at(0).title, QStringLiteral("Notes"));

    QCOMPARE(r.weakCount(), 3);
    QCOMPARE(r.reusedCount(), 5);
    QCOMPARE(r.oldCount(), 1);
    QCOMPARE(r.noPasswordCount(), 1);
}

void TestQVLPasswordHealth::ageBoundaries_data()
{
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("changed");
    QTest::addColumn<bool>("old");
    QTest::newRow("a year to the millisecond") << "2024-06-15T12:00:00.000Z"
                                               << "2023-06-15T12:00:00.000Z" << false;
    QTest::newRow("a year and a millisecond") << "2024-06-15T12:00:00.000Z"
                                              << "2023-06-15T11:59:59.999Z" << true;
    QTest::newRow("365 days across a leap day") << "2024-03-01T00:00:00.000Z"
                                                << "2023-03-02T00:00:00.000Z" << false;
    QTest::newRow("from a leap day") << "2024-02-29T00:00:00.000Z"
                                     << "2023-02-27T23:59:59.999Z" << true;
    QTest::newRow("in the future") << "2024-06-15T12:00:00.000Z"
                                   << "2030-01-01T00:00:00.000Z" << false;
}

void TestQVLPasswordHealth::ageBoundaries()
{
    QFETCH(QString, now);
    QFETCH(QString, changed);
    QFETCH(bool, old);
    Health health;
    const qint64 nowMSecs = at(qPrintable(now));
    health.setClock([nowMSecs] { return nowMSecs; });
    const Health::Report r
        = health.check({ { "1", "A", QStringLiteral("x7$Kp2!vQm#9Lw"), at(qPrintable(changed)), {} } });
    QCOMPARE(r.oldCount(), old ? 1 : 0);
}

void TestQVLPasswordHealth::empty()
{
    const Health::Report r = Health().check({});
    QCOMPARE(r.weakCount() + r.reusedCount() + r.oldCount() + r.noPasswordCount(), 0);
    QVERIFY(r.reused.isEmpty());
}

QUIVERLOCK_TEST_CORE_MAIN(TestQVLPasswordHealth)
#include "TestQVLPasswordHealth.moc"
