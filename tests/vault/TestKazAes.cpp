#include "util/TestHome.h"
#include "vault/KAZAES.h"
#include "vault/QVLPassword.h"

#include <QCoreApplication>
#include <QtTest>

using KAZLIB::KAZAES;

class TestKazAes : public QObject
{
    Q_OBJECT

private slots:
    void keySchedule();
    void encryptBlock_data();
    void encryptBlock();
    void stringSizes_data();
    void stringSizes();
    void roundTrip_data();
    void roundTrip();
    void onlyFourKeyBytesCount();
    void shortKeysArePaddedWithZeros();
    void malformedCipherTexts_data();
    void malformedCipherTexts();
    void emptyKeyPassesThrough();
    void progressCallback();
};

void TestKazAes::keySchedule()
{
    // Four zero key bytes.
    const KAZAES cipher(QByteArray(4, '\0'));
    QCOMPARE(cipher.roundKey(0), 0x94B2F6DAu);
    QCOMPARE(cipher.roundKey(1), 0xB5A0FEC9u);
}

void TestKazAes::encryptBlock_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");
    QTest::newRow("zero key, zero block")
        << QByteArray(4, '\0') << QByteArray(16, '\0') << QByteArray::fromHex("4cd02655edd046aeb61a3054e1307bc7");
}

void TestKazAes::encryptBlock()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);
    const KAZAES aes(key);
    QByteArray out(16, '\0');
    aes.encryptBlock(reinterpret_cast<const uchar*>(plain.constData()), reinterpret_cast<uchar*>(out.data()));
    QCOMPARE(out.toHex(), cipher.toHex());
    QByteArray back(16, '\0');
    aes.decryptBlock(reinterpret_cast<const uchar*>(out.constData()), reinterpret_cast<uchar*>(back.data()));
    QCOMPARE(back, plain);
}

void TestKazAes::stringSizes_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<int>("cipherBytes");
    QTest::addColumn<int>("base64Chars");
    QTest::newRow("empty") << QString() << 8 << 12;
    QTest::newRow("16 bytes") << QString(16, QLatin1Char('a')) << 24 << 32;
    QTest::newRow("17 bytes") << QString(17, QLatin1Char('a')) << 40 << 56;
    // Three UTF-8 bytes per character: 18 bytes, two blocks.
    QTest::newRow("6 CJK characters") << QString::fromUtf8("甲乙丙丁戊己") << 40 << 56;
}

void TestKazAes::stringSizes()
{
    QFETCH(QString, plain);
    QFETCH(int, cipherBytes);
    QFETCH(int, base64Chars);
    const KAZAES aes(QByteArray("3f2a"));
    const QString encrypted = aes.encryptString(plain);
    QCOMPARE(encrypted.size(), base64Chars);
    const QByteArray raw = QByteArray::fromBase64(encrypted.toLatin1());
    QCOMPARE(raw.size(), cipherBytes);
    // The header holds the plain length as a little-endian 64-bit number.
    QCOMPARE(qFromLittleEndian<qint64>(reinterpret_cast<const uchar*>(raw.constData())),
             static_cast<qint64>(plain.toUtf8().size()));
    QCOMPARE(aes.decryptString(encrypted), plain);
    if (plain.isEmpty()) {
        QCOMPARE(encrypted, QStringLiteral("AAAAAAAAAAA="));
    }
}

void TestKazAes::roundTrip_data()
{
    QTest::addColumn<QString>("plain");
    QTest::newRow("json") << QStringLiteral("{\"Fields\":[{\"Title\":\"User\",\"value\":\"x\"}]}");
    QTest::newRow("unicode") << QString::fromUtf8("密码 \xF0\x9F\x94\x91 pässwörd");
    QTest::newRow("long") << QString(1000, QLatin1Char('z'));
}

void TestKazAes::roundTrip()
{
    QFETCH(QString, plain);
    const QString key = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString encrypted = QVLPassword::encrypt(plain, key);
    QVERIFY(encrypted != plain);
    QCOMPARE(QVLPassword::decrypt(encrypted, key), plain);
    // Another key gives something else.
    QVERIFY(QVLPassword::decrypt(encrypted, QStringLiteral("ffff")) != plain);
}

void TestKazAes::onlyFourKeyBytesCount()
{
    const QString plain = QStringLiteral("the same four first characters");
    QCOMPARE(QVLPassword::encrypt(plain, QStringLiteral("abcd0000000000000000000000000000")),
             QVLPassword::encrypt(plain, QStringLiteral("abcdffffffffffffffffffffffffffff")));
    QVERIFY(QVLPassword::encrypt(plain, QStringLiteral("abce")) != QVLPassword::encrypt(plain, QStringLiteral("abcd")));
}

void TestKazAes::shortKeysArePaddedWithZeros()
{
    const QString plain = QStringLiteral("short keys");
    QCOMPARE(KAZAES(QByteArray("ab")).encryptString(plain), KAZAES(QByteArray("ab\0\0", 4)).encryptString(plain));
    QCOMPARE(KAZAES(QByteArray()).encryptString(plain), KAZAES(QByteArray(4, '\0')).encryptString(plain));
    QCOMPARE(KAZAES(QByteArray("a")).decryptString(KAZAES(QByteArray("a")).encryptString(plain)), plain);
}

void TestKazAes::malformedCipherTexts_data()
{
    QTest::addColumn<QByteArray>("raw");
    const auto header = [](qint64 n) {
        QByteArray h(8, '\0');
        qToLittleEndian(n, reinterpret_cast<uchar*>(h.data()));
        return h;
    };
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("shorter than the header") << QByteArray(5, 'x');
    QTest::newRow("announces 17 bytes, holds one block") << header(17) + QByteArray(16, 'x');
    QTest::newRow("announces 16 bytes, holds none") << header(16);
    QTest::newRow("negative length") << header(-1) + QByteArray(32, 'x');
    QTest::newRow("largest length") << header(0x7fffffff) + QByteArray(32, 'x');
    QTest::newRow("low word negative") << header(0x80000010) + QByteArray(32, 'x');
}

void TestKazAes::malformedCipherTexts()
{
    QFETCH(QByteArray, raw);
    const KAZAES aes(QByteArray("abcd"));
    QCOMPARE(aes.decryptBytes(raw), QByteArray());
    QCOMPARE(aes.decryptString(QString::fromLatin1(raw.toBase64())), QString());
}

void TestKazAes::emptyKeyPassesThrough()
{
    QCOMPARE(QVLPassword::encrypt(QStringLiteral("clear"), QString()), QStringLiteral("clear"));
    QCOMPARE(QVLPassword::decrypt(QStringLiteral("clear"), QString()), QStringLiteral("clear"));
}

namespace {
QList<int> g_percents;
void recordProgress(int kind, int total, int percent)
{
    QCOMPARE(kind, 0);
    QCOMPARE(total, 100);
    g_percents << percent;
}
} // namespace

void TestKazAes::progressCallback()
{
    KAZAES aes(QByteArray("abcd"));
    aes.setProgressCallback(&recordProgress);
    g_percents.clear();
    aes.encryptBytes(QByteArray(64, 'x'));
    QCOMPARE(g_percents, (QList<int> { 25, 50, 75, 100 }));
}

QUIVERLOCK_TEST_CORE_MAIN(TestKazAes)
#include "TestKazAes.moc"
