#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace KAZLIB {

// The program's 128-bit block cipher: RC6-32/20 with its own key schedule
// (one 32-bit key word, own magic constants). Strings are encrypted in
// electronic code book mode behind an 8-byte length header and travel as
// Base64 text.
class KAZAES
{
public:
    // Progress callback: kind (always 0), the total (100) and the percentage done.
    using ProgressCallback = void (*)(int kind, int total, int percent);

    static constexpr int kBlockSize = 16;
    static constexpr int kHeaderSize = 8;
    static constexpr int kRoundKeyCount = 44;

    // Only the first four key bytes count; a shorter key is padded with zero bytes.
    explicit KAZAES(const QByteArray& key);
    virtual ~KAZAES();

    QString encryptString(const QString& text) const;
    // An input that is not a complete cipher text (too short for its header,
    // or announcing a negative length) gives the empty text.
    QString decryptString(const QString& base64) const;

    QByteArray encryptBytes(const QByteArray& plain) const;
    QByteArray decryptBytes(const QByteArray& cipher) const;

    void encryptBlock(const uchar* in, uchar* out) const;
    void decryptBlock(const uchar* in, uchar* out) const;

    void setProgressCallback(ProgressCallback callback) { m_progress = callback; }
    quint32 roundKey(int index) const { return m_roundKeys[index]; }

private:
    void reportProgress(qint64 done, qint64 total) const;

    quint32 m_roundKeys[kRoundKeyCount];
    ProgressCallback m_progress = nullptr;
};

} // namespace KAZLIB
