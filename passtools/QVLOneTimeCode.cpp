#include "passtools/QVLOneTimeCode.h"

#include "passtools/QVLBase32.h"
#include "passtools/QVLSecretMemory.h"

#include <QDateTime>
#include <QHash>
#include <QMessageAuthenticationCode>
#include <QStringList>
#include <QtEndian>

namespace {

const char kSteamAlphabet[] = "23456789BCDFGHJKMNPQRTVWXY";

enum ErrorId {
    Empty,
    Scheme,
    Migration,
    Hotp,
    Type,
    Escape,
    NoSecret,
    SecretCharacters,
    SecretLength,
    AlgorithmUnsupported,
    Digits,
    Period,
    EncoderUnsupported,
    ErrorCount
};

const char* const kErrors[ErrorCount][2] = {
    { "otp.error.empty", "Paste an otpauth:// link or the secret key (Base32) of the one-time code." },
    { "otp.error.scheme", "This is neither an otpauth:// link nor a secret key (Base32)." },
    { "otp.error.migration",
      "Export links of Google Authenticator (otpauth-migration://) cannot be read; add each account with its own "
      "otpauth:// link or secret key." },
    { "otp.error.hotp",
      "Counter-based codes (otpauth://hotp) are not supported; only time-based codes (otpauth://totp) are." },
    { "otp.error.type",
      "The link names an unknown kind of code; only time-based codes (otpauth://totp) are supported." },
    { "otp.error.escape",
      "The link has a broken escape (a % not followed by two hexadecimal digits) or text that is not UTF-8." },
    { "otp.error.noSecret", "The link has no secret key (secret=...)." },
    { "otp.error.secretCharacters",
      "The secret key may only hold the letters A to Z and the digits 2 to 7 (Base32), with spaces between and = "
      "at the end." },
    { "otp.error.secretLength",
      "The secret key has a length that Base32 cannot have: a character is missing or extra." },
    { "otp.error.algorithm", "The algorithm must be SHA1, SHA256 or SHA512." },
    { "otp.error.digits", "The number of digits must be 6, 7 or 8." },
    { "otp.error.period", "The period must be a whole number of seconds, 1 or more." },
    { "otp.error.encoder", "The link asks for an unknown kind of code (encoder=...); only Steam's is supported." },
};

QVLLocalText errorText(ErrorId id)
{
    return QVLLocalText { QString::fromLatin1(kErrors[id][0]), QString::fromUtf8(kErrors[id][1]) };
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
    : m_error(errorText(Empty))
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

QVLOneTimeCode QVLOneTimeCode::failure(const QVLLocalText& error)
{
    QVLOneTimeCode code;
    code.m_error = error;
    return code;
}

struct QVLOneTimeCode::ParseTexts
{
    QString text;
    QString rest;
    QString query;
    QString path;
    QString secret;
    QStringList items;

    ~ParseTexts()
    {
        for (QString* t : { &text, &rest, &query, &path, &secret }) {
            QVLSecretMemory::wipe(*t);
        }
        for (QString& item : items) {
            QVLSecretMemory::wipe(item);
        }
    }
};

QVLOneTimeCode QVLOneTimeCode::parse(const QString& input)
{
    ParseTexts texts;
    texts.text = input.trimmed();
    if (texts.text.isEmpty()) {
        return QVLOneTimeCode();
    }
    QVLOneTimeCode result;
    // Base32 has no colon; every link has one.
    if (!texts.text.contains(QLatin1Char(':'))) {
        // A bare secret, perhaps copied out of a link with its escapes.
        if (!percentDecode(texts.text, &texts.secret)) {
            return failure(errorText(SecretCharacters));
        }
    } else {
        const QVLLocalText error = readLink(texts, result);
        if (!error.isEmpty()) {
            return failure(error);
        }
    }

    QVLBase32::Error error = QVLBase32::Error::None;
    result.m_secret = QVLBase32::decode(texts.secret, &error);
    if (error == QVLBase32::Error::Character) {
        return failure(errorText(SecretCharacters));
    }
    if (error == QVLBase32::Error::Length || result.m_secret.isEmpty()) {
        return failure(errorText(SecretLength));
    }
    result.m_error = QVLLocalText();
    return result;
}

QVLLocalText QVLOneTimeCode::readLink(ParseTexts& texts, QVLOneTimeCode& into)
{
    const QString otpauth = QStringLiteral("otpauth://");
    if (texts.text.startsWith(QLatin1String("otpauth-migration:"), Qt::CaseInsensitive)) {
        return errorText(Migration);
    }
    if (!texts.text.startsWith(otpauth, Qt::CaseInsensitive)) {
        return errorText(Scheme);
    }
    texts.rest = texts.text.mid(otpauth.size());
    const int fragmentAt = texts.rest.indexOf(QLatin1Char('#'));
    if (fragmentAt >= 0) {
        texts.rest.truncate(fragmentAt);
    }
    const int queryAt = texts.rest.indexOf(QLatin1Char('?'));
    texts.query = queryAt >= 0 ? texts.rest.mid(queryAt + 1) : QString();
    texts.path = queryAt >= 0 ? texts.rest.left(queryAt) : texts.rest;

    const int slash = texts.path.indexOf(QLatin1Char('/'));
    const QString type = (slash >= 0 ? texts.path.left(slash) : texts.path).toLower();
    if (type == QLatin1String("hotp")) {
        return errorText(Hotp);
    }
    if (type != QLatin1String("totp")) {
        return errorText(Type);
    }

    // The label: "Issuer:account", "account" or nothing; a space may follow
    // the colon.
    QString label;
    if (slash >= 0 && !percentDecode(texts.path.mid(slash + 1), &label)) {
        return errorText(Escape);
    }
    const int colon = label.indexOf(QLatin1Char(':'));
    const QString labelIssuer = colon >= 0 ? label.left(colon).trimmed() : QString();
    into.m_account = (colon >= 0 ? label.mid(colon + 1) : label).trimmed();

    // The parameters: the first of each name counts, unknown names are left
    // alone (image, counter ...).
    QHash<QString, QString> parameters;
    texts.items = texts.query.split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (const QString& item : qAsConst(texts.items)) {
        const int eq = item.indexOf(QLatin1Char('='));
        QString name;
        QString value;
        const bool ok = percentDecode(eq >= 0 ? item.left(eq) : item, &name)
            && percentDecode(eq >= 0 ? item.mid(eq + 1) : QString(), &value);
        if (!ok) {
            QVLSecretMemory::wipe(value);
            return errorText(Escape);
        }
        name = name.trimmed().toLower();
        if (name == QLatin1String("secret")) {
            if (texts.secret.isNull()) {
                texts.secret = value.isNull() ? QStringLiteral("") : value;
            }
        } else if (!parameters.contains(name)) {
            parameters.insert(name, value);
        }
        QVLSecretMemory::wipe(value);
    }
    if (texts.secret.trimmed().isEmpty()) {
        return errorText(NoSecret);
    }

    const QString issuer = parameters.value(QStringLiteral("issuer")).trimmed();
    into.m_issuer = issuer.isEmpty() ? labelIssuer : issuer;

    if (parameters.contains(QStringLiteral("algorithm"))) {
        const QString name = parameters.value(QStringLiteral("algorithm")).trimmed().toUpper().remove(QLatin1Char('-'));
        if (name == QLatin1String("SHA1")) {
            into.m_algorithm = Algorithm::Sha1;
        } else if (name == QLatin1String("SHA256")) {
            into.m_algorithm = Algorithm::Sha256;
        } else if (name == QLatin1String("SHA512")) {
            into.m_algorithm = Algorithm::Sha512;
        } else {
            return errorText(AlgorithmUnsupported);
        }
    }
    if (parameters.contains(QStringLiteral("digits"))
        && !parseCount(parameters.value(QStringLiteral("digits")), kMinDigits, kMaxDigits, &into.m_digits)) {
        return errorText(Digits);
    }
    if (parameters.contains(QStringLiteral("period"))
        && !parseCount(parameters.value(QStringLiteral("period")), 1, 999999999, &into.m_period)) {
        return errorText(Period);
    }
    const QString encoder = parameters.value(QStringLiteral("encoder")).trimmed().toLower();
    if (encoder == QLatin1String("steam")) {
        into.m_encoder = Encoder::Steam;
    } else if (!encoder.isEmpty()) {
        return errorText(EncoderUnsupported);
    }
    if (into.m_issuer.compare(QLatin1String("Steam"), Qt::CaseInsensitive) == 0) {
        into.m_encoder = Encoder::Steam;
    }
    return QVLLocalText();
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

QList<QVLLocalText> QVLOneTimeCode::allErrors()
{
    QList<QVLLocalText> all;
    for (int i = 0; i < ErrorCount; ++i) {
        all << errorText(ErrorId(i));
    }
    return all;
}

void QVLOneTimeCode::setClock(std::function<qint64()> msecsSinceEpoch)
{
    m_clock = std::move(msecsSinceEpoch);
}
