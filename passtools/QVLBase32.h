#pragma once

#include <QByteArray>
#include <QString>

// Base32 (RFC 4648, the alphabet A-Z 2-7), as one-time code secrets are
// written. Decoding is lenient where people and programs differ and strict
// where a mistake would change the bytes: it takes lower case, white space
// anywhere and any amount of "=" padding at the end (also none), and refuses
// other characters, "=" before the end and lengths Base32 cannot have.
class QVLBase32
{
public:
    enum class Error { None, Character, Length };

    // The decoded bytes; empty with *error set when the text is not Base32.
    static QByteArray decode(const QString& text, Error* error = nullptr);
    // Upper case, padded with "=" to a multiple of eight characters.
    static QString encode(const QByteArray& bytes);
};
