#include "support/HandOver.h"
#include "support/SingleInstance.h"
#include "util/TestHome.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QtTest>

class TestHandOver : public QObject
{
    Q_OBJECT
private slots:
    void encodeDecode_data();
    void encodeDecode();
    void serverDeliversSplitArguments();
    void serverIgnoresBadMessages_data();
    void serverIgnoresBadMessages();
    void sendWithoutServerFails();
    void lockIsExclusive();
};

void TestHandOver::encodeDecode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("plain") << "/usr/bin/quiverlock@/quit"
                           << "/usr/bin/quiverlock@/quit";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("cut to 1023 bytes") << QString(2000, QLatin1Char('a')) << QString(1023, QLatin1Char('a'));
}

void TestHandOver::encodeDecode()
{
    QFETCH(QString, text);
    QFETCH(QString, decoded);
    const QByteArray message = HandOver::encode(text);
    QCOMPARE(message.size(), HandOver::kHeaderBytes + decoded.size());
    QString out;
    QVERIFY(HandOver::decode(message, &out));
    QCOMPARE(out, decoded);
    QVERIFY(!HandOver::decode(message.left(message.size() - 1) + (decoded.isEmpty() ? "x" : ""), nullptr));
}

void TestHandOver::serverDeliversSplitArguments()
{
    HandOverServer server;
    QVERIFY(server.listen(QStringLiteral("quiverlock-test-handover")));
    QSignalSpy spy(&server, &HandOverServer::commandLineReceived);
    QVERIFY(HandOver::SendCommandLine(QStringLiteral("quiverlock-test-handover"), QStringLiteral("prog@@/Quit@")));
    QTRY_COMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().toStringList(), QStringList({ "prog", "", "/Quit", "" }));
}

void TestHandOver::serverIgnoresBadMessages_data()
{
    QTest::addColumn<QByteArray>("message");
    QByteArray wrongTag = HandOver::encode(QStringLiteral("x@quit"));
    wrongTag[3] = 0x55;
    QByteArray wrongLength = HandOver::encode(QStringLiteral("x@quit"));
    wrongLength[7] = 0x7f;
    QByteArray tooLong = HandOver::encode(QString());
    tooLong[6] = 0x04; // 1024 bytes announced
    tooLong += QByteArray(1024, 'q');
    QTest::newRow("wrong tag") << wrongTag;
    QTest::newRow("length larger than the text") << wrongLength;
    QTest::newRow("more than 1023 bytes") << tooLong;
    QTest::newRow("trailing bytes") << HandOver::encode(QStringLiteral("quit")) + "junk";
}

void TestHandOver::serverIgnoresBadMessages()
{
    QFETCH(QByteArray, message);
    HandOverServer server;
    QVERIFY(server.listen(QStringLiteral("quiverlock-test-bad")));
    QSignalSpy spy(&server, &HandOverServer::commandLineReceived);
    QLocalSocket socket;
    socket.connectToServer(HandOver::serverPath(QStringLiteral("quiverlock-test-bad")));
    QVERIFY(socket.waitForConnected(1000));
    socket.write(message);
    socket.flush();
    socket.disconnectFromServer();
    // A good message after the bad one still arrives alone.
    QVERIFY(HandOver::SendCommandLine(QStringLiteral("quiverlock-test-bad"), QStringLiteral("good")));
    QTRY_COMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().toStringList(), QStringList({ "good" }));
}

void TestHandOver::sendWithoutServerFails()
{
    QVERIFY(!HandOver::SendCommandLine(QStringLiteral("quiverlock-test-nobody"), QStringLiteral("x")));
}

void TestHandOver::lockIsExclusive()
{
    SingleInstance first(QStringLiteral("quiverlock-test-lock"));
    SingleInstance second(QStringLiteral("quiverlock-test-lock"));
    QVERIFY(first.tryAcquire());
    QVERIFY(!second.tryAcquire());
    first.release();
    QVERIFY(second.tryAcquire());
}

QUIVERLOCK_TEST_CORE_MAIN(TestHandOver)
#include "TestHandOver.moc"
