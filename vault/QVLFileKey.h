#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

// The key of a protected vault file, made from the master password: Argon2id
// (libsodium's crypto_pwhash, ALG_ARGON2ID13) of the password's UTF-8 bytes
// with 64 MiB of memory and 10 passes, 32 bytes long, salted with the first
// 16 bytes of SHA-256 of "Quiverlock vault key v1\n" and the lower-cased
// e-mail address. These are the version 1 parameters; files made under them
// must always open, so they never change (a later version tries its own
// parameters first, then these).
//
// The 32 bytes live in memory locked against swapping where the system allows
// and are wiped when the object goes. A key is never copied by accident:
// clone() makes the one copy a short-lived operation needs.
class QVLFileKey
{
public:
    static constexpr int kSize = 32;
    static constexpr int kSaltSize = 16;
    static constexpr unsigned long long kOpsLimit = 10;
    static constexpr size_t kMemLimit = size_t(64) * 1024 * 1024;
    static const char kSaltContext[];
    static const char kCloudVerifierText[];

    // Reports how far a derivation has come, 0 to 100 (from the time the last
    // one took: the derivation itself cannot tell).
    using Progress = std::function<void(int percent)>;

    ~QVLFileKey();
    QVLFileKey(const QVLFileKey&) = delete;
    QVLFileKey& operator=(const QVLFileKey&) = delete;

    // The salt of an account: the first 16 bytes of SHA-256 of the context
    // text followed by the lower-cased e-mail address (UTF-8).
    static QByteArray salt(const QString& email);
    // The key of an e-mail address and master password, derived on the
    // calling thread. Null when the memory for the derivation cannot be had.
    static std::unique_ptr<QVLFileKey> derive(const QString& email, const QString& password);
    // The same on a worker thread while this thread's event loop keeps
    // running (windows keep painting), progress reported on this thread as it
    // goes. Without an event loop to run (no application object, or another
    // thread) it derives on the calling thread.
    static std::unique_ptr<QVLFileKey> deriveWaiting(const QString& email, const QString& password,
                                                     const Progress& progress = Progress());
    // How long the last derivation in this process took (an estimate before the first).
    static int lastDerivationMs();

    std::unique_ptr<QVLFileKey> clone() const;
    // Compares in constant time.
    bool sameAs(const QVLFileKey& other) const;
    const unsigned char* bytes() const { return m_bytes; }

    // The key in the form SQLCipher takes as a raw key (its own passphrase
    // derivation is then skipped): x'<64 hexadecimal digits>'. The text holds
    // the key: wipe it (QVLSecretMemory) once it has been used.
    QString sqlKey() const;
    // HMAC-SHA256 of kCloudVerifierText under the key, in 64 lower-case
    // hexadecimal digits: what the cloud copy's metadata may show of the key
    // (it lets a guess be checked no faster than a derivation).
    QString cloudVerifier() const;

private:
    QVLFileKey();

    unsigned char m_bytes[kSize];
};
