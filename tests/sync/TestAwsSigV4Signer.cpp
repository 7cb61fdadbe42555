// The signer against the Signature Version 4 examples that AWS publishes for
// S3 ("Examples: Signature Calculations in AWS Signature Version 4", header
// authentication): credentials AKIAIOSFODNN7EXAMPLE, 20130524, us-east-1,
// bucket examplebucket.
#include "sync/AwsSigV4Signer.h"
#include "sync/Sha256Hasher.h"
#include "util/TestHome.h"

#include <QtTest>

namespace {

const QByteArray kAccessKey = "AKIAIOSFODNN7EXAMPLE";
const QByteArray kSecretKey = "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY";
const QByteArray kEmptyHash = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
const QByteArray kHost = "examplebucket.s3.amazonaws.com";
const QByteArray kAmzDate = "20130524T000000Z";

AwsSigV4Signer::Pairs pairs(const QByteArrayList& items)
{
    AwsSigV4Signer::Pairs result;
    for (const QByteArray& item : items) {
        const int sep = item.indexOf(':');
        result.append({ item.left(sep), item.mid(sep + 1) });
    }
    return result;
}

} // namespace

class TestAwsSigV4Signer : public QObject
{
    Q_OBJECT
private slots:
    void publishedExamples_data();
    void publishedExamples();
    void publishedIntermediateValues();
    void uriEncode_data();
    void uriEncode();
    void sha256KnownAnswers_data();
    void sha256KnownAnswers();
};

void TestAwsSigV4Signer::publishedExamples_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArrayList>("query"); // name:value
    QTest::addColumn<QByteArrayList>("headers"); // name:value
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("signedHeaders");
    QTest::addColumn<QByteArray>("signature");

    QTest::newRow("GET object with range")
        << QByteArray("GET") << QByteArray("/test.txt") << QByteArrayList()
        << QByteArrayList { "Host:" + kHost, "Range:bytes=0-9", "x-amz-content-sha256:" + kEmptyHash,
                            "x-amz-date:" + kAmzDate }
        << QByteArray() << QByteArray("host;range;x-amz-content-sha256;x-amz-date")
        << QByteArray("f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41");

    QTest::newRow("PUT object")
        << QByteArray("PUT") << QByteArray("/test$file.text") << QByteArrayList()
        << QByteArrayList { "Host:" + kHost, "Date:Fri, 24 May 2013 00:00:00 GMT", "x-amz-date:" + kAmzDate,
                            "x-amz-storage-class:REDUCED_REDUNDANCY",
                            "x-amz-content-sha256:44ce7dd67c959e0d3524ffac1771dfbba87d2b6b4b4e99e42034a8b803f8b072" }
        << QByteArray("Welcome to Amazon S3.")
        << QByteArray("date;host;x-amz-content-sha256;x-amz-date;x-amz-storage-class")
        << QByteArray("98ad721746da40c64f1a55b78f14c238d841ea1380cd77a1b5971af0ece108bd");

    QTest::newRow("GET bucket lifecycle")
        << QByteArray("GET") << QByteArray("/") << QByteArrayList { "lifecycle:" }
        << QByteArrayList { "Host:" + kHost, "x-amz-date:" + kAmzDate, "x-amz-content-sha256:" + kEmptyHash }
        << QByteArray() << QByteArray("host;x-amz-content-sha256;x-amz-date")
        << QByteArray("fea454ca298b7da1c68078a5d1bdbfbbe0d65c699e0f91ac7a200a0136783543");

    QTest::newRow("GET bucket, list objects")
        << QByteArray("GET") << QByteArray("/") << QByteArrayList { "prefix:J", "max-keys:2" }
        << QByteArrayList { "Host:" + kHost, "x-amz-date:" + kAmzDate, "x-amz-content-sha256:" + kEmptyHash }
        << QByteArray() << QByteArray("host;x-amz-content-sha256;x-amz-date")
        << QByteArray("34b48302e7b5fa45bde8084f4b7868a86f0a534bc59db6670ed5711ef69dc6f7");
}

void TestAwsSigV4Signer::publishedExamples()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QByteArrayList, query);
    QFETCH(QByteArrayList, headers);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, signedHeaders);
    QFETCH(QByteArray, signature);

    AwsSigV4Signer::Request request;
    request.method = method;
    request.path = path;
    request.query = pairs(query);
    request.headers = pairs(headers);
    request.payloadHash = AwsSigV4Signer::sha256Hex(body);
    const QDateTime time(QDate(2013, 5, 24), QTime(0, 0), Qt::UTC);

    const AwsSigV4Signer signer(kAccessKey, kSecretKey, "us-east-1");
    QCOMPARE(signer.signature(request, time), signature);
    QCOMPARE(signer.authorization(request, time),
             "AWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request,SignedHeaders="
                 + signedHeaders + ",Signature=" + signature);
}

void TestAwsSigV4Signer::publishedIntermediateValues()
{
    // The GET object example also publishes its canonical request and the
    // text to sign.
    AwsSigV4Signer::Request request;
    request.method = "GET";
    request.path = "/test.txt";
    request.headers = pairs(
        { "x-amz-date:" + kAmzDate, "Range: bytes=0-9 ", "host:" + kHost, "x-amz-content-sha256:" + kEmptyHash });
    request.payloadHash = kEmptyHash;
    const QDateTime time(QDate(2013, 5, 24), QTime(0, 0), Qt::UTC);
    const AwsSigV4Signer signer(kAccessKey, kSecretKey, "us-east-1");

    QCOMPARE(signer.canonicalRequest(request),
             QByteArray("GET\n/test.txt\n\nhost:examplebucket.s3.amazonaws.com\nrange:bytes=0-9\n"
                        "x-amz-content-sha256:e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\n"
                        "x-amz-date:20130524T000000Z\n\nhost;range;x-amz-content-sha256;x-amz-date\n"
                        "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    QCOMPARE(signer.stringToSign(request, time),
             QByteArray("AWS4-HMAC-SHA256\n20130524T000000Z\n20130524/us-east-1/s3/aws4_request\n"
                        "7344ae5b7ee6c3e7e6b0fe0640412a37625d1fbfff95c48bbb2dc43964946972"));
}

void TestAwsSigV4Signer::uriEncode_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("keepSlash");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("unreserved stay") << QByteArray("AZaz09-._~") << false << QByteArray("AZaz09-._~");
    QTest::newRow("slash kept in paths") << QByteArray("/a b/c") << true << QByteArray("/a%20b/c");
    QTest::newRow("slash encoded in query") << QByteArray("a/b") << false << QByteArray("a%2Fb");
    QTest::newRow("reserved and UTF-8, upper-case hex")
        << QByteArray("$+=&\xc3\xa9") << false << QByteArray("%24%2B%3D%26%C3%A9");
}

void TestAwsSigV4Signer::uriEncode()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, keepSlash);
    QFETCH(QByteArray, expected);
    QCOMPARE(AwsSigV4Signer::uriEncode(input, keepSlash), expected);
}

void TestAwsSigV4Signer::sha256KnownAnswers_data()
{
    // FIPS 180-2 appendix B examples, through the system library and through
    // the portable fallback.
    QTest::addColumn<bool>("systemLibrary");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("digest");

    for (const bool system : { true, false }) {
        const QByteArray tag = system ? "system: " : "fallback: ";
        QTest::newRow(tag + "empty") << system << QByteArray()
                                     << QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
        QTest::newRow(tag + "abc") << system << QByteArray("abc")
                                   << QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        QTest::newRow(tag + "two blocks")
            << system << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
            << QByteArray("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
        QTest::newRow(tag + "a million a")
            << system << QByteArray(1000000, 'a')
            << QByteArray("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    }
}

void TestAwsSigV4Signer::sha256KnownAnswers()
{
    QFETCH(bool, systemLibrary);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, digest);

    Sha256Hasher::setSystemLibraryAllowed(systemLibrary);
    if (systemLibrary && !Sha256Hasher::systemLibraryAvailable()) {
        Sha256Hasher::setSystemLibraryAllowed(true);
        QSKIP("no system libcrypto on this machine");
    }
    QCOMPARE(Sha256Hasher::hex(message), digest);

    // Streamed from a device in pieces, as request bodies are.
    QBuffer buffer(&message);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    Sha256Hasher streamed;
    QVERIFY(streamed.addData(&buffer));
    QCOMPARE(streamed.result().toHex(), digest);
    Sha256Hasher::setSystemLibraryAllowed(true);
}

QUIVERLOCK_TEST_CORE_MAIN(TestAwsSigV4Signer)
#include "TestAwsSigV4Signer.moc"
