#include "passtools/QVLBase32.h"
#include "util/TestHome.h"

#include <QCoreApplication>
#include <QtTest>

class TestQVLBase32 : public QObject
{
    Q_OBJECT

private slots:
    void rfc4648_data();
    void rfc4648();
    void lenient_data();
    void lenient();
    void refused_data();
    void refused();
};

void TestQVLBase32::rfc4648_data()
{
    // RFC 4648, section 10.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("f") << QByteArray("f") << "MY======";
    QTest::newRow("fo") << QByteArray("fo") << "MZXQ====";
    QTest::newRow("foo") << QByteArray("foo") << "MZXW6===";
    QTest::newRow("foob") << QByteArray("foob") << "MZXW6YQ=";
    QTest::newRow("fooba") << QByteArray("fooba") << "MZXW6YTB";
    QTest::newRow("foobar") << QByteArray("foobar") << "MZXW6YTBOI======";
}

void TestQVLBase32::rfc4648()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(QVLBase32::encode(bytes), text);
    QVLBase32::Error error = QVLBase32::Error::Length;
    QCOMPARE(QVLBase32::decode(text, &error), bytes);
    QCOMPARE(error, QVLBase32::Error::None);
}

void TestQVLBase32::lenient_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("lower case") << "mzxw6ytboi" << QByteArray("foobar");
    QTest::newRow("no padding") << "MZXW6YQ" << QByteArray("foob");
    QTest::newRow("extra padding") << "MZXW6YQ=========" << QByteArray("foob");
    QTest::newRow("grouped with spaces") << " MZXW 6YTB\tOI== \n" << QByteArray("foobar");
    QTest::newRow("mixed case") << "MzXw6YtB" << QByteArray("fooba");
}

void TestQVLBase32::lenient()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QVLBase32::Error error = QVLBase32::Error::Length;
    QCOMPARE(QVLBase32::decode(text, &error), bytes);
    QCOMPARE(error, QVLBase32::Error::None);
}

void TestQVLBase32::refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("error");
    const int character = int(QVLBase32::Error::Character);
    const int length = int(QVLBase32::Error::Length);
    QTest::newRow("digit 1") << "MZXW6YT1" << character;
    QTest::newRow("digit 0") << "0ZXW6YTB" << character;
    QTest::newRow("digit 8") << "MZXW6YT8" << character;
    QTest::newRow("hyphen") << "MZXW-6YTB" << character;
    QTest::newRow("non-ASCII letter") << QStringLiteral("MZXW6YT\u00c4") << character;
    QTest::newRow("padding inside") << "MZ==XW6Y" << character;
    QTest::newRow("one symbol") << "M" << length;
    QTest::newRow("three symbols") << "MZX" << length;
    QTest::newRow("six symbols") << "MZXW6Y" << length;
    QTest::newRow("nine symbols") << "MZXW6YTBO" << length;
}

void TestQVLBase32::refused()
{
    QFETCH(QString, text);
    QFETCH(int, error);
    QVLBase32::Error got = QVLBase32::Error::None;
    QVERIFY(QVLBase32::decode(text, &got).isEmpty());
    QCOMPARE(int(got), error);
}

QUIVERLOCK_TEST_CORE_MAIN(TestQVLBase32)
#include "TestQVLBase32.moc"
