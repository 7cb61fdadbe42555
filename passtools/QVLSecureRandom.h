#pragma once

#include <QByteArray>
#include <QtGlobal>

// The operating system's secure random source, through libsodium. Every
// secret the program makes (passwords, passphrases, keys) draws from here;
// nothing secret comes from a clock-seeded generator.
class QVLSecureRandom
{
public:
    // A number from 0 to upperBound - 1, every value equally likely (no
    // modulo bias). An upperBound below 2 gives 0.
    static quint32 uniform(quint32 upperBound);
    // Fills size bytes at data with random bytes.
    static void fill(void* data, size_t size);
    // size random bytes.
    static QByteArray bytes(int size);

private:
    // libsodium wants sodium_init() before its first use; it may run any
    // number of times from any thread.
    static void ensureInitialised();
};
