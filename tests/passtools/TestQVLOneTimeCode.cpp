#include "passtools/QVLOneTimeCode.h"
#include "util/TestHome.h"

#include <QCoreApplication>
#include <QSet>
#include <QtTest>

using Otp = QVLOneTimeCode;
Q_DECLARE_METATYPE(Otp::Algorithm)
Q_DECLARE_METATYPE(Otp::Encoder)

namespace {

// The RFC seeds in Base32: the ASCII digits "1234567890" repeated to 20,
// 32 and 64 bytes.
const char kSeed20[] = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";
const char kSeed32[] = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZA====";
const char kSeed64[] = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"
                       "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNA=";

// RFC 4226 appendix D: the truncated HMAC-SHA-1 values and the 6-digit codes
// for the counters 0 to 9.
const quint32 kHotpTruncated[10] = { 1284755224, 1094287082, 137359152, 1726969429, 1640338314,
                                     868254676,  1918287922, 82162583,  673399871,  645520489 };
const char* const kHotpCodes[10]
    = { "755224", "287082", "359152", "969429", "338314", "254676", "287922", "162583", "399871", "520489" };

} // namespace

class TestQVLOneTimeCode : public QObject
{
    Q_OBJECT

private slots:
    void rfc6238_data();
    void rfc6238();
    void rfc4226();
    void steam();
    void parse_data();
    void parse();
    void refused_data();
    void refused();
    void clock();
    void copies();
    void errorTexts();
};

void TestQVLOneTimeCode::rfc6238_data()
{
    // RFC 6238 appendix B: 8 digits, 30 seconds.
    QTest::addColumn<QString>("link");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<QString>("code");
    const struct
    {
        qint64 time;
        const char* sha1;
        const char* sha256;
        const char* sha512;
    } vectors[] = {
        { 59, "94287082", "46119246", "90693936" },         { 1111111109, "07081804", "68084774", "25091201" },
        { 1111111111, "14050471", "67062674", "99943326" }, { 1234567890, "89005924", "91819424", "93441116" },
        { 2000000000, "69279037", "90698825", "38618901" }, { 20000000000, "65353130", "77737706", "47863826" },
    };
    const QString link = QStringLiteral("otpauth://totp/RFC:6238?secret=%1&algorithm=%2&digits=8&period=30");
    for (const auto& v : vectors) {
        QTest::addRow("SHA1 %lld", v.time) << link.arg(kSeed20, "SHA1") << v.time << v.sha1;
        QTest::addRow("SHA256 %lld", v.time) << link.arg(kSeed32, "SHA256") << v.time << v.sha256;
        QTest::addRow("SHA512 %lld", v.time) << link.arg(kSeed64, "SHA512") << v.time << v.sha512;
    }
}

void TestQVLOneTimeCode::rfc6238()
{
    QFETCH(QString, link);
    QFETCH(qint64, time);
    QFETCH(QString, code);
    const Otp otp = Otp::parse(link);
    QVERIFY2(otp.isValid(), qPrintable(otp.error().text));
    QCOMPARE(otp.codeAt(time), code);
}

void TestQVLOneTimeCode::rfc4226()
{
    const QByteArray secret("12345678901234567890");
    // With a period of one second the counter is the time itself.
    const Otp otp = Otp::parse(QStringLiteral("otpauth://totp/RFC:4226?secret=%1&period=1").arg(kSeed20));
    QVERIFY(otp.isValid());
    for (int counter = 0; counter < 10; ++counter) {
        QCOMPARE(Otp::truncatedHmac(secret, quint64(counter), Otp::Algorithm::Sha1), kHotpTruncated[counter]);
        QCOMPARE(Otp::encode(kHotpTruncated[counter], Otp::Encoder::Decimal, 6), QString(kHotpCodes[counter]));
        QCOMPARE(otp.codeAt(counter), QString(kHotpCodes[counter]));
    }
    // Leading zeros stay: 7 and 8 digits of the value for counter 7.
    QCOMPARE(Otp::encode(kHotpTruncated[7], Otp::Encoder::Decimal, 7), QStringLiteral("2162583"));
    QCOMPARE(Otp::encode(kHotpTruncated[7], Otp::Encoder::Decimal, 8), QStringLiteral("82162583"));
    QCOMPARE(Otp::encode(5, Otp::Encoder::Decimal, 6), QStringLiteral("000005"));
}

void TestQVLOneTimeCode::steam()
{
    // Steam's code spells the truncated value in base 26 over its alphabet
    // "23456789BCDFGHJKMNPQRTVWXY", lowest place first, five places: the
    // RFC 4226 values above give these.
    const char* const expected[10]
        = { "GG5F5", "PV9M4", "B26KJ", "5H85C", "6Y9J3", "MD224", "P2GRF", "C9PRW", "3NKKN", "5YCKB" };
    const QStringList links {
        QStringLiteral("otpauth://totp/Steam:gamer?secret=%1&period=1&encoder=steam").arg(kSeed20),
        QStringLiteral("otpauth://totp/gamer?secret=%1&period=1&issuer=Steam").arg(kSeed20),
        QStringLiteral("otpauth://totp/steam:gamer?secret=%1&period=1").arg(kSeed20),
        QStringLiteral("otpauth://totp/Valve:gamer?secret=%1&period=1&encoder=STEAM&digits=8").arg(kSeed20),
    };
    for (const QString& link : links) {
        const Otp otp = Otp::parse(link);
        QVERIFY2(otp.isValid(), qPrintable(link));
        QCOMPARE(otp.encoder(), Otp::Encoder::Steam);
        QCOMPARE(otp.digits(), 5);
        for (int counter = 0; counter < 10; ++counter) {
            QCOMPARE(otp.codeAt(counter), QString(expected[counter]));
        }
    }
}

void TestQVLOneTimeCode::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("issuer");
    QTest::addColumn<QString>("account");
    QTest::addColumn<Otp::Algorithm>("algorithm");
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("period");
    // A known secret decodes to "Hello!\xde\xad\xbe\xef" (JBSWY3DPEHPK3PXP).
    const auto sha1 = Otp::Algorithm::Sha1;
    QTest::newRow("every parameter")
        << "otpauth://totp/ACME%20Co:john.doe@email.com?secret=JBSWY3DPEHPK3PXP&issuer=ACME%20Co&algorithm=SHA1"
           "&digits=6&period=30"
        << "ACME Co"
        << "john.doe@email.com" << sha1 << 6 << 30;
    QTest::newRow("space after the colon") << "otpauth://totp/Example:%20alice@google.com?secret=JBSWY3DPEHPK3PXP"
                                           << "Example"
                                           << "alice@google.com" << sha1 << 6 << 30;
    QTest::newRow("escaped colon, literal spaces") << "otpauth://totp/My Bank%3A alice?secret=JBSWY3DPEHPK3PXP"
                                                   << "My Bank"
                                                   << "alice" << sha1 << 6 << 30;
    QTest::newRow("issuer parameter wins") << "otpauth://totp/Old:bob?issuer=New&secret=JBSWY3DPEHPK3PXP"
                                           << "New"
                                           << "bob" << sha1 << 6 << 30;
    QTest::newRow("account only") << "otpauth://totp/bob?secret=JBSWY3DPEHPK3PXP"
                                  << ""
                                  << "bob" << sha1 << 6 << 30;
    QTest::newRow("no label") << "otpauth://totp?secret=JBSWY3DPEHPK3PXP"
                              << ""
                              << "" << sha1 << 6 << 30;
    QTest::newRow("upper-case link, lower-case secret")
        << "OTPAUTH://TOTP/X:y?SECRET=jbswy3dpehpk3pxp&DIGITS=8&Period=60"
        << "X"
        << "y" << sha1 << 8 << 60;
    QTest::newRow("secret with escaped spaces and padding")
        << "otpauth://totp/X:y?secret=JBSW%20Y3DP%20EHPK%203PXP%3D%3D&digits=7"
        << "X"
        << "y" << sha1 << 7 << 30;
    QTest::newRow("SHA256 in lower case") << "otpauth://totp/X:y?secret=JBSWY3DPEHPK3PXP&algorithm=sha256"
                                          << "X"
                                          << "y" << Otp::Algorithm::Sha256 << 6 << 30;
    QTest::newRow("SHA-512 with a hyphen") << "otpauth://totp/X:y?secret=JBSWY3DPEHPK3PXP&algorithm=SHA-512"
                                           << "X"
                                           << "y" << Otp::Algorithm::Sha512 << 6 << 30;
    QTest::newRow("unknown parameters, fragment, first of two")
        << "otpauth://totp/X:y?image=https%3A%2F%2Fa.example%2Fl.png&secret=JBSWY3DPEHPK3PXP&digits=8&digits=6"
           "&counter=4#frag"
        << "X"
        << "y" << sha1 << 8 << 30;
    QTest::newRow("UTF-8 label") << "otpauth://totp/B%C3%BCcher:j%C3%B6rg?secret=JBSWY3DPEHPK3PXP"
                                 << "B\u00fccher"
                                 << "j\u00f6rg" << sha1 << 6 << 30;
    QTest::newRow("plus stays") << "otpauth://totp/A+B:c+d?secret=JBSWY3DPEHPK3PXP"
                                << "A+B"
                                << "c+d" << sha1 << 6 << 30;
    QTest::newRow("surrounding white space") << "  otpauth://totp/X:y?secret=JBSWY3DPEHPK3PXP\n"
                                             << "X"
                                             << "y" << sha1 << 6 << 30;
    QTest::newRow("bare secret") << "JBSWY3DPEHPK3PXP"
                                 << ""
                                 << "" << sha1 << 6 << 30;
    QTest::newRow("bare secret, grouped, lower case") << "jbsw y3dp ehpk 3pxp"
                                                      << ""
                                                      << "" << sha1 << 6 << 30;
    QTest::newRow("bare secret, extra padding") << "JBSWY3DPEHPK3PXP========"
                                                << ""
                                                << "" << sha1 << 6 << 30;
    QTest::newRow("bare secret, escaped") << "JBSWY3DPEHPK3PXP%3D"
                                          << ""
                                          << "" << sha1 << 6 << 30;
}

void TestQVLOneTimeCode::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, issuer);
    QFETCH(QString, account);
    QFETCH(Otp::Algorithm, algorithm);
    QFETCH(int, digits);
    QFETCH(int, period);
    const Otp otp = Otp::parse(text);
    QVERIFY2(otp.isValid(), qPrintable(otp.error().text));
    QCOMPARE(otp.error().key, QString());
    QCOMPARE(otp.issuer(), issuer);
    QCOMPARE(otp.account(), account);
    QCOMPARE(otp.algorithm(), algorithm);
    QCOMPARE(otp.digits(), digits);
    QCOMPARE(otp.period(), period);
    QCOMPARE(otp.encoder(), Otp::Encoder::Decimal);
    // The secret is the same in every row: the code shows it was read right.
    const QByteArray secret = QByteArray("Hello!") + QByteArray::fromHex("deadbeef");
    const quint64 counter = quint64(1700000000) / quint64(period);
    QCOMPARE(otp.codeAt(1700000000),
             Otp::encode(Otp::truncatedHmac(secret, counter, algorithm), Otp::Encoder::Decimal, digits));
}

void TestQVLOneTimeCode::refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    const QString link = QStringLiteral("otpauth://totp/X:y?secret=JBSWY3DPEHPK3PXP&");
    QTest::newRow("empty") << ""
                           << "otp.error.empty";
    QTest::newRow("blank") << " \t\n"
                           << "otp.error.empty";
    QTest::newRow("counter-based") << "otpauth://hotp/X:y?secret=JBSWY3DPEHPK3PXP&counter=1"
                                   << "otp.error.hotp";
    QTest::newRow("unknown type") << "otpauth://motp/X:y?secret=JBSWY3DPEHPK3PXP"
                                  << "otp.error.type";
    QTest::newRow("no type") << "otpauth://?secret=JBSWY3DPEHPK3PXP"
                             << "otp.error.type";
    QTest::newRow("web address") << "https://example.com/?secret=JBSWY3DPEHPK3PXP"
                                 << "otp.error.scheme";
    QTest::newRow("single slash") << "otpauth:/totp/X?secret=JBSWY3DPEHPK3PXP"
                                  << "otp.error.scheme";
    QTest::newRow("Google export") << "otpauth-migration://offline?data=CjEKCkhlbGxvId6tvu8"
                                   << "otp.error.migration";
    QTest::newRow("no secret") << "otpauth://totp/X:y?issuer=X"
                               << "otp.error.noSecret";
    QTest::newRow("empty secret") << "otpauth://totp/X:y?secret=&issuer=X"
                                  << "otp.error.noSecret";
    QTest::newRow("blank secret") << "otpauth://totp/X:y?secret=%20%20"
                                  << "otp.error.noSecret";
    QTest::newRow("digit 1 in secret") << "otpauth://totp/X:y?secret=JBSWY3DPEHPK3PX1"
                                       << "otp.error.secretCharacters";
    QTest::newRow("bare secret with 0") << "JBSWY3DPEHPK3PX0"
                                        << "otp.error.secretCharacters";
    QTest::newRow("bare secret, broken escape") << "JBSWY3DP%3"
                                                << "otp.error.secretCharacters";
    QTest::newRow("padding inside") << "JBSW==Y3DPEHPK3PXP"
                                    << "otp.error.secretCharacters";
    QTest::newRow("length") << "JBSWY3DPEHPK3PXPA"
                            << "otp.error.secretLength";
    QTest::newRow("only padding") << "otpauth://totp/X:y?secret=%3D%3D"
                                  << "otp.error.secretLength";
    QTest::newRow("MD5") << link + "algorithm=MD5"
                         << "otp.error.algorithm";
    QTest::newRow("empty algorithm") << link + "algorithm="
                                     << "otp.error.algorithm";
    QTest::newRow("5 digits") << link + "digits=5"
                              << "otp.error.digits";
    QTest::newRow("9 digits") << link + "digits=9"
                              << "otp.error.digits";
    QTest::newRow("digits not a number") << link + "digits=six"
                                         << "otp.error.digits";
    QTest::newRow("negative digits") << link + "digits=-6"
                                     << "otp.error.digits";
    QTest::newRow("fractional digits") << link + "digits=6.5"
                                       << "otp.error.digits";
    QTest::newRow("period 0") << link + "period=0"
                              << "otp.error.period";
    QTest::newRow("negative period") << link + "period=-30"
                                     << "otp.error.period";
    QTest::newRow("huge period") << link + "period=99999999999999999999"
                                 << "otp.error.period";
    QTest::newRow("empty period") << link + "period="
                                  << "otp.error.period";
    QTest::newRow("unknown encoder") << link + "encoder=yubico"
                                     << "otp.error.encoder";
    QTest::newRow("broken escape") << "otpauth://totp/X%2:y?secret=JBSWY3DPEHPK3PXP"
                                   << "otp.error.escape";
    QTest::newRow("escape cut short") << link + "issuer=%4"
                                      << "otp.error.escape";
    QTest::newRow("not UTF-8") << "otpauth://totp/X%FF:y?secret=JBSWY3DPEHPK3PXP"
                               << "otp.error.escape";
}

void TestQVLOneTimeCode::refused()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    const Otp otp = Otp::parse(text);
    QVERIFY(!otp.isValid());
    QCOMPARE(otp.error().key, error);
    QVERIFY(Otp::allErrors().contains(otp.error()));
    // Never a code.
    QVERIFY(otp.codeAt(1700000000).isEmpty());
    QVERIFY(otp.code().isEmpty());
}

void TestQVLOneTimeCode::clock()
{
    Otp otp = Otp::parse(QStringLiteral("otpauth://totp/RFC:6238?secret=%1&digits=8").arg(kSeed20));
    qint64 now = 59000;
    otp.setClock([&now] { return now; });
    QCOMPARE(otp.code(), QStringLiteral("94287082"));
    QCOMPARE(otp.secondsLeft(), 1);
    now = 59999;
    QCOMPARE(otp.secondsLeft(), 1);
    now = 60000;
    QCOMPARE(otp.secondsLeft(), 30);
    QCOMPARE(otp.code(), otp.codeAt(60));
    now = 1111111109000;
    QCOMPARE(otp.code(), QStringLiteral("07081804"));
    QCOMPARE(otp.secondsLeft(), 1); // 1111111109 = 30 * 37037036 + 29
    // Before 1970 there is no counter.
    now = -1;
    QVERIFY(otp.code().isEmpty());
    QCOMPARE(otp.secondsLeft(), 0);
    // The system clock again: some code, valid for 1 to 30 seconds.
    otp.setClock({});
    QCOMPARE(otp.code().size(), 8);
    QVERIFY(otp.secondsLeft() >= 1 && otp.secondsLeft() <= 30);
}

void TestQVLOneTimeCode::copies()
{
    Otp copy;
    QVERIFY(!copy.isValid());
    {
        const Otp original = Otp::parse(QStringLiteral("otpauth://totp/RFC:6238?secret=%1&digits=8").arg(kSeed20));
        copy = original;
        Otp another(original);
        QCOMPARE(another.codeAt(59), QStringLiteral("94287082"));
    }
    // The copy keeps its own reference to the secret after the others wiped theirs.
    QCOMPARE(copy.codeAt(59), QStringLiteral("94287082"));
    copy = Otp::parse(QStringLiteral("nonsense!"));
    QVERIFY(!copy.isValid());
    QVERIFY(copy.codeAt(59).isEmpty());
}

void TestQVLOneTimeCode::errorTexts()
{
    // Every error has its own key for the language files, and words.
    const QList<QVLLocalText> all = Otp::allErrors();
    QSet<QString> keys;
    for (const QVLLocalText& e : all) {
        QVERIFY(e.key.startsWith(QLatin1String("otp.error.")));
        QVERIFY(!e.text.isEmpty());
        keys.insert(e.key);
    }
    QCOMPARE(keys.size(), all.size());
    QVERIFY(all.contains(Otp().error()));
}

QUIVERLOCK_TEST_CORE_MAIN(TestQVLOneTimeCode)
#include "TestQVLOneTimeCode.moc"
