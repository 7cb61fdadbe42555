#include "vault/QVLFileKey.h"

#include "passtools/QVLSecretMemory.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <sodium.h>

const char QVLFileKey::kSaltContext[] = "Quiverlock vault key v1\n";
const char QVLFileKey::kCloudVerifierText[] = "Quiverlock cloud verifier";

namespace {

// Before the first derivation of a run: about what the parameters take on
// the project's machines.
constexpr int kFirstEstimateMs = 300;
constexpr int kProgressIntervalMs = 40;
// Progress stops short of the end until the derivation has really ended.
constexpr int kProgressBeforeEnd = 95;

std::atomic<int> g_lastDerivationMs { kFirstEstimateMs };

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Fills out with the key; false when the derivation could not run (memory).
bool deriveInto(unsigned char* out, const QByteArray& password, const QByteArray& salt)
{
    QElapsedTimer timer;
    timer.start();
    const bool ok
        = crypto_pwhash(out, QVLFileKey::kSize, password.constData(), static_cast<unsigned long long>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.constData()), QVLFileKey::kOpsLimit,
                        QVLFileKey::kMemLimit, crypto_pwhash_ALG_ARGON2ID13)
        == 0;
    if (ok) {
        g_lastDerivationMs = int(qMax<qint64>(1, timer.elapsed()));
    }
    return ok;
}

bool canWaitHere()
{
    return QCoreApplication::instance() && QAbstractEventDispatcher::instance(QThread::currentThread());
}

} // namespace

QVLFileKey::QVLFileKey()
{
    sodiumReady();
    sodium_memzero(m_bytes, kSize);
    // Locked where the system allows; a refusal (a low memlock limit) leaves
    // the key in ordinary memory, still wiped at the end.
    sodium_mlock(m_bytes, kSize);
}

QVLFileKey::~QVLFileKey()
{
    sodium_memzero(m_bytes, kSize);
    sodium_munlock(m_bytes, kSize);
}

QByteArray QVLFileKey::salt(const QString& email)
{
    sodiumReady();
    const QByteArray input = QByteArray(kSaltContext) + email.toLower().toUtf8();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(input.constData()),
                       static_cast<unsigned long long>(input.size()));
    return QByteArray(reinterpret_cast<const char*>(digest), kSaltSize);
}

std::unique_ptr<QVLFileKey> QVLFileKey::derive(const QString& email, const QString& password)
{
    std::unique_ptr<QVLFileKey> key(new QVLFileKey);
    QByteArray secret = password.toUtf8();
    const bool ok = deriveInto(key->m_bytes, secret, salt(email));
    QVLSecretMemory::wipe(secret);
    if (!ok) {
        return nullptr;
    }
    return key;
}

std::unique_ptr<QVLFileKey> QVLFileKey::deriveWaiting(const QString& email, const QString& password,
                                                      const Progress& progress)
{
    if (!canWaitHere()) {
        std::unique_ptr<QVLFileKey> key = derive(email, password);
        if (progress) {
            progress(100);
        }
        return key;
    }
    std::unique_ptr<QVLFileKey> key(new QVLFileKey);
    QByteArray secret = password.toUtf8();
    const QByteArray saltBytes = salt(email);
    bool ok = false;
    unsigned char* out = key->m_bytes;
    QThread* worker = QThread::create([out, &secret, &saltBytes, &ok] { ok = deriveInto(out, secret, saltBytes); });

    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    QTimer ticker;
    QElapsedTimer elapsed;
    const int expected = qMax(1, lastDerivationMs());
    if (progress) {
        progress(0);
        QObject::connect(&ticker, &QTimer::timeout, &loop,
                         [&] { progress(qMin(kProgressBeforeEnd, int(elapsed.elapsed() * 100 / expected))); });
        ticker.start(kProgressIntervalMs);
    }
    elapsed.start();
    worker->start();
    // Windows keep painting; input waits until the key is there, so that
    // nothing the user does can start another derivation or change the vault
    // meanwhile. The loop may not see the end when it came before the loop ran.
    if (!worker->isFinished()) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    worker->wait();
    ticker.stop();
    delete worker;
    QVLSecretMemory::wipe(secret);
    if (progress) {
        progress(100);
    }
    if (!ok) {
        return nullptr;
    }
    return key;
}

int QVLFileKey::lastDerivationMs()
{
    return g_lastDerivationMs;
}

std::unique_ptr<QVLFileKey> QVLFileKey::clone() const
{
    std::unique_ptr<QVLFileKey> copy(new QVLFileKey);
    memcpy(copy->m_bytes, m_bytes, kSize);
    return copy;
}

bool QVLFileKey::sameAs(const QVLFileKey& other) const
{
    return sodium_memcmp(m_bytes, other.m_bytes, kSize) == 0;
}

QString QVLFileKey::sqlKey() const
{
    static const char kHex[] = "0123456789abcdef";
    // Sized once, so that no reallocation leaves a copy behind.
    QString text(2 + 2 * kSize + 1, Qt::Uninitialized);
    QChar* out = text.data();
    *out++ = QLatin1Char('x');
    *out++ = QLatin1Char('\'');
    for (int i = 0; i < kSize; ++i) {
        *out++ = QLatin1Char(kHex[m_bytes[i] >> 4]);
        *out++ = QLatin1Char(kHex[m_bytes[i] & 0x0f]);
    }
    *out = QLatin1Char('\'');
    return text;
}

QString QVLFileKey::cloudVerifier() const
{
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, m_bytes, kSize);
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(kCloudVerifierText),
                                  sizeof(kCloudVerifierText) - 1);
    crypto_auth_hmacsha256_final(&state, mac);
    sodium_memzero(&state, sizeof(state));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(mac), sizeof(mac)).toHex());
}
