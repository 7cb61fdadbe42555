// The object-storage client against the real local S3 server (s3rver, started
// by scripts/test) and against the folder store, through the same cases; and
// against a loopback endpoint that gives the answers a real store never does.
#include "RawHttpServer.h"
#include "sync/AwsSigV4Signer.h"
#include "sync/CloudDriveBase.h"
#include "sync/FolderObjectStore.h"
#include "sync/KAZOSS.h"
#include "sync/MetaData.h"
#include "util/TestFiles.h"
#include "util/TestHome.h"
#include "util/TestS3.h"

#include "support/AppSettings.h"
#include "support/SettingsKeys.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <sys/stat.h>
#include <sys/types.h>

namespace {

QString uniqueName(const QString& prefix = QStringLiteral("obj"))
{
    return prefix + QUuid::createUuid().toString(QUuid::Id128);
}

QByteArray patternBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        bytes[i] = char((i * 131 + i / 7) & 0xFF);
    }
    return bytes;
}

// The metadata an upload of the sync engine carries.
const QList<QPair<QString, QString>> kEngineMeta = {
    { "x-oss-meta-lastmodified", "1700000000" }, { "x-oss-meta-lastcount", "5" },
    { "x-oss-meta-lastlanguage", "zh-cn" },      { "x-oss-meta-lastmd5", "0123456789abcdef0123456789abcdef" },
    { "x-oss-meta-mobile", "ABCDEF0123" },       { "x-oss-meta-mobile-bc", "" },
    { "x-oss-meta-qvlenpver", "1.000000" },
};

} // namespace

class TestKAZOSS : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void roundTrip_data();
    void roundTrip();
    void missingObject_data();
    void missingObject();
    void replaceDropsOldMetadata_data();
    void replaceDropsOldMetadata();
    void refusedRequests_data();
    void refusedRequests();

    void s3CreatesMissingBucket();
    void s3UnreachableEndpointFailsWithoutWaiting();
    void s3ForeignHostSelection();
    void s3MissingSecretIsNotConfigured();

    void wireFormat();
    void badAnswers_data();
    void badAnswers();
    void silentServerTimesOut();
    void tricklingServerIsCutOff();
    void cancelEndsRequest();
    void folderNonRegularFilesRefused_data();
    void folderNonRegularFilesRefused();
    void folderFilesAreUserOnly();
    void folderBadMetadata_data();
    void folderBadMetadata();

private:
    QTemporaryDir m_work;
    QString m_folder;
};

void TestKAZOSS::init()
{
    TestS3::reset();
    m_folder = m_work.path() + QLatin1Char('/') + uniqueName(QStringLiteral("store")) + QLatin1Char('/');
}

static void storeRows()
{
    QTest::addColumn<QString>("store");
    QTest::newRow("s3") << QStringLiteral("s3");
    QTest::newRow("folder") << QStringLiteral("folder");
}

void TestKAZOSS::roundTrip_data()
{
    storeRows();
}

void TestKAZOSS::roundTrip()
{
    QFETCH(QString, store);
    QUIVERLOCK_USE_STORE(store, m_folder);

    const QByteArray content = patternBytes(700 * 1024 + 13);
    const QString source = m_work.filePath(uniqueName(QStringLiteral("src")));
    QVERIFY(writeFile(source, content));
    const QString name = uniqueName();

    KAZOSS client(QStringLiteral("en-US"));
    QSignalSpy progress(&client, &CloudDriveBase::operationProgress);
    client.ClearUserMetaData();
    for (const auto& kv : kEngineMeta) {
        client.set_User_MetaData_KeyValue(kv.first, kv.second);
    }
    client.PutFileObjectToSvr(name, source);
    QCOMPARE(client.getOperResult(), 0);

    // Upload progress counts the real bytes, rising to the whole file.
    QVERIFY(!progress.isEmpty());
    qint64 last = -1;
    for (const auto& args : progress) {
        QCOMPARE(args.at(0).toInt(), int(CloudDriveBase::kProgressUpload));
        QCOMPARE(args.at(2).toLongLong(), qint64(content.size()));
        QVERIFY(args.at(1).toLongLong() >= last);
        last = args.at(1).toLongLong();
    }
    QCOMPARE(last, qint64(content.size()));

    MetaData head;
    client.GetObjectMetaInfoFromSvr(name, head);
    QCOMPARE(client.getOperResult(), 0);
    for (const auto& kv : kEngineMeta) {
        QCOMPARE(head.get_User_MetaData_KeyValue(kv.first, QStringLiteral("absent")), kv.second);
    }
    // Keys are looked up whatever their case; absent ones give the default.
    QCOMPARE(head.get_User_MetaData_KeyValue(QStringLiteral("X-OSS-META-LASTCOUNT"), QString()), QStringLiteral("5"));
    QCOMPARE(head.get_User_MetaData_KeyValue(QStringLiteral("x-oss-meta-none"), QStringLiteral("0.0")),
             QStringLiteral("0.0"));

    progress.clear();
    const QString target = m_work.filePath(uniqueName(QStringLiteral("dst")));
    MetaData got;
    client.GetFileObjectFromSvr(name, target, got);
    QCOMPARE(client.getOperResult(), 0);
    QCOMPARE(fileBytes(target), content);
    QCOMPARE(got.get_User_MetaData_KeyValue(QStringLiteral("x-oss-meta-lastmd5"), QString()),
             QStringLiteral("0123456789abcdef0123456789abcdef"));
    QVERIFY(!progress.isEmpty());
    last = -1;
    for (const auto& args : progress) {
        QCOMPARE(args.at(0).toInt(), int(CloudDriveBase::kProgressDownload));
        QVERIFY(args.at(1).toLongLong() >= last);
        last = args.at(1).toLongLong();
    }
    QCOMPARE(last, qint64(content.size()));
    QCOMPARE(progress.last().at(2).toLongLong(), qint64(content.size()));
}

void TestKAZOSS::missingObject_data()
{
    storeRows();
}

void TestKAZOSS::missingObject()
{
    QFETCH(QString, store);
    QUIVERLOCK_USE_STORE(store, m_folder);

    KAZOSS client(QStringLiteral("en-US"));
    MetaData meta;
    meta.setValue(QStringLiteral("x-oss-meta-stale"), QStringLiteral("1"));
    client.GetObjectMetaInfoFromSvr(uniqueName(), meta);
    QCOMPARE(client.getOperResult(), 404);
    QVERIFY(meta.isEmpty());

    // A failed download leaves an existing local file as it was.
    const QString target = m_work.filePath(uniqueName(QStringLiteral("keep")));
    QVERIFY(writeFile(target, "local copy"));
    client.GetFileObjectFromSvr(uniqueName(), target, meta);
    QCOMPARE(client.getOperResult(), 404);
    QCOMPARE(fileBytes(target), QByteArray("local copy"));
}

void TestKAZOSS::replaceDropsOldMetadata_data()
{
    storeRows();
}

void TestKAZOSS::replaceDropsOldMetadata()
{
    QFETCH(QString, store);
    QUIVERLOCK_USE_STORE(store, m_folder);

    const QString name = uniqueName();
    const QString first = m_work.filePath(uniqueName(QStringLiteral("a")));
    const QString second = m_work.filePath(uniqueName(QStringLiteral("b")));
    QVERIFY(writeFile(first, "first"));
    QVERIFY(writeFile(second, QByteArray()));

    KAZOSS client(QStringLiteral("en-US"));
    client.set_User_MetaData_KeyValue(QStringLiteral("x-oss-meta-lastcount"), QStringLiteral("1"));
    client.set_User_MetaData_KeyValue(QStringLiteral("x-oss-meta-mobile"), QStringLiteral("old"));
    client.PutFileObjectToSvr(name, first);
    QCOMPARE(client.getOperResult(), 0);

    client.ClearUserMetaData();
    client.set_User_MetaData_KeyValue(QStringLiteral("X-OSS-META-LASTCOUNT"), QStringLiteral("2"));
    client.PutFileObjectToSvr(name, second);
    QCOMPARE(client.getOperResult(), 0);

    const QString target = m_work.filePath(uniqueName(QStringLiteral("t")));
    MetaData meta;
    client.GetFileObjectFromSvr(name, target, meta);
    QCOMPARE(client.getOperResult(), 0);
    QCOMPARE(fileBytes(target), QByteArray());
    QVERIFY(QFileInfo::exists(target));
    QCOMPARE(meta.get_User_MetaData_KeyValue(QStringLiteral("x-oss-meta-lastcount"), QString()), QStringLiteral("2"));
    QCOMPARE(meta.get_User_MetaData_KeyValue(QStringLiteral("x-oss-meta-mobile"), QStringLiteral("gone")),
             QStringLiteral("gone"));
}

void TestKAZOSS::refusedRequests_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("metaKey");
    QTest::addColumn<QString>("metaValue");
    QTest::addColumn<bool>("sourceExists");
    QTest::addColumn<int>("expected");

    for (const QString& store : { QStringLiteral("s3"), QStringLiteral("folder") }) {
        const QByteArray s = store.toLatin1() + ": ";
        QTest::newRow(s + "path in object name") << store << QStringLiteral("../escape") << QString() << QString()
                                                 << true << int(CloudDriveBase::kOperBadRequest);
        QTest::newRow(s + "empty object name")
            << store << QString() << QString() << QString() << true << int(CloudDriveBase::kOperBadRequest);
        QTest::newRow(s + "line break in a metadata value")
            << store << uniqueName() << QStringLiteral("x-oss-meta-lastcount") << QStringLiteral("1\r\nx-evil: 1")
            << true << int(CloudDriveBase::kOperBadRequest);
        QTest::newRow(s + "metadata key without the prefix")
            << store << uniqueName() << QStringLiteral("content-type") << QStringLiteral("text/html") << true
            << int(CloudDriveBase::kOperBadRequest);
        QTest::newRow(s + "missing local file")
            << store << uniqueName() << QString() << QString() << false << int(CloudDriveBase::kOperLocalFileError);
    }
    QTest::newRow("folder: name of a metadata file")
        << QStringLiteral("folder") << QStringLiteral("abc.meta") << QString() << QString() << true
        << int(CloudDriveBase::kOperBadRequest);
}

void TestKAZOSS::refusedRequests()
{
    QFETCH(QString, store);
    QFETCH(QString, name);
    QFETCH(QString, metaKey);
    QFETCH(QString, metaValue);
    QFETCH(bool, sourceExists);
    QFETCH(int, expected);
    QUIVERLOCK_USE_STORE(store, m_folder);

    const QString source = m_work.filePath(uniqueName(QStringLiteral("src")));
    if (sourceExists) {
        QVERIFY(writeFile(source, "data"));
    }
    KAZOSS client(QStringLiteral("en-US"));
    if (!metaKey.isEmpty()) {
        client.set_User_MetaData_KeyValue(metaKey, metaValue);
    }
    client.PutFileObjectToSvr(name, source);
    QCOMPARE(client.getOperResult(), expected);

    // Nothing was stored under the name.
    if (!name.isEmpty() && !name.contains(QLatin1Char('/'))) {
        MetaData meta;
        client.GetObjectMetaInfoFromSvr(name, meta);
        QVERIFY(client.getOperResult() != 0);
    }
    QVERIFY(!QFileInfo::exists(m_work.path() + QStringLiteral("/escape")));
}

void TestKAZOSS::s3CreatesMissingBucket()
{
    QUIVERLOCK_USE_STORE(QStringLiteral("s3"));
    const QString bucket = QStringLiteral("qv-") + QUuid::createUuid().toString(QUuid::Id128).left(20);
    AppSettings::setValue(SettingsKeys::kCloudBucket, bucket);

    const QString source = m_work.filePath(uniqueName(QStringLiteral("src")));
    QVERIFY(writeFile(source, "in a new bucket"));
    KAZOSS client(QStringLiteral("en-US"));
    const QString name = uniqueName();
    MetaData meta;
    client.GetObjectMetaInfoFromSvr(name, meta);
    QCOMPARE(client.getOperResult(), 404);

    client.PutFileObjectToSvr(name, source);
    QCOMPARE(client.getOperResult(), 0);
    const QString target = m_work.filePath(uniqueName(QStringLiteral("dst")));
    client.GetFileObjectFromSvr(name, target, meta);
    QCOMPARE(client.getOperResult(), 0);
    QCOMPARE(fileBytes(target), QByteArray("in a new bucket"));
}

void TestKAZOSS::s3UnreachableEndpointFailsWithoutWaiting()
{
    AppSettings::setValue(SettingsKeys::kCloudEndpoint, TestS3::unreachableEndpoint());

    KAZOSS client(QStringLiteral("en-US"));
    client.setTimeoutMs(10 * 60 * 1000); // a refused connection must not wait for this
    MetaData meta;
    client.GetObjectMetaInfoFromSvr(uniqueName(), meta);
    QCOMPARE(client.getOperResult(), int(CloudDriveBase::kOperNetworkError));

    const QString source = m_work.filePath(uniqueName(QStringLiteral("src")));
    QVERIFY(writeFile(source, "x"));
    client.PutFileObjectToSvr(uniqueName(), source);
    QCOMPARE(client.getOperResult(), int(CloudDriveBase::kOperNetworkError));
}

void TestKAZOSS::s3ForeignHostSelection()
{
    QUIVERLOCK_USE_STORE(QStringLiteral("s3"));
    const QString good = AppSettings::value(SettingsKeys::kCloudEndpoint).toString();
    AppSettings::setValue(SettingsKeys::kCloudEndpoint, TestS3::unreachableEndpoint());
    AppSettings::setValue(SettingsKeys::kCloudForeignEndpoint, good);

    KAZOSS client(QStringLiteral("zh-CN"));
    MetaData meta;
    client.GetObjectMetaInfoFromSvr(uniqueName(), meta);
    QCOMPARE(client.getOperResult(), int(CloudDriveBase::kOperNetworkError));
    client.setHostIsForeign(true);
    client.GetObjectMetaInfoFromSvr(uniqueName(), meta);
    QCOMPARE(client.getOperResult(), 404);

    // The flag picks the second endpoint only when one is set.
    AppSettings::setValue(SettingsKeys::kCloudEndpoint, good);
    AppSettings::open()->remove(SettingsKeys::kCloudForeignEndpoint);
    client.GetObjectMetaInfoFromSvr(uniqueName(), meta);
    QCOMPARE(client.getOperResult(), 404);
}

void TestKAZOSS::s3MissingSecretIsNotConfigured()
{
    // An access key without a secret (no variable, no keychain service on a
    // headless machine) sends nothing.
    RawHttpServer server;
    QVERIFY(server.listen());
    server.setResponse("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    AppSettings::setValue(SettingsKeys::kCloudEndpoint, server.endpoint());
    AppSettings::setValue(SettingsKeys::kCloudAccessKeyId, QStringLiteral("SOMEKEY"));
    KAZOSS client(QStringLiteral("en-US"));
    MetaData meta;
    client.GetObjectMetaInfoFromSvr(uniqueName(), meta);
    QCOMPARE(client.getOperResult(), int(CloudDriveBase::kOperNotConfigured));
    QVERIFY(server.requests().isEmpty());

    AppSettings::setValue(SettingsKeys::kCloudEndpoint, QStringLiteral("ftp://127.0.0.1/"));
    qputenv("QUIVERLOCK_CLOUD_SECRET", "x");
    client.GetObjectMetaInfoFromSvr(uniqueName(), meta);
    QCOMPARE(client.getOperResult(), int(CloudDriveBase::kOperNotConfigured));
}

void TestKAZOSS::wireFormat()
{
    RawHttpServer server;
    QVERIFY(server.listen());
    server.setResponse("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    AppSettings::setValue(SettingsKeys::kCloudEndpoint, server.endpoint());
    AppSettings::setValue(SettingsKeys::kCloudBucket, QStringLiteral("wire-bucket"));
    AppSettings::setValue(SettingsKeys::kCloudRegion, QStringLiteral("eu-west-1"));
    AppSettings::setValue(SettingsKeys::kCloudAccessKeyId, QStringLiteral("AKIDWIRE"));
    const QByteArray secret = "wire-secret-never-sent";
    qputenv("QUIVERLOCK_CLOUD_SECRET", secret);

    const QByteArray content = patternBytes(4096);
    const QString source = m_work.filePath(uniqueName(QStringLiteral("src")));
    QVERIFY(writeFile(source, content));
    KAZOSS client(QStringLiteral("en-US"));
    client.set_User_MetaData_KeyValue(QStringLiteral("x-oss-meta-lastcount"), QStringLiteral("7"));
    client.PutFileObjectToSvr(QStringLiteral("0a1b2c"), source);
    QCOMPARE(client.getOperResult(), 0);

    QCOMPARE(server.requests().size(), 1);
    const RawHttpServer::Request request = server.requests().first();
    QCOMPARE(request.requestLine(), QByteArray("PUT /wire-bucket/0a1b2c HTTP/1.1"));
    QCOMPARE(request.body, content);
    QCOMPARE(request.header("x-amz-meta-lastcount"), QByteArray("7"));
    QVERIFY(!request.head.toLower().contains("x-oss-meta"));
    QCOMPARE(request.header("x-amz-content-sha256"),
             QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
    QVERIFY(!request.head.contains(secret) && !request.body.contains(secret));

    // The signature the server would compute from what it received.
    const QByteArray authorization = request.header("Authorization");
    const QByteArray amzDate = request.header("x-amz-date");
    QVERIFY(authorization.startsWith("AWS4-HMAC-SHA256 Credential=AKIDWIRE/" + amzDate.left(8)
                                     + "/eu-west-1/s3/aws4_request,"));
    const int signedAt = authorization.indexOf("SignedHeaders=") + 14;
    const QByteArrayList names
        = authorization.mid(signedAt, authorization.indexOf(',', signedAt) - signedAt).split(';');
    QVERIFY(names.contains("host"));
    AwsSigV4Signer::Request signing;
    signing.method = "PUT";
    signing.path = "/wire-bucket/0a1b2c";
    signing.payloadHash = request.header("x-amz-content-sha256");
    for (const QByteArray& name : names) {
        signing.headers.append({ name, request.header(name) });
    }
    const QDateTime time = QDateTime::fromString(QString::fromLatin1(amzDate), QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const AwsSigV4Signer signer("AKIDWIRE", secret, "eu-west-1");
    QCOMPARE(authorization, signer.authorization(signing, QDateTime(time.date(), time.time(), Qt::UTC)));
}

void TestKAZOSS::badAnswers_data()
{
    QTest::addColumn<QString>("operation"); // head, get, put
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<int>("expected");

    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    QByteArray manyMeta = ok;
    for (int i = 0; i < 100; ++i) {
        manyMeta += "x-amz-meta-k" + QByteArray::number(i) + ": v\r\n";
    }
    manyMeta += "Content-Length: 0\r\n\r\n";

    QTest::newRow("metadata value over the limit")
        << "head" << QByteArray(ok + "x-amz-meta-lastcount: " + QByteArray(3000, '9') + "\r\nContent-Length: 0\r\n\r\n")
        << int(CloudDriveBase::kOperBadAnswer);
    QTest::newRow("too many metadata entries") << "head" << manyMeta << int(CloudDriveBase::kOperBadAnswer);
    QTest::newRow("not HTTP at all") << "head" << QByteArray("\x01\x02 garbage\r\n\r\n")
                                     << int(CloudDriveBase::kOperNetworkError);
    QTest::newRow("server error status") << "head" << QByteArray("HTTP/1.1 500 Internal\r\nContent-Length: 0\r\n\r\n")
                                         << 500;
    QTest::newRow("redirect is not followed")
        << "head"
        << QByteArray("HTTP/1.1 301 Moved\r\nLocation: http://elsewhere.invalid/\r\nContent-Length: 0\r\n\r\n") << 301;
    QTest::newRow("body shorter than announced")
        << "get" << QByteArray(ok + "Content-Length: 100\r\n\r\nonly ten b") << int(CloudDriveBase::kOperNetworkError);
    QTest::newRow("object larger than accepted")
        << "get" << QByteArray(ok + "Content-Length: 999999999999\r\n\r\nxx") << int(CloudDriveBase::kOperBadAnswer);
    QTest::newRow("endless body larger than accepted")
        << "get" << QByteArray(ok + "Connection: close\r\n\r\n" + QByteArray(5000, 'z'))
        << int(CloudDriveBase::kOperBadAnswer);
    QTest::newRow("error document that is not XML")
        << "put" << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 12\r\n\r\n<Error><Code") << 404;
    QTest::newRow("missing bucket that cannot be created")
        << "put"
        << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 38\r\n\r\n<Error><Code>NoSuchBucket</Code></Error>")
        << 404;
}

void TestKAZOSS::badAnswers()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, response);
    QFETCH(int, expected);

    RawHttpServer server;
    QVERIFY(server.listen());
    server.setResponse(response);
    AppSettings::setValue(SettingsKeys::kCloudEndpoint, server.endpoint());

    KAZOSS client(QStringLiteral("en-US"));
    client.setMaxObjectBytes(1000);
    const QString target = m_work.filePath(uniqueName(QStringLiteral("keep")));
    QVERIFY(writeFile(target, "local copy"));
    MetaData meta;
    if (operation == QLatin1String("head")) {
        client.GetObjectMetaInfoFromSvr(QStringLiteral("obj"), meta);
    } else if (operation == QLatin1String("get")) {
        client.GetFileObjectFromSvr(QStringLiteral("obj"), target, meta);
    } else {
        client.PutFileObjectToSvr(QStringLiteral("obj"), target);
    }
    QCOMPARE(client.getOperResult(), expected);
    QVERIFY(meta.isEmpty());
    QCOMPARE(fileBytes(target), QByteArray("local copy"));
}

void TestKAZOSS::silentServerTimesOut()
{
    RawHttpServer server;
    QVERIFY(server.listen()); // accepts, never answers
    AppSettings::setValue(SettingsKeys::kCloudEndpoint, server.endpoint());
    KAZOSS client(QStringLiteral("en-US"));
    QCOMPARE(client.timeoutMs(), 30000);
    client.setTimeoutMs(200);
    MetaData meta;
    client.GetObjectMetaInfoFromSvr(QStringLiteral("obj"), meta);
    QCOMPARE(client.getOperResult(), int(CloudDriveBase::kOperTimeout));
}

void TestKAZOSS::tricklingServerIsCutOff()
{
    // One byte every 50 ms keeps the connection alive for ever; the overall
    // deadline (here 300 ms plus 1 ms for every byte moved) ends it.
    RawHttpServer server;
    QVERIFY(server.listen());
    server.setResponse("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + QByteArray(100000, 'x'));
    server.setTrickle(50);
    AppSettings::setValue(SettingsKeys::kCloudEndpoint, server.endpoint());
    KAZOSS client(QStringLiteral("en-US"));
    client.setDeadline(300, 1000);
    const QString target = m_work.filePath(uniqueName(QStringLiteral("slow")));
    QElapsedTimer clock;
    clock.start();
    MetaData meta;
    client.GetFileObjectFromSvr(QStringLiteral("obj"), target, meta);
    QCOMPARE(client.getOperResult(), int(CloudDriveBase::kOperTimeout));
    QVERIFY2(clock.elapsed() < 10000, QByteArray::number(clock.elapsed()).constData());
    QVERIFY(!QFileInfo::exists(target));
}

void TestKAZOSS::cancelEndsRequest()
{
    RawHttpServer server;
    QVERIFY(server.listen()); // accepts, never answers
    AppSettings::setValue(SettingsKeys::kCloudEndpoint, server.endpoint());
    KAZOSS client(QStringLiteral("en-US"));
    client.setCancellable(true);
    QElapsedTimer clock;
    clock.start();
    // The person presses Cancel while the request waits (the timeout is 30 s).
    QTimer::singleShot(200, &client, [&client] { client.cancelOperation(); });
    MetaData meta;
    client.GetObjectMetaInfoFromSvr(QStringLiteral("obj"), meta);
    QCOMPARE(client.getOperResult(), int(CloudDriveBase::kOperCancelled));
    QVERIFY2(clock.elapsed() < 10000, QByteArray::number(clock.elapsed()).constData());

    // The next request runs as usual.
    server.setResponse("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    client.GetObjectMetaInfoFromSvr(QStringLiteral("obj"), meta);
    QCOMPARE(client.getOperResult(), 0);
}

void TestKAZOSS::folderNonRegularFilesRefused_data()
{
    QTest::addColumn<QString>("fifoName"); // which of the two files is a FIFO
    QTest::newRow("object") << QStringLiteral("obj");
    QTest::newRow("metadata") << QStringLiteral("obj") + FolderObjectStore::kMetaSuffix;
}

void TestKAZOSS::folderNonRegularFilesRefused()
{
    QFETCH(QString, fifoName);
    QUIVERLOCK_USE_STORE(QStringLiteral("folder"), m_folder);
    QVERIFY(QDir().mkpath(m_folder));
    if (fifoName == QLatin1String("obj")) {
        QVERIFY(writeFile(m_folder + QStringLiteral("obj") + FolderObjectStore::kMetaSuffix,
                          "{\"x-oss-meta-lastcount\": \"1\"}"));
    } else {
        QVERIFY(writeFile(m_folder + QStringLiteral("obj"), "object"));
    }
    // A FIFO nobody writes to: reading it would wait for ever.
    QVERIFY(::mkfifo(QFile::encodeName(m_folder + fifoName).constData(), 0600) == 0);

    KAZOSS client(QStringLiteral("en-US"));
    MetaData meta;
    QElapsedTimer clock;
    clock.start();
    client.GetObjectMetaInfoFromSvr(QStringLiteral("obj"), meta);
    QCOMPARE(client.getOperResult(), int(CloudDriveBase::kOperBadAnswer));
    const QString target = m_work.filePath(uniqueName(QStringLiteral("t")));
    client.GetFileObjectFromSvr(QStringLiteral("obj"), target, meta);
    QCOMPARE(client.getOperResult(), int(CloudDriveBase::kOperBadAnswer));
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(meta.isEmpty());
    QVERIFY(clock.elapsed() < 10000);
}

void TestKAZOSS::folderFilesAreUserOnly()
{
    // The folder store holds the vault: its folder, objects, metadata and
    // downloads are the user's only, whatever the umask.
    const mode_t oldMask = ::umask(022);
    QUIVERLOCK_USE_STORE(QStringLiteral("folder"), m_folder);
    const QString source = m_work.filePath(uniqueName(QStringLiteral("src")));
    QVERIFY(writeFile(source, patternBytes(3000)));
    KAZOSS client(QStringLiteral("en-US"));
    client.set_User_MetaData_KeyValue(QStringLiteral("x-oss-meta-lastcount"), QStringLiteral("3"));
    client.PutFileObjectToSvr(QStringLiteral("obj"), source);
    QCOMPARE(client.getOperResult(), 0);
    const QString download = m_work.filePath(uniqueName(QStringLiteral("down")));
    MetaData meta;
    client.GetFileObjectFromSvr(QStringLiteral("obj"), download, meta);
    QCOMPARE(client.getOperResult(), 0);
    ::umask(oldMask);

    const auto mode = [](const QString& path) {
        struct stat st
        {
        };
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    QCOMPARE(mode(m_folder), 0700);
    QCOMPARE(mode(m_folder + QStringLiteral("obj")), 0600);
    QCOMPARE(mode(m_folder + QStringLiteral("obj") + FolderObjectStore::kMetaSuffix), 0600);
    QCOMPARE(mode(download), 0600);
    QCOMPARE(fileBytes(download), patternBytes(3000));
}

void TestKAZOSS::folderBadMetadata_data()
{
    QTest::addColumn<QByteArray>("metaFile");
    QTest::newRow("not JSON") << QByteArray("{\"x-oss-meta-lastcount\": ");
    QTest::newRow("not an object") << QByteArray("[1,2]");
    QTest::newRow("value not a text") << QByteArray("{\"x-oss-meta-lastcount\": 5}");
    QTest::newRow("key without the prefix") << QByteArray("{\"lastcount\": \"5\"}");
    QTest::newRow("huge file") << QByteArray("{\"x-oss-meta-a\": \"" + QByteArray(100 * 1024, 'a') + "\"}");
}

void TestKAZOSS::folderBadMetadata()
{
    QFETCH(QByteArray, metaFile);
    QUIVERLOCK_USE_STORE(QStringLiteral("folder"), m_folder);
    QVERIFY(QDir().mkpath(m_folder));
    QVERIFY(writeFile(m_folder + QStringLiteral("obj"), "object"));
    QVERIFY(writeFile(m_folder + QStringLiteral("obj") + FolderObjectStore::kMetaSuffix, metaFile));

    KAZOSS client(QStringLiteral("en-US"));
    MetaData meta;
    client.GetObjectMetaInfoFromSvr(QStringLiteral("obj"), meta);
    QCOMPARE(client.getOperResult(), int(CloudDriveBase::kOperBadAnswer));
    QVERIFY(meta.isEmpty());
    const QString target = m_work.filePath(uniqueName(QStringLiteral("t")));
    client.GetFileObjectFromSvr(QStringLiteral("obj"), target, meta);
    QCOMPARE(client.getOperResult(), int(CloudDriveBase::kOperBadAnswer));
    QVERIFY(!QFileInfo::exists(target));
}

QUIVERLOCK_TEST_CORE_MAIN(TestKAZOSS)
#include "TestKAZOSS.moc"
