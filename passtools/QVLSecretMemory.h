#pragma once

#include <QByteArray>
#include <QString>

// Wipes secrets from memory that the program owns. Qt's containers share
// their data implicitly: a buffer is overwritten only while this is its sole
// holder, otherwise only this reference is dropped and the last holder wipes
// it in turn. Either way the container is empty afterwards.
class QVLSecretMemory
{
public:
    static void wipe(void* data, size_t size);
    static void wipe(QByteArray& bytes);
    static void wipe(QString& text);
};
