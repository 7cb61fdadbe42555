#include "passtools/QVLOneTimeCode.h"

#include "passtools/QVLBase32.h"
#include "passtools/QVLSecretMemory.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QtEndian>

namespace {

const char kSteamAlphabet[] = "23456789BCDFGHJKMNPQRTVWXY";

QString english(const char* text)
{
    return QString::fromUtf8(text);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Decodes %XX escapes ("+" stays as it is) and reads the bytes as UTF-8.
// False for a broken escape or bytes that are not UTF-8. The byte copies are
// wiped: the text may be the secret.
bool percentDecode(const QString& in, QString* out)
{
    QByteArray raw = in.toUtf8();
    QByteArray bytes;
    bytes.reserve(raw.size());
    bool ok = true;
    for (int i = 0; i < raw.size() && ok; ++i) {
        if (raw.at(i) != '%') {
            bytes.append(raw.at(i));
            continue;
        }
        const int high = i + 1 < raw.size() ? hexValue(raw.at(i + 1)) : -1;
        const int low = i + 2 < raw.size() ? hexValue(raw.at(i + 2)) : -1;
        if (high < 0 || low < 0) {
            ok = false;
            break;
        }
        bytes.append(char(high * 16 + low));
        i += 2;
    }
    if (ok) {
        *out = QString::fromUtf8(bytes);
        // Invalid sequences came out as replacement characters.
        QByteArray again = out->toUtf8();
        ok = again == bytes;
        QVLSecretMemory::wipe(again);
        if (!ok) {
            QVLSecretMemory::wipe(*out);
        }
    }
    QVLSecretMemory::wipe(raw);
    QVLSecretMemory::wipe(bytes);
    return ok;
}

// A whole number written only with ASCII digits (and no sign), in range.
bool parseCount(const QString& text, int min, int max, int* value)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 9) {
        return false;
    }
    for (const QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    const int n = t.toInt();
    if (n < min || n > max) {
        return false;
    }
    *value = n;
    return true;
}

QCryptographicHash::Algorithm hashOf(QVLOneTimeCode::Algorithm algorithm)
{
    switch (algorithm) {
    case QVLOneTimeCode::Algorithm::Sha256:
        return QCryptographicHash::Sha256;
    case QVLOneTimeCode::Algorithm::Sha512:
        return QCryptographicHash::Sha512;
    case QVLOneTimeCode::Algorithm::Sha1:
        break;
    }
    return QCryptographicHash::Sha1;
}

} // namespace

QVLOneTimeCode::QVLOneTimeCode()
    : m_error { QStringLiteral("otp.error.empty"),
                english("Paste an otpauth:// link or the secret key (Base32) of the one-time code.") }
{
}

QVLOneTimeCode::~QVLOneTimeCode()
{
    QVLSecretMemory::wipe(m_secret);
}

QVLOneTimeCode::QVLOneTimeCode(const QVLOneTimeCode& other) = default;
QVLOneTimeCode& QVLOneTimeCode::operator=(const QVLOneTimeCode& other)
{
    if (this != &other) {
        QVLSecretMemory::wipe(m_secret);
        m_secret = other.m_secret;
        m_issuer = other.m_issuer;
        m_account = other.m_account;
        m_algorithm = other.m_algorithm;
        m_encoder = other.m_encoder;
        m_digits = other.m_digits;
        m_period = other.m_period;
        m_error = other.m_error;
        m_clock = other.m_clock;
    }
    return *this;
}

QVLOneTimeCode QVLOneTimeCode::failure(const QString& key, const QString& text)
{
    QVLOneTimeCode code;
    code.m_error = QVLLocalText { key, text };
    return code;
}

QVLOneTimeCode QVLOneTimeCode::parse(const QString& input)
{
    const QString text = input.trimmed();
    if (text.isEmpty()) {
        return QVLOneTimeCode();
    }

    QString secretText;
    QVLOneTimeCode result;
    const bool isLink = text.contains(QLatin1Char(':'));
    if (!isLink) {
        // A bare secret, perhaps copied out of a link with its escapes.
        if (!percentDecode(text, &secretText)) {
            return failure(QStringLiteral("otp.error.secretCharacters"),
                           english("The secret key may only hold the letters A to Z and the digits 2 to 7 (Base32), "
                                   "with spaces between and = at the end."));
        }
    } else {
        const QString otpauth = QStringLiteral("otpauth://");
        if (text.startsWith(QStringLiteral("otpauth-migration:"), Qt::CaseInsensitive)) {
            return failure(QStringLiteral("otp.error.migration"),
                           english("Export links of Google Authenticator (otpauth-migration://) cannot be read; add "
                                   "each account with its own otpauth:// link or secret key."));
        }
        if (!text.startsWith(otpauth, Qt::CaseInsensitive)) {
            return failure(QStringLiteral("otp.error.scheme"),
                           english("This is neither an otpauth:// link nor a secret key (Base32)."));
        }
        QString rest = text.mid(otpauth.size());
        rest.truncate(rest.indexOf(QLatin1Char('#')) >= 0 ? rest.indexOf(QLatin1Char('#')) : rest.size());
        const int queryAt = rest.indexOf(QLatin1Char('?'));
        const QString query = queryAt >= 0 ? rest.mid(queryAt + 1) : QString();
        const QString path = queryAt >= 0 ? rest.left(queryAt) : rest;
        const int slash = path.indexOf(QLatin1Char('/'));
        const QString type = (slash >= 0 ? path.left(slash) : path).toLower();
        if (type == QLatin1String("hotp")) {
            return failure(QStringLiteral("otp.error.hotp"),
                           english("Counter-based codes (otpauth://hotp) are not supported; only time-based codes "
                                   "(otpauth://totp) are."));
        }
        if (type != QLatin1String("totp")) {
            return failure(QStringLiteral("otp.error.type"),
                           english("The link names an unknown kind of code; only time-based codes (otpauth://totp) are "
                                   "supported."));
        }
        const QVLOneTimeCode brokenEscape = failure(
            QStringLiteral("otp.error.escape"),
            english("The link has a broken escape (a % not followed by two hexadecimal digits) or text that is "
                    "not UTF-8."));

        // The label: "Issuer:account", "account" or nothing; a space may
        // follow the colon.
        QString label;
        if (slash >= 0 && !percentDecode(path.mid(slash + 1), &label)) {
            return brokenEscape;
        }
        const int colon = label.indexOf(QLatin1Char(':'));
        QString labelIssuer;
        if (colon >= 0) {
            labelIssuer = label.left(colon).trimmed();
            result.m_account = label.mid(colon + 1).trimmed();
        } else {
            result.m_account = label.trimmed();
        }

        // The parameters: the first of each name counts.
        bool haveSecret = false;
        QString issuer;
        QString algorithm;
        QString digits;
        QString period;
        QString encoder;
        bool haveIssuer = false, haveAlgorithm = false, haveDigits = false, havePeriod = false, haveEncoder = false;
        for (const QString& item : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            const int eq = item.indexOf(QLatin1Char('='));
            QString name;
            QString value;
            if (!percentDecode(eq >= 0 ? item.left(eq) : item, &name)
                || !percentDecode(eq >= 0 ? item.mid(eq + 1) : QString(), &value)) {
                QVLSecretMemory::wipe(secretText);
                return brokenEscape;
            }
            name = name.trimmed().toLower();
            const auto take = [&value](bool& have, QString& into) {
                if (!have) {
                    have = true;
                    into = value;
                }
            };
            if (name == QLatin1String("secret")) {
                if (!haveSecret) {
                    haveSecret = true;
                    secretText = value;
                }
            } else if (name == QLatin1String("issuer")) {
                take(haveIssuer, issuer);
            } else if (name == QLatin1String("algorithm")) {
                take(haveAlgorithm, algorithm);
            } else if (name == QLatin1String("digits")) {
                take(haveDigits, digits);
            } else if (name == QLatin1String("period")) {
                take(havePeriod, period);
            } else if (name == QLatin1String("encoder")) {
                take(haveEncoder, encoder);
            }
            QVLSecretMemory::wipe(value);
        }
        if (!haveSecret || secretText.trimmed().isEmpty()) {
            QVLSecretMemory::wipe(secretText);
            return failure(QStringLiteral("otp.error.noSecret"), english("The link has no secret key (secret=...)."));
        }
        result.m_issuer = haveIssuer && !issuer.trimmed().isEmpty() ? issuer.trimmed() : labelIssuer;

        const QString algorithmName = algorithm.trimmed().toUpper().remove(QLatin1Char('-'));
        if (!haveAlgorithm || algorithmName == QLatin1String("SHA1")) {
            result.m_algorithm = Algorithm::Sha1;
        } else if (algorithmName == QLatin1String("SHA256")) {
            result.m_algorithm = Algorithm::Sha256;
        } else if (algorithmName == QLatin1String("SHA512")) {
            result.m_algorithm = Algorithm::Sha512;
        } else {
            QVLSecretMemory::wipe(secretText);
            return failure(QStringLiteral("otp.error.algorithm"),
                           english("The algorithm must be SHA1, SHA256 or SHA512."));
        }
        if (haveDigits && !parseCount(digits, kMinDigits, kMaxDigits, &result.m_digits)) {
            QVLSecretMemory::wipe(secretText);
            return failure(QStringLiteral("otp.error.digits"), english("The number of digits must be 6, 7 or 8."));
        }
        if (havePeriod && !parseCount(period, 1, 999999999, &result.m_period)) {
            QVLSecretMemory::wipe(secretText);
            return failure(QStringLiteral("otp.error.period"),
                           english("The period must be a whole number of seconds, 1 or more."));
        }
        const QString encoderName = encoder.trimmed().toLower();
        if (encoderName == QLatin1String("steam")) {
            result.m_encoder = Encoder::Steam;
        } else if (!encoderName.isEmpty()) {
            QVLSecretMemory::wipe(secretText);
            return failure(
                QStringLiteral("otp.error.encoder"),
                english("The link asks for an unknown kind of code (encoder=...); only Steam's is supported."));
        }
        if (result.m_issuer.compare(QLatin1String("Steam"), Qt::CaseInsensitive) == 0) {
            result.m_encoder = Encoder::Steam;
        }
    }

    QVLBase32::Error error = QVLBase32::Error::None;
    result.m_secret = QVLBase32::decode(secretText, &error);
    QVLSecretMemory::wipe(secretText);
    if (error == QVLBase32::Error::Character) {
        return failure(QStringLiteral("otp.error.secretCharacters"),
                       english("The secret key may only hold the letters A to Z and the digits 2 to 7 (Base32), with "
                               "spaces between and = at the end."));
    }
    if (error == QVLBase32::Error::Length || result.m_secret.isEmpty()) {
        return failure(
            QStringLiteral("otp.error.secretLength"),
            english("The secret key has a length that Base32 cannot have: a character is missing or extra."));
    }
    result.m_error = QVLLocalText();
    return result;
}

QString QVLOneTimeCode::algorithmName() const
{
    switch (m_algorithm) {
    case Algorithm::Sha256:
        return QStringLiteral("SHA256");
    case Algorithm::Sha512:
        return QStringLiteral("SHA512");
    case Algorithm::Sha1:
        break;
    }
    return QStringLiteral("SHA1");
}

int QVLOneTimeCode::digits() const
{
    return m_encoder == Encoder::Steam ? kSteamLength : m_digits;
}

quint32 QVLOneTimeCode::truncatedHmac(const QByteArray& key, quint64 counter, Algorithm algorithm)
{
    char message[8];
    qToBigEndian(counter, message);
    QByteArray mac
        = QMessageAuthenticationCode::hash(QByteArray::fromRawData(message, sizeof message), key, hashOf(algorithm));
    const int offset = quint8(mac.at(mac.size() - 1)) & 0x0F;
    const quint32 value = (quint32(quint8(mac.at(offset)) & 0x7F) << 24) | (quint32(quint8(mac.at(offset + 1))) << 16)
        | (quint32(quint8(mac.at(offset + 2))) << 8) | quint32(quint8(mac.at(offset + 3)));
    QVLSecretMemory::wipe(mac);
    return value;
}

QString QVLOneTimeCode::encode(quint32 truncated, Encoder encoder, int digits)
{
    if (encoder == Encoder::Steam) {
        QString out;
        for (int i = 0; i < kSteamLength; ++i) {
            out += QLatin1Char(kSteamAlphabet[truncated % 26]);
            truncated /= 26;
        }
        return out;
    }
    quint32 modulus = 1;
    for (int i = 0; i < digits; ++i) {
        modulus *= 10;
    }
    return QStringLiteral("%1").arg(truncated % modulus, digits, 10, QLatin1Char('0'));
}

QString QVLOneTimeCode::codeAt(qint64 secsSinceEpoch) const
{
    if (!isValid() || secsSinceEpoch < 0) {
        return QString();
    }
    const quint64 counter = quint64(secsSinceEpoch) / quint64(m_period);
    return encode(truncatedHmac(m_secret, counter, m_algorithm), m_encoder, m_digits);
}

qint64 QVLOneTimeCode::nowSecs() const
{
    const qint64 msecs = m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
    // Rounds towards minus infinity, also before 1970.
    return msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
}

QString QVLOneTimeCode::code() const
{
    return codeAt(nowSecs());
}

int QVLOneTimeCode::secondsLeft() const
{
    const qint64 secs = nowSecs();
    if (!isValid() || secs < 0) {
        return 0;
    }
    return m_period - int(secs % m_period);
}

void QVLOneTimeCode::setClock(std::function<qint64()> msecsSinceEpoch)
{
    m_clock = std::move(msecsSinceEpoch);
}
