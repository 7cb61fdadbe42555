#include "passtools/QVLSecureRandom.h"

#include <cstdlib>
#include <sodium.h>

void QVLSecureRandom::ensureInitialised()
{
    static const bool initialised = [] {
        // -1 means no random source could be opened: nothing secret can be
        // made then, and going on with anything weaker would be worse.
        if (sodium_init() < 0) {
            qFatal("libsodium could not be initialised");
        }
        return true;
    }();
    Q_UNUSED(initialised);
}

quint32 QVLSecureRandom::uniform(quint32 upperBound)
{
    if (upperBound < 2) {
        return 0;
    }
    ensureInitialised();
    return randombytes_uniform(upperBound);
}

void QVLSecureRandom::fill(void* data, size_t size)
{
    ensureInitialised();
    randombytes_buf(data, size);
}

QByteArray QVLSecureRandom::bytes(int size)
{
    QByteArray out(qMax(0, size), Qt::Uninitialized);
    fill(out.data(), size_t(out.size()));
    return out;
}
