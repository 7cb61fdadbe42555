#include "appapi/AppOptions.h"
#include "appapi/PassToolsText.h"
#include "appapi/SecretClipboard.h"
#include "appapi/XPageOpera.h"
#include "passtools/QVLOneTimeCode.h"
#include "passtools/QVLPasswordStrength.h"
#include "util/TestHome.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

// The password tools as the pages call them through the script slots: the
// one-time code, the strength, the generator and its remembered choices, and
// the texts of all of them in both language files.
class TestPassToolsText : public QObject
{
    Q_OBJECT
private slots:
    void oneTimeCode_data();
    void oneTimeCode();
    void copyOneTimeCode();
    void strength();
    void generate_data();
    void generate();
    void generatorChoicesRemembered();
    void everyTextInBothLanguages_data();
    void everyTextInBothLanguages();

private:
    static QJsonObject json(const QString& text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }
};

void TestPassToolsText::oneTimeCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code"); // a pattern of the code, "" for an error
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("issuer");
    QTest::addColumn<int>("period");

    QTest::newRow("bare secret, spaced, lower case") << "jbsw y3dp ehpk 3pxp"
                                                     << "^\\d{6}$"
                                                     << ""
                                                     << "" << 30;
    QTest::newRow("link") << "otpauth://totp/ACME%20Co:alice@example.com?secret=JBSWY3DPEHPK3PXP&issuer=ACME%20Co"
                             "&digits=8&period=60&algorithm=SHA512"
                          << "^\\d{8}$"
                          << ""
                          << "ACME Co" << 60;
    QTest::newRow("steam") << "otpauth://totp/Steam:bob?secret=JBSWY3DPEHPK3PXP&encoder=steam"
                           << "^[23456789BCDFGHJKMNPQRTVWXY]{5}$"
                           << ""
                           << "Steam" << 30;
    QTest::newRow("empty") << ""
                           << ""
                           << "otp.error.empty"
                           << "" << 0;
    QTest::newRow("bad characters") << "JBSWY3DP!HPK"
                                    << ""
                                    << "otp.error.secretCharacters"
                                    << "" << 0;
    QTest::newRow("hotp") << "otpauth://hotp/x?secret=JBSWY3DPEHPK3PXP&counter=1"
                          << ""
                          << "otp.error.hotp"
                          << "" << 0;
    QTest::newRow("digits 9") << "otpauth://totp/x?secret=JBSWY3DPEHPK3PXP&digits=9"
                              << ""
                              << "otp.error.digits"
                              << "" << 0;
}

void TestPassToolsText::oneTimeCode()
{
    QFETCH(QString, text);
    QFETCH(QString, code);
    QFETCH(QString, error);
    QFETCH(QString, issuer);
    QFETCH(int, period);
    XPageOpera page;
    const QJsonObject r = json(page.getOneTimeCode(text));
    if (error.isEmpty()) {
        QVERIFY(r.value("ok").toBool());
        QVERIFY2(QRegularExpression(code).match(r.value("code").toString()).hasMatch(),
                 qPrintable(r.value("code").toString()));
        QCOMPARE(r.value("issuer").toString(), issuer);
        QCOMPARE(r.value("period").toInt(), period);
        const int left = r.value("secondsLeft").toInt();
        QVERIFY(left >= 1 && left <= period);
        // The same code as the generator computes for this moment (or the next, across a step).
        const QVLOneTimeCode otp = QVLOneTimeCode::parse(text);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QVERIFY(r.value("code").toString() == otp.codeAt(now) || r.value("code").toString() == otp.codeAt(now - 1));
    } else {
        QVERIFY(!r.value("ok").toBool());
        QVERIFY(!r.contains("code"));
        QCOMPARE(r.value("error").toObject().value("key").toString(), error);
        QVERIFY(!r.value("error").toObject().value("text").toString().isEmpty());
    }
}

void TestPassToolsText::copyOneTimeCode()
{
    XPageOpera page;
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QVERIFY(!page.CopyOneTimeCode(QStringLiteral("not base32!")));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    QVERIFY(page.CopyOneTimeCode(QStringLiteral("JBSWY3DPEHPK3PXP")));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{6}$")).match(QApplication::clipboard()->text()).hasMatch());
    // Watched like a password: the program's clear takes it off again.
    QVERIFY(SecretClipboard::instance().isWatching());
    QVERIFY(SecretClipboard::instance().clearIfStillThere());
    QVERIFY(QApplication::clipboard()->text().isEmpty());
}

void TestPassToolsText::strength()
{
    XPageOpera page;
    const QJsonObject weak = json(page.getPasswordStrength(QStringLiteral("password1"), QStringLiteral("[]")));
    QVERIFY(weak.value("score").toInt() <= 1);
    QVERIFY(weak.value("guesses").toDouble() < 1e4);
    QVERIFY(!weak.value("warning").toObject().value("key").toString().isEmpty());
    const QJsonObject strong
        = json(page.getPasswordStrength(QStringLiteral("correct-horse-battery-staple-91!"), QStringLiteral("[]")));
    QCOMPARE(strong.value("score").toInt(), 4);
    QVERIFY(strong.value("guessesLog10").toDouble() > 10);
    QVERIFY(strong.value("suggestions").toArray().isEmpty());
    // The record's own texts make a password built on them weak; a broken list counts as none.
    const QString own = QStringLiteral("Wintermute1987");
    QVERIFY(json(page.getPasswordStrength(own, QStringLiteral("[\"wintermute@example.com\"]"))).value("score").toInt()
            < json(page.getPasswordStrength(own, QStringLiteral("[1,"))).value("score").toInt());
}

void TestPassToolsText::generate_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("minBits");

    QTest::newRow("128 digits") << R"({"length":128,"upper":false,"lower":false,"special":false,"digit":true})"
                                << "^\\d{128}$" << 425.0;
    QTest::newRow("too long: 128") << R"({"length":500})"
                                   << "^.{128}$" << 700.0;
    QTest::newRow("too short: 4") << R"({"length":1,"special":false})"
                                  << "^[A-Za-z0-9]{4}$" << 20.0;
    QTest::newRow("no look-alikes") << R"({"length":100,"avoidLookAlike":true,"special":false})"
                                    << "^[^Il1O0]{100}$" << 500.0;
    QTest::newRow("passphrase") << R"({"mode":"passphrase","words":3,"separator":"_"})"
                                << "^[a-z-]+_[a-z-]+_[a-z-]+$" << 38.0;
    QTest::newRow("passphrase capitals, digit, 20 at most")
        << R"({"mode":"passphrase","words":99,"separator":" ","capitalize":true,"includeDigit":true})"
        << "^([A-Z][a-z-]*\\d? ){19}[A-Z][a-z-]*\\d?$" << 258.0;
}

void TestPassToolsText::generate()
{
    QFETCH(QString, options);
    QFETCH(QString, pattern);
    QFETCH(double, minBits);
    XPageOpera page;
    const QJsonObject r = json(page.generatePassword(options));
    QVERIFY(r.value("ok").toBool());
    const QString password = r.value("password").toString();
    QVERIFY2(QRegularExpression(pattern).match(password).hasMatch(), qPrintable(password));
    QVERIFY2(r.value("entropyBits").toDouble() >= minBits,
             qPrintable(QString::number(r.value("entropyBits").toDouble())));
    QVERIFY(json(page.generatePassword(options)).value("password").toString() != password);
    QVERIFY(!json(page.generatePassword(QStringLiteral("[1]"))).value("ok").toBool());
}

void TestPassToolsText::generatorChoicesRemembered()
{
    XPageOpera page;
    QCOMPARE(page.getGeneratorOptions(), QStringLiteral("{}"));
    page.setGeneratorOptions(QStringLiteral(
        R"({"mode":"passphrase","length":64,"upper":false,"avoidLookAlike":true,"separator":"~","password":"secret","words":"7"})"));
    const QJsonObject kept = json(page.getGeneratorOptions());
    QCOMPARE(kept,
             (QJsonObject { { "mode", "passphrase" },
                            { "length", 64 },
                            { "upper", false },
                            { "avoidLookAlike", true },
                            { "separator", "~" } }));
    page.setGeneratorOptions(QStringLiteral("not json"));
    QCOMPARE(json(page.getGeneratorOptions()), kept);
}

void TestPassToolsText::everyTextInBothLanguages_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("english");
    QList<QVLLocalText> all = QVLOneTimeCode::allErrors() + QVLPasswordStrength::allTexts();
    all << QVLLocalText { QStringLiteral("otp.error.clock"), QString() };
    for (const QVLLocalText& t : all) {
        QTest::newRow(qPrintable(t.key)) << t.key << t.text;
    }
}

void TestPassToolsText::everyTextInBothLanguages()
{
    QFETCH(QString, key);
    QFETCH(QString, english);
    for (const char* lng : { "en", "zh-CN" }) {
        QFile file(QStringLiteral(QUIVERLOCK_SOURCE_DIR "/lng/%1/language.lng").arg(QLatin1String(lng)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        const QString at = QJsonDocument(QJsonArray { key }).toJson(QJsonDocument::Compact).mid(1).chopped(1) + ":";
        const int i = text.indexOf(at);
        QVERIFY2(i >= 0, lng);
        if (!english.isEmpty() && QLatin1String(lng) == QLatin1String("en")) {
            const QString entry
                = QJsonDocument(QJsonArray { english }).toJson(QJsonDocument::Compact).mid(1).chopped(1);
            QVERIFY2(text.mid(i, at.size() + entry.size() + 20).contains(entry), qPrintable(entry));
        }
    }
}

QUIVERLOCK_TEST_MAIN(TestPassToolsText)
#include "TestPassToolsText.moc"
