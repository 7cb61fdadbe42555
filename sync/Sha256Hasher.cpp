#include "sync/Sha256Hasher.h"

#include <QCryptographicHash>
#include <QIODevice>
#include <QLibrary>

namespace {

using MdCtxNew = void* (*)();
using MdCtxFree = void (*)(void*);
using Sha256Md = const void* (*)();
using DigestInit = int (*)(void*, const void*, void*);
using DigestUpdate = int (*)(void*, const void*, size_t);
using DigestFinal = int (*)(void*, unsigned char*, unsigned int*);

struct LibCrypto
{
    MdCtxNew ctxNew = nullptr;
    MdCtxFree ctxFree = nullptr;
    Sha256Md sha256 = nullptr;
    DigestInit init = nullptr;
    DigestUpdate update = nullptr;
    DigestFinal final = nullptr;

    bool loaded() const { return ctxNew && ctxFree && sha256 && init && update && final; }
};

const LibCrypto& libCrypto()
{
    static const LibCrypto lib = [] {
        LibCrypto l;
        for (const char* version : { "3", "1.1" }) {
            QLibrary library(QStringLiteral("crypto"), QString::fromLatin1(version));
            if (!library.load()) {
                continue;
            }
            l.ctxNew = reinterpret_cast<MdCtxNew>(library.resolve("EVP_MD_CTX_new"));
            l.ctxFree = reinterpret_cast<MdCtxFree>(library.resolve("EVP_MD_CTX_free"));
            l.sha256 = reinterpret_cast<Sha256Md>(library.resolve("EVP_sha256"));
            l.init = reinterpret_cast<DigestInit>(library.resolve("EVP_DigestInit_ex"));
            l.update = reinterpret_cast<DigestUpdate>(library.resolve("EVP_DigestUpdate"));
            l.final = reinterpret_cast<DigestFinal>(library.resolve("EVP_DigestFinal_ex"));
            if (l.loaded()) {
                break; // the library stays loaded for the life of the process
            }
            l = LibCrypto();
        }
        return l;
    }();
    return lib;
}

bool g_systemLibraryAllowed = true;
constexpr qint64 kChunkBytes = 1024 * 1024;

} // namespace

Sha256Hasher::Sha256Hasher()
{
    if (systemLibraryAvailable()) {
        const LibCrypto& lib = libCrypto();
        m_context = lib.ctxNew();
        if (m_context && lib.init(m_context, lib.sha256(), nullptr) != 1) {
            lib.ctxFree(m_context);
            m_context = nullptr;
        }
    }
    if (!m_context) {
        m_fallback = new QCryptographicHash(QCryptographicHash::Sha256);
    }
}

Sha256Hasher::~Sha256Hasher()
{
    if (m_context) {
        libCrypto().ctxFree(m_context);
    }
    delete m_fallback;
}

bool Sha256Hasher::systemLibraryAvailable()
{
    return g_systemLibraryAllowed && libCrypto().loaded();
}

void Sha256Hasher::setSystemLibraryAllowed(bool allowed)
{
    g_systemLibraryAllowed = allowed;
}

void Sha256Hasher::addData(const char* data, qint64 size)
{
    if (m_context) {
        libCrypto().update(m_context, data, size_t(size));
    } else {
        m_fallback->addData(data, int(size));
    }
}

bool Sha256Hasher::addData(QIODevice* device)
{
    QByteArray buffer(int(kChunkBytes), Qt::Uninitialized);
    while (true) {
        const qint64 n = device->read(buffer.data(), kChunkBytes);
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return device->atEnd();
        }
        addData(buffer.constData(), n);
    }
}

QByteArray Sha256Hasher::result()
{
    if (m_context) {
        QByteArray digest(32, Qt::Uninitialized);
        unsigned int length = 0;
        if (libCrypto().final(m_context, reinterpret_cast<unsigned char*>(digest.data()), &length) != 1
            || length != 32) {
            return QByteArray();
        }
        return digest;
    }
    return m_fallback->result();
}

QByteArray Sha256Hasher::hex(const QByteArray& bytes)
{
    Sha256Hasher hasher;
    hasher.addData(bytes.constData(), bytes.size());
    return hasher.result().toHex();
}
