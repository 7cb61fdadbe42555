#include "passtools/QVLBase32.h"

#include "passtools/QVLSecretMemory.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

int valueOf(QChar c)
{
    const ushort u = c.unicode();
    if (u >= 'A' && u <= 'Z') {
        return u - 'A';
    }
    if (u >= 'a' && u <= 'z') {
        return u - 'a';
    }
    if (u >= '2' && u <= '7') {
        return u - '2' + 26;
    }
    return -1;
}

QByteArray fail(QVLBase32::Error reason, QVLBase32::Error* error, QByteArray& partial)
{
    QVLSecretMemory::wipe(partial);
    if (error) {
        *error = reason;
    }
    return QByteArray();
}

} // namespace

QByteArray QVLBase32::decode(const QString& text, Error* error)
{
    if (error) {
        *error = Error::None;
    }
    QByteArray out;
    out.reserve(text.size() * 5 / 8 + 1);
    quint32 buffer = 0;
    int bits = 0;
    int symbols = 0;
    bool padding = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            continue;
        }
        if (c == QLatin1Char('=')) {
            padding = true;
            continue;
        }
        const int value = valueOf(c);
        if (value < 0 || padding) {
            buffer = 0;
            return fail(Error::Character, error, out);
        }
        buffer = (buffer << 5) | quint32(value);
        bits += 5;
        ++symbols;
        if (bits >= 8) {
            bits -= 8;
            out.append(char((buffer >> bits) & 0xFF));
        }
    }
    buffer = 0;
    // Eight symbols carry five bytes; a last group of 1, 3 or 6 symbols
    // cannot come from whole bytes.
    const int rest = symbols % 8;
    if (rest == 1 || rest == 3 || rest == 6) {
        return fail(Error::Length, error, out);
    }
    return out;
}

QString QVLBase32::encode(const QByteArray& bytes)
{
    QString out;
    out.reserve((bytes.size() + 4) / 5 * 8);
    quint32 buffer = 0;
    int bits = 0;
    for (const char b : bytes) {
        buffer = (buffer << 8) | quint8(b);
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            out += QLatin1Char(kAlphabet[(buffer >> bits) & 0x1F]);
        }
    }
    if (bits > 0) {
        out += QLatin1Char(kAlphabet[(buffer << (5 - bits)) & 0x1F]);
    }
    while (out.size() % 8 != 0) {
        out += QLatin1Char('=');
    }
    return out;
}
