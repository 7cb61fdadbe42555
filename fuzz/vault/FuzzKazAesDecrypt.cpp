// Decryption of arbitrary input: never reads past it, and encryption round-trips.
#include "vault/KAZAES.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    // The first byte says how many key bytes follow (0 to 7, so short keys are covered).
    const size_t keyLength = qMin<size_t>(data[0] % 8, size - 1);
    const QByteArray key(reinterpret_cast<const char*>(data + 1), static_cast<int>(keyLength));
    const QByteArray rest(reinterpret_cast<const char*>(data + 1 + keyLength), static_cast<int>(size - 1 - keyLength));
    const KAZLIB::KAZAES aes(key);

    aes.decryptBytes(rest);
    aes.decryptString(QString::fromLatin1(rest));
    aes.decryptString(QString::fromLatin1(rest.toBase64()));

    const QByteArray plain = aes.decryptBytes(aes.encryptBytes(rest));
    if (plain != rest) {
        abort();
    }
    const QString text = QString::fromUtf8(rest);
    if (!text.contains(QChar(0)) && aes.decryptString(aes.encryptString(text)) != text) {
        abort();
    }
    return 0;
}
