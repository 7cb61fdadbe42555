#pragma once

#include <QByteArray>

class QIODevice;

// SHA-256 of request bodies. Uses the system's libcrypto when it can be
// loaded (hardware-accelerated, several times faster than Qt's portable
// code on large bodies) and Qt's QCryptographicHash otherwise; both give the
// same digest.
class Sha256Hasher
{
public:
    Sha256Hasher();
    ~Sha256Hasher();
    Sha256Hasher(const Sha256Hasher&) = delete;
    Sha256Hasher& operator=(const Sha256Hasher&) = delete;

    void addData(const char* data, qint64 size);
    // Reads the device to its end; false on a read error.
    bool addData(QIODevice* device);
    // Raw 32-byte digest; the hasher is spent afterwards.
    QByteArray result();

    static QByteArray hex(const QByteArray& bytes);

    // Whether the system library is in use (tests and benchmarks report it).
    static bool systemLibraryAvailable();
    // Tests turn the system library off to prove the fallback.
    static void setSystemLibraryAllowed(bool allowed);

private:
    void* m_context = nullptr; // libcrypto EVP_MD_CTX, when used
    class QCryptographicHash* m_fallback = nullptr;
};
