#pragma once

#include "passtools/QVLLocalText.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

// A time-based one-time code (RFC 6238 over the HOTP of RFC 4226): read
// from an otpauth://totp/ link or a bare Base32 secret, and computed for any
// time. A text that cannot be read gives an invalid object with a clear
// error, never a code: a wrong code is worse than none. The secret is wiped
// from memory when the last copy of the object goes.
class QVLOneTimeCode
{
public:
    enum class Algorithm { Sha1, Sha256, Sha512 };
    // Decimal digits, or Steam's five characters from its own alphabet.
    enum class Encoder { Decimal, Steam };

    static constexpr int kMinDigits = 6;
    static constexpr int kMaxDigits = 8;
    static constexpr int kSteamLength = 5;
    static constexpr int kDefaultDigits = 6;
    static constexpr int kDefaultPeriod = 30;

    // An invalid object with the "empty" error.
    QVLOneTimeCode();
    ~QVLOneTimeCode();
    QVLOneTimeCode(const QVLOneTimeCode& other);
    QVLOneTimeCode& operator=(const QVLOneTimeCode& other);

    // Reads "otpauth://totp/Issuer:account?secret=...&issuer=...&algorithm=
    // ...&digits=...&period=...&encoder=steam" (percent escapes decoded,
    // unknown parameters ignored) or a bare Base32 secret, which gets the
    // defaults: SHA-1, 6 digits, 30 seconds. An issuer called Steam also
    // asks for Steam's codes.
    static QVLOneTimeCode parse(const QString& text);

    bool isValid() const { return m_error.isEmpty(); }
    // Why the text could not be read; empty when it could.
    QVLLocalText error() const { return m_error; }

    QString issuer() const { return m_issuer; }
    QString account() const { return m_account; }
    Algorithm algorithm() const { return m_algorithm; }
    // "SHA1", "SHA256" or "SHA512", as links write them.
    QString algorithmName() const;
    Encoder encoder() const { return m_encoder; }
    // The code's length: 6 to 8, or 5 for Steam.
    int digits() const;
    // Seconds each code is valid.
    int period() const { return m_period; }

    // The code for a time in seconds since 1970-01-01 UTC; empty when the
    // object is invalid or the time is before 1970.
    QString codeAt(qint64 secsSinceEpoch) const;
    // The code now and how many seconds (1 to the period) it stays valid,
    // by the clock.
    QString code() const;
    int secondsLeft() const;
    // Replaces the clock (milliseconds since 1970-01-01 UTC); an empty
    // function restores the system clock.
    void setClock(std::function<qint64()> msecsSinceEpoch);

    // RFC 4226: the HMAC of the big-endian counter under the key, dynamically
    // truncated to 31 bits.
    static quint32 truncatedHmac(const QByteArray& key, quint64 counter, Algorithm algorithm);
    // The truncated value as `digits` decimal digits, or as Steam's code.
    static QString encode(quint32 truncated, Encoder encoder, int digits);

    // Every error text, for the language files.
    static QList<QVLLocalText> allErrors();

private:
    // The copies of the input that parsing makes; wiped when it ends.
    struct ParseTexts;
    // Reads an otpauth:// link into `into` (all but the secret, which it
    // leaves in texts.secret); the error, or an empty text.
    static QVLLocalText readLink(ParseTexts& texts, QVLOneTimeCode& into);
    static QVLOneTimeCode failure(const QVLLocalText& error);
    qint64 nowSecs() const;

    QByteArray m_secret;
    QString m_issuer;
    QString m_account;
    Algorithm m_algorithm = Algorithm::Sha1;
    Encoder m_encoder = Encoder::Decimal;
    int m_digits = kDefaultDigits;
    int m_period = kDefaultPeriod;
    QVLLocalText m_error;
    std::function<qint64()> m_clock;
};
