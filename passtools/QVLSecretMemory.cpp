#include "passtools/QVLSecretMemory.h"

#include <sodium.h>

void QVLSecretMemory::wipe(void* data, size_t size)
{
    if (data && size > 0) {
        sodium_memzero(data, size);
    }
}

void QVLSecretMemory::wipe(QByteArray& bytes)
{
    // data() would detach a shared buffer and wipe only the new copy. The
    // reserved room past the end may hold an earlier, longer content.
    if (bytes.isDetached() && bytes.size() > 0) {
        wipe(bytes.data(), size_t(qMax(bytes.size(), bytes.capacity())));
    }
    bytes.clear();
}

void QVLSecretMemory::wipe(QString& text)
{
    if (text.isDetached() && text.size() > 0) {
        wipe(text.data(), size_t(qMax(text.size(), text.capacity())) * sizeof(QChar));
    }
    text.clear();
}
