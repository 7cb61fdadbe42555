#include "passtools/QVLPasswordGenerator.h"
#include "support/SystemUtils.h"
#include "util/TestHome.h"
#include "vault/QVLClock.h"
#include "vault/QVLPassword.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QtTest>
#include <algorithm>

class TestPasswordGenerator : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QVLClock::setSource({}); }
    void mapToCharClasses_data();
    void mapToCharClasses();
    void lengths_data();
    void lengths();
    void sameMillisecondDiffers();
    void setKey_data();
    void setKey();
};

void TestPasswordGenerator::mapToCharClasses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("flags"); // bit 0 upper, 1 lower, 2 special, 3 digit
    QTest::addColumn<QString>("mapped");
    QTest::newRow("worked example") << "0123" << 0xF << "2!cU";
    // Digits only: every character comes from the digit pool at index 0 ("2").
    QTest::newRow("digits only") << "0123abcd" << 0x8 << "22222222";
    // Upper only: '3', '2' and '1' find no chosen class from theirs up to 3, stay and
    // are removed as digits; only '0' (class 0) becomes the upper pool's first letter.
    QTest::newRow("upper only") << "0123" << 0x1 << "C";
    QTest::newRow("upper only, class 0 letters") << "dd" << 0x1 << "CZ"; // 67 mod 26 = 15: Z
    QTest::newRow("empty") << "" << 0xF << "";
}

void TestPasswordGenerator::mapToCharClasses()
{
    QFETCH(QString, text);
    QFETCH(int, flags);
    QFETCH(QString, mapped);
    QCOMPARE(QVLPassword::mapToCharClasses(text, flags & 1, flags & 2, flags & 4, flags & 8), mapped);
}

void TestPasswordGenerator::lengths_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("expected");
    QTest::newRow("0") << 0 << 6;
    QTest::newRow("negative") << -3 << 6;
    QTest::newRow("5") << 5 << 6;
    QTest::newRow("6") << 6 << 6;
    QTest::newRow("12") << 12 << 12;
    QTest::newRow("26") << 26 << 26;
    QTest::newRow("40") << 40 << 26;
}

void TestPasswordGenerator::lengths()
{
    QFETCH(int, requested);
    QFETCH(int, expected);
    const QString pools[] = { QVLPasswordGenerator::pool(QVLPasswordGenerator::Upper),
                              QVLPasswordGenerator::pool(QVLPasswordGenerator::Lower),
                              QVLPasswordGenerator::pool(QVLPasswordGenerator::Special),
                              QVLPasswordGenerator::pool(QVLPasswordGenerator::Digit) };
    // Every combination of the four flags; none set counts as all four.
    for (int flags = 0; flags < 16; ++flags) {
        const int chosen = flags == 0 ? 0xF : flags;
        for (int round = 0; round < 20; ++round) {
            const QString password
                = QVLPassword::instance().getRandPassword(requested, flags & 1, flags & 2, flags & 4, flags & 8);
            QCOMPARE(password.size(), expected);
            for (int c = 0; c < 4; ++c) {
                const bool present
                    = std::any_of(password.begin(), password.end(), [&](QChar ch) { return pools[c].contains(ch); });
                QVERIFY2(present == bool(chosen & (1 << c)),
                         qPrintable(QStringLiteral("flags %1: %2").arg(flags).arg(password)));
            }
        }
    }
}

void TestPasswordGenerator::sameMillisecondDiffers()
{
    // The old generator was a function of the current millisecond.
    QVLClock::setSource([] { return qint64(1700000000456); });
    const QString first = QVLPassword::instance().getRandPassword(16, true, true, true, true);
    QVERIFY(QVLPassword::instance().getRandPassword(16, true, true, true, true) != first);
    QVERIFY(QVLPassword::instance().getRandPassword(26, false, false, false, true) != QString(26, QLatin1Char('2')));
}

void TestPasswordGenerator::setKey_data()
{
    QTest::addColumn<QString>("hash");
    QTest::addColumn<bool>("changes");
    QTest::newRow("32 characters") << QString(32, QLatin1Char('a')) << true;
    QTest::newRow("31 characters") << QString(31, QLatin1Char('b')) << false;
    QTest::newRow("33 characters") << QString(33, QLatin1Char('c')) << false;
    QTest::newRow("empty") << QString() << false;
}

void TestPasswordGenerator::setKey()
{
    QFETCH(QString, hash);
    QFETCH(bool, changes);
    QVLPassword password;
    password.setKey(QStringLiteral("0123456789abcdef0123456789abcdef"));
    // Characters at even positions: "02468ace02468ace".
    const QString before = SystemUtils::Md5Hex(QStringLiteral("02468ace02468ace"));
    QCOMPARE(password.key(), before);
    password.setKey(hash);
    if (changes) {
        QCOMPARE(password.key(), SystemUtils::Md5Hex(QString(16, QLatin1Char('a'))));
    } else {
        QCOMPARE(password.key(), before);
    }
}

QUIVERLOCK_TEST_CORE_MAIN(TestPasswordGenerator)
#include "TestPasswordGenerator.moc"
