#include "support/SystemUtils.h"
#include "util/TestHome.h"
#include "vault/QVLClock.h"
#include "vault/QVLPassword.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QtTest>

class TestPasswordGenerator : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QVLClock::setSource({}); }
    void mapToCharClasses_data();
    void mapToCharClasses();
    void lengths_data();
    void lengths();
    void classes_data();
    void classes();
    void noFlagsMeansAllFlags();
    void zeroDrawDoesNotDivide();
    void sameMillisecondSamePassword();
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
    QTest::newRow("12") << 12 << 12;
    QTest::newRow("26") << 26 << 26;
    QTest::newRow("40") << 40 << 26;
}

void TestPasswordGenerator::lengths()
{
    QFETCH(int, requested);
    QFETCH(int, expected);
    // With all classes nothing is removed, so the length is exact.
    for (qint64 t = 1700000000000; t < 1700000000050; ++t) {
        QCOMPARE(QVLPassword::passwordFromDraw(t, 777, requested, true, true, true, true).size(), expected);
    }
}

void TestPasswordGenerator::classes_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("allowed");
    QTest::newRow("digits") << 0x8 << "^2+$";
    QTest::newRow("upper") << 0x1 << "^[A-Z]*$";
    QTest::newRow("lower") << 0x2 << "^[a-z]*$";
    QTest::newRow("special") << 0x4 << "^[?&!@%*\\-/+#$=]*$";
    QTest::newRow("upper and digits") << 0x9 << "^[A-Z0-9]*$";
    QTest::newRow("all") << 0xF << "^[A-Za-z0-9?&!@%*\\-/+#$=]+$";
}

void TestPasswordGenerator::classes()
{
    QFETCH(int, flags);
    QFETCH(QString, allowed);
    const QRegularExpression pattern(allowed);
    for (qint64 t = 1700000000000; t < 1700000000200; ++t) {
        const QString password
            = QVLPassword::passwordFromDraw(t, int(t % 32768), 26, flags & 1, flags & 2, flags & 4, flags & 8);
        QVERIFY2(pattern.match(password).hasMatch(), qPrintable(password));
        QVERIFY(password.size() <= 26);
    }
}

void TestPasswordGenerator::noFlagsMeansAllFlags()
{
    for (qint64 t = 1700000000000; t < 1700000000020; ++t) {
        QCOMPARE(QVLPassword::passwordFromDraw(t, 99, 16, false, false, false, false),
                 QVLPassword::passwordFromDraw(t, 99, 16, true, true, true, true));
    }
}

void TestPasswordGenerator::zeroDrawDoesNotDivide()
{
    const qint64 t = 1700000000000;
    const QString password = QVLPassword::passwordFromDraw(t, 0, 10, true, true, true, true);
    QCOMPARE(password.size(), 10);
    // A draw of 0 leaves the time as it is: the same as a draw that adds nothing.
    QCOMPARE(password, QVLPassword::passwordFromDraw(t, 1000, 10, true, true, true, true));
}

void TestPasswordGenerator::sameMillisecondSamePassword()
{
    QVLClock::setSource([] { return qint64(1700000000456); });
    const QString first = QVLPassword::instance().getRandPassword(16, true, true, true, true);
    QCOMPARE(QVLPassword::instance().getRandPassword(16, true, true, true, true), first);
    QVLClock::setSource([] { return qint64(1700000000457); });
    QVERIFY(QVLPassword::instance().getRandPassword(16, true, true, true, true) != first);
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
