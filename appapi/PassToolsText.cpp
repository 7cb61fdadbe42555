#include "appapi/PassToolsText.h"

#include "passtools/QVLOneTimeCode.h"
#include "passtools/QVLPassphraseGenerator.h"
#include "passtools/QVLPasswordGenerator.h"
#include "passtools/QVLPasswordStrength.h"
#include "passtools/QVLSecretMemory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject localText(const QVLLocalText& text)
{
    return QJsonObject { { QStringLiteral("key"), text.key }, { QStringLiteral("text"), text.text } };
}

bool flag(const QJsonObject& o, const char* name, bool otherwise)
{
    const QJsonValue v = o.value(QLatin1String(name));
    return v.isBool() ? v.toBool() : otherwise;
}

int number(const QJsonObject& o, const char* name, int otherwise)
{
    const QJsonValue v = o.value(QLatin1String(name));
    if (v.isDouble()) {
        return int(qBound(-1e6, v.toDouble(), 1e6));
    }
    bool ok = false;
    const int n = v.toString().toInt(&ok);
    return ok ? n : otherwise;
}

} // namespace

QString PassToolsText::oneTimeCode(const QString& text)
{
    const QVLOneTimeCode otp = QVLOneTimeCode::parse(text);
    if (!otp.isValid()) {
        return compact(
            QJsonObject { { QStringLiteral("ok"), false }, { QStringLiteral("error"), localText(otp.error()) } });
    }
    const QString code = otp.code();
    if (code.isEmpty()) {
        // A clock before 1970: no code rather than a wrong one.
        return compact(QJsonObject {
            { QStringLiteral("ok"), false },
            { QStringLiteral("error"),
              localText({ QStringLiteral("otp.error.clock"), QStringLiteral("The system clock is not set.") }) } });
    }
    return compact(QJsonObject { { QStringLiteral("ok"), true },
                                 { QStringLiteral("code"), code },
                                 { QStringLiteral("secondsLeft"), otp.secondsLeft() },
                                 { QStringLiteral("period"), otp.period() },
                                 { QStringLiteral("digits"), otp.digits() },
                                 { QStringLiteral("issuer"), otp.issuer() },
                                 { QStringLiteral("account"), otp.account() },
                                 { QStringLiteral("algorithm"), otp.algorithmName() },
                                 { QStringLiteral("steam"), otp.encoder() == QVLOneTimeCode::Encoder::Steam } });
}

QString PassToolsText::currentCode(const QString& text)
{
    const QVLOneTimeCode otp = QVLOneTimeCode::parse(text);
    return otp.isValid() ? otp.code() : QString();
}

QString PassToolsText::strength(const QString& password, const QString& userInputs)
{
    QStringList inputs;
    const QJsonArray array = QJsonDocument::fromJson(userInputs.toUtf8()).array();
    for (const QJsonValue& v : array) {
        if (v.isString() && !v.toString().isEmpty()) {
            inputs << v.toString();
        }
    }
    const QVLPasswordStrength s = QVLPasswordStrength::estimate(password, inputs);
    QJsonObject out { { QStringLiteral("score"), s.score() },
                      { QStringLiteral("guesses"), s.guesses() },
                      { QStringLiteral("guessesLog10"), s.guessesLog10() } };
    if (!s.warning().isEmpty()) {
        out.insert(QStringLiteral("warning"), localText(s.warning()));
    }
    QJsonArray suggestions;
    for (const QVLLocalText& t : s.suggestions()) {
        suggestions.append(localText(t));
    }
    out.insert(QStringLiteral("suggestions"), suggestions);
    return compact(out);
}

QString PassToolsText::generate(const QString& options)
{
    const QJsonDocument doc = QJsonDocument::fromJson(options.toUtf8());
    if (!doc.isObject()) {
        return compact(QJsonObject { { QStringLiteral("ok"), false } });
    }
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("mode")).toString() == QLatin1String("passphrase")) {
        QVLPassphraseGenerator::Options p;
        p.words = QVLPassphraseGenerator::boundedWords(number(o, "words", p.words));
        const QJsonValue separator = o.value(QStringLiteral("separator"));
        if (separator.isString()) {
            p.separator = separator.toString().left(kMaxSeparator);
        }
        p.capitalize = flag(o, "capitalize", p.capitalize);
        p.includeDigit = flag(o, "includeDigit", p.includeDigit);
        QString phrase = QVLPassphraseGenerator::generate(p);
        const QString out
            = compact(QJsonObject { { QStringLiteral("ok"), !phrase.isEmpty() },
                                    { QStringLiteral("mode"), QStringLiteral("passphrase") },
                                    { QStringLiteral("password"), phrase },
                                    { QStringLiteral("entropyBits"), QVLPassphraseGenerator::entropyBits(p) },
                                    { QStringLiteral("words"), p.words } });
        QVLSecretMemory::wipe(phrase);
        return out;
    }
    QVLPasswordGenerator::Options g;
    g.length = number(o, "length", g.length);
    g.upper = flag(o, "upper", g.upper);
    g.lower = flag(o, "lower", g.lower);
    g.special = flag(o, "special", g.special);
    g.digit = flag(o, "digit", g.digit);
    g.avoidLookAlike = flag(o, "avoidLookAlike", g.avoidLookAlike);
    g = QVLPasswordGenerator::normalised(g);
    QString password = QVLPasswordGenerator::generate(g);
    const QString out = compact(QJsonObject { { QStringLiteral("ok"), !password.isEmpty() },
                                              { QStringLiteral("mode"), QStringLiteral("password") },
                                              { QStringLiteral("password"), password },
                                              { QStringLiteral("entropyBits"), QVLPasswordGenerator::entropyBits(g) },
                                              { QStringLiteral("length"), g.length } });
    QVLSecretMemory::wipe(password);
    return out;
}
