#include "passtools/QVLSecretMemory.h"
#include "util/TestHome.h"

#include <QCoreApplication>
#include <QtTest>

class TestQVLSecretMemory : public QObject
{
    Q_OBJECT

private slots:
    void wipesTheRange();
    void sharedBufferStaysWithTheOtherHolder();
};

void TestQVLSecretMemory::wipesTheRange()
{
    QByteArray block(64, 'x');
    QVLSecretMemory::wipe(block.data() + 4, 10);
    QCOMPARE(block, QByteArray(4, 'x') + QByteArray(10, '\0') + QByteArray(50, 'x'));

    QString text = QStringLiteral("master password");
    text.reserve(100);
    QVLSecretMemory::wipe(text);
    QVERIFY(text.isEmpty());
    QByteArray bytes("correct horse");
    QVLSecretMemory::wipe(bytes);
    QVERIFY(bytes.isEmpty());
}

void TestQVLSecretMemory::sharedBufferStaysWithTheOtherHolder()
{
    // Wiping one holder's reference must not write into data that another
    // holder still uses (nor into a literal's read-only data).
    QByteArray first("secret bytes");
    first.detach();
    QByteArray second = first;
    QVLSecretMemory::wipe(second);
    QVERIFY(second.isEmpty());
    QCOMPARE(first, QByteArray("secret bytes"));

    QString literal = QStringLiteral("secret text");
    QString copy = literal;
    QVLSecretMemory::wipe(literal);
    QVLSecretMemory::wipe(copy);
    QCOMPARE(QStringLiteral("secret text"), QString::fromLatin1("secret text"));
}

QUIVERLOCK_TEST_CORE_MAIN(TestQVLSecretMemory)
#include "TestQVLSecretMemory.moc"
