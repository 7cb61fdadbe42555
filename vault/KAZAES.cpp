#include "vault/KAZAES.h"

#include "vault/QVLEventPump.h"

#include <QtEndian>

namespace KAZLIB {

namespace {

constexpr quint32 kFirstRoundKey = 0x08F41235u;
constexpr quint32 kRoundKeyStep = 0xF1F03164u;
constexpr int kRounds = 20;
constexpr int kScheduleSteps = 3 * KAZAES::kRoundKeyCount; // 132

inline quint32 rotl(quint32 x, quint32 n)
{
    n &= 31u;
    return n ? (x << n) | (x >> (32u - n)) : x;
}

inline quint32 rotr(quint32 x, quint32 n)
{
    n &= 31u;
    return n ? (x >> n) | (x << (32u - n)) : x;
}

} // namespace

KAZAES::KAZAES(const QByteArray& key)
{
    uchar keyBytes[4] = { 0, 0, 0, 0 };
    for (int i = 0; i < 4 && i < key.size(); ++i) {
        keyBytes[i] = static_cast<uchar>(key.at(i));
    }
    quint32 l = qFromLittleEndian<quint32>(keyBytes);

    m_roundKeys[0] = kFirstRoundKey;
    for (int i = 1; i < kRoundKeyCount; ++i) {
        m_roundKeys[i] = m_roundKeys[i - 1] + kRoundKeyStep;
    }
    quint32 a = 0;
    quint32 b = 0;
    int i = 0;
    for (int step = 0; step < kScheduleSteps; ++step) {
        a = m_roundKeys[i] = rotl(m_roundKeys[i] + a + b, 3);
        b = l = rotl(l + a + b, a + b);
        i = (i + 1) % kRoundKeyCount;
    }
}

KAZAES::~KAZAES() = default;

void KAZAES::encryptBlock(const uchar* in, uchar* out) const
{
    const quint32* s = m_roundKeys;
    quint32 a = qFromLittleEndian<quint32>(in);
    quint32 b = qFromLittleEndian<quint32>(in + 4);
    quint32 c = qFromLittleEndian<quint32>(in + 8);
    quint32 d = qFromLittleEndian<quint32>(in + 12);
    b += s[0];
    d += s[1];
    for (int i = 1; i <= kRounds; ++i) {
        const quint32 t = rotl(b * (2 * b + 1), 5);
        const quint32 u = rotl(d * (2 * d + 1), 5);
        a = rotl(a ^ t, u) + s[2 * i];
        c = rotl(c ^ u, t) + s[2 * i + 1];
        const quint32 oldA = a;
        a = b;
        b = c;
        c = d;
        d = oldA;
    }
    a += s[2 * kRounds + 2];
    c += s[2 * kRounds + 3];
    qToLittleEndian(a, out);
    qToLittleEndian(b, out + 4);
    qToLittleEndian(c, out + 8);
    qToLittleEndian(d, out + 12);
}

void KAZAES::decryptBlock(const uchar* in, uchar* out) const
{
    const quint32* s = m_roundKeys;
    quint32 a = qFromLittleEndian<quint32>(in);
    quint32 b = qFromLittleEndian<quint32>(in + 4);
    quint32 c = qFromLittleEndian<quint32>(in + 8);
    quint32 d = qFromLittleEndian<quint32>(in + 12);
    c -= s[2 * kRounds + 3];
    a -= s[2 * kRounds + 2];
    for (int i = kRounds; i >= 1; --i) {
        const quint32 oldD = d;
        d = c;
        c = b;
        b = a;
        a = oldD;
        const quint32 u = rotl(d * (2 * d + 1), 5);
        const quint32 t = rotl(b * (2 * b + 1), 5);
        c = rotr(c - s[2 * i + 1], t) ^ u;
        a = rotr(a - s[2 * i], u) ^ t;
    }
    d -= s[1];
    b -= s[0];
    qToLittleEndian(a, out);
    qToLittleEndian(b, out + 4);
    qToLittleEndian(c, out + 8);
    qToLittleEndian(d, out + 12);
}

void KAZAES::reportProgress(qint64 done, qint64 total) const
{
    if (m_progress) {
        m_progress(0, 100, total > 0 ? static_cast<int>(done * 100 / total) : 100);
    }
}

QByteArray KAZAES::encryptBytes(const QByteArray& plain) const
{
    const qint64 n = plain.size();
    const qint64 blocks = (n + kBlockSize - 1) / kBlockSize;
    QByteArray out(static_cast<int>(kHeaderSize + blocks * kBlockSize), Qt::Uninitialized);
    uchar* dst = reinterpret_cast<uchar*>(out.data());
    qToLittleEndian<qint64>(n, dst);
    dst += kHeaderSize;

    const uchar* src = reinterpret_cast<const uchar*>(plain.constData());
    for (qint64 i = 0; i < blocks; ++i) {
        const qint64 offset = i * kBlockSize;
        if (offset + kBlockSize <= n) {
            encryptBlock(src + offset, dst + offset);
        } else {
            uchar last[kBlockSize] = {};
            memcpy(last, src + offset, static_cast<size_t>(n - offset));
            encryptBlock(last, dst + offset);
        }
        reportProgress(i + 1, blocks);
        QVLEventPump::tick();
    }
    return out;
}

QByteArray KAZAES::decryptBytes(const QByteArray& cipher) const
{
    if (cipher.size() < kHeaderSize) {
        return QByteArray();
    }
    const uchar* src = reinterpret_cast<const uchar*>(cipher.constData());
    // The length lives in the header's low 32 bits.
    const qint32 n = qFromLittleEndian<qint32>(src);
    if (n <= 0) {
        return QByteArray();
    }
    const qint64 blocks = (static_cast<qint64>(n) + kBlockSize - 1) / kBlockSize;
    if (kHeaderSize + blocks * kBlockSize > cipher.size()) {
        return QByteArray();
    }
    src += kHeaderSize;
    QByteArray out(static_cast<int>(blocks * kBlockSize), Qt::Uninitialized);
    uchar* dst = reinterpret_cast<uchar*>(out.data());
    for (qint64 i = 0; i < blocks; ++i) {
        decryptBlock(src + i * kBlockSize, dst + i * kBlockSize);
        reportProgress(i + 1, blocks);
        QVLEventPump::tick();
    }
    out.truncate(n);
    return out;
}

QString KAZAES::encryptString(const QString& text) const
{
    return QString::fromLatin1(encryptBytes(text.toUtf8()).toBase64());
}

QString KAZAES::decryptString(const QString& base64) const
{
    const QByteArray plain = decryptBytes(QByteArray::fromBase64(base64.toLocal8Bit()));
    const int zero = plain.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? plain : plain.left(zero));
}

} // namespace KAZLIB
