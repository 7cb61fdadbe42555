#include "sync/S3ObjectStore.h"

#include "support/KAZLog.h"
#include "support/PrivateSaveFile.h"
#include "sync/CloudDriveBase.h"
#include "sync/MetaData.h"
#include "sync/Sha256Hasher.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QXmlStreamReader>
#include <memory>

namespace {

const QByteArray kWireMetaPrefix = QByteArrayLiteral("x-amz-meta-");
const QByteArray kEmptyBodyHash = QByteArrayLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
constexpr int kMaxErrorCodeLength = 128;
// How often a running transfer looks at its deadline and for a cancel.
constexpr int kCheckIntervalMs = 100;

bool isSuccess(int status)
{
    return status >= 200 && status < 300;
}

int statusOf(const QNetworkReply& reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// The Host header exactly as the network layer writes it, so that the signed
// value and the sent value agree.
QByteArray hostHeader(const QUrl& url)
{
    const QString host = url.host();
    QByteArray value;
    QHostAddress address;
    if (address.setAddress(host)) {
        value = address.protocol() == QAbstractSocket::IPv6Protocol ? '[' + host.toLatin1() + ']' : host.toLatin1();
    } else {
        value = QUrl::toAce(host);
    }
    if (url.port() != -1) {
        value += ':' + QByteArray::number(url.port());
    }
    return value;
}

} // namespace

S3ObjectStore::S3ObjectStore(QNetworkAccessManager* nam, Config config)
    : m_nam(nam)
    , m_config(std::move(config))
{
}

QString S3ObjectStore::errorCode(const QByteArray& body)
{
    if (body.isEmpty() || body.size() > kMaxErrorBodyBytes) {
        return QString();
    }
    QXmlStreamReader xml(body);
    int depth = 0;
    bool inError = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1) {
                if (xml.name() != QLatin1String("Error")) {
                    return QString();
                }
                inError = true;
            } else if (depth == 2 && inError && xml.name() == QLatin1String("Code")) {
                const QString code = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                if (xml.hasError() || code.size() > kMaxErrorCodeLength) {
                    return QString();
                }
                return code.trimmed();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return QString();
}

int S3ObjectStore::collectMeta(const QList<QPair<QByteArray, QByteArray>>& headers, MetaData& meta)
{
    meta.clear();
    int total = 0;
    int count = 0;
    for (const auto& header : headers) {
        const QByteArray name = header.first.toLower();
        if (!name.startsWith(kWireMetaPrefix)) {
            continue;
        }
        const QString key = kMetaPrefix + QString::fromLatin1(name.mid(kWireMetaPrefix.size()));
        const QString value = QString::fromUtf8(header.second);
        total += name.size() + header.second.size();
        if (++count > kMaxMetaEntries || header.second.size() > kMaxMetaValueBytes || total > kMaxMetaTotalBytes
            || !isValidMetaKey(key)) {
            KAZ_LOG_DEBUG("object metadata in the answer exceeds the client's limits");
            meta.clear();
            return CloudDriveBase::kOperBadAnswer;
        }
        meta.setValue(key, value);
    }
    return CloudDriveBase::kOperOk;
}

void S3ObjectStore::Transfer::abort(QNetworkReply& reply, int result)
{
    if (abortResult == CloudDriveBase::kOperOk) {
        abortResult = result;
        reply.abort();
    }
}

S3ObjectStore::Answer S3ObjectStore::perform(const Call& call)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Request request = buildRequest(call, now);
    signRequest(request, now);
    Transfer transfer;
    const std::unique_ptr<QNetworkReply> reply = sendAndWait(call, request.network, transfer);
    return readAnswer(call, *reply, transfer);
}

S3ObjectStore::Request S3ObjectStore::buildRequest(const Call& call, const QDateTime& now) const
{
    const QUrl& endpoint = m_config.endpoint;
    QByteArray path = endpoint.path(QUrl::FullyDecoded).toUtf8();
    while (path.endsWith('/')) {
        path.chop(1);
    }
    path += '/' + m_config.bucket.toUtf8();
    if (!call.key.isEmpty()) {
        path += '/' + call.key.toUtf8();
    }
    const QByteArray host = hostHeader(endpoint);
    const QUrl url = QUrl::fromEncoded(
        endpoint.scheme().toLatin1() + "://" + host + AwsSigV4Signer::canonicalPath(path), QUrl::StrictMode);

    Request request;
    AwsSigV4Signer::Request& signing = request.signing;
    signing.method = call.method;
    signing.path = path;
    signing.payloadHash = call.body ? call.bodyHash : kEmptyBodyHash;
    signing.headers = { { "host", host },
                        { "x-amz-content-sha256", signing.payloadHash },
                        { "x-amz-date", AwsSigV4Signer::amzDate(now) } };
    signing.headers += call.extraHeaders;

    QNetworkRequest& network = request.network;
    network.setUrl(url);
    network.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    network.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    network.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    network.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    network.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Bodies arrive as stored, so their length can be checked.
    network.setRawHeader("Accept-Encoding", "identity");
    // The network layer writes the Host header itself, from the URL.
    for (const auto& header : signing.headers) {
        if (header.first != "host") {
            network.setRawHeader(header.first, header.second);
        }
    }
    return request;
}

void S3ObjectStore::signRequest(Request& request, const QDateTime& now) const
{
    if (m_config.accessKeyId.isEmpty()) {
        return;
    }
    const AwsSigV4Signer signer(m_config.accessKeyId, m_config.secretKey, m_config.region.toLatin1());
    request.network.setRawHeader("Authorization", signer.authorization(request.signing, now));
}

std::unique_ptr<QNetworkReply> S3ObjectStore::send(const Call& call, const QNetworkRequest& request)
{
    if (call.method == "HEAD") {
        return std::unique_ptr<QNetworkReply>(m_nam->head(request));
    }
    if (call.method == "PUT") {
        return std::unique_ptr<QNetworkReply>(call.body ? m_nam->put(request, call.body)
                                                        : m_nam->put(request, QByteArray()));
    }
    return std::unique_ptr<QNetworkReply>(m_nam->get(request));
}

std::unique_ptr<QNetworkReply> S3ObjectStore::sendAndWait(const Call& call, const QNetworkRequest& request,
                                                          Transfer& transfer)
{
    std::unique_ptr<QNetworkReply> owner = send(call, request);
    QNetworkReply* reply = owner.get();

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(m_config.timeoutMs);
    auto abortWith = [&](int result) { transfer.abort(*reply, result); };
    QElapsedTimer clock;
    clock.start();
    QTimer check;
    check.setInterval(kCheckIntervalMs);

    QObject::connect(&timer, &QTimer::timeout, &loop, [&] { abortWith(CloudDriveBase::kOperTimeout); });
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (isCancelled()) {
            abortWith(CloudDriveBase::kOperCancelled);
        } else if (pastDeadline(clock.elapsed(), transfer.moved)) {
            KAZ_LOG_DEBUG("transfer ran past its deadline");
            abortWith(CloudDriveBase::kOperTimeout);
        }
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        timer.start();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (call.sink && isSuccess(statusOf(*reply)) && length.isValid()
            && length.toLongLong() > m_config.maxObjectBytes) {
            abortWith(CloudDriveBase::kOperBadAnswer);
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        timer.start();
        takeBody(call, *reply, transfer);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        timer.start();
        transfer.moved = qMax(transfer.moved, received);
        if (call.sink && call.progressType != 0 && isSuccess(statusOf(*reply))) {
            progress(call.progressType, received, total >= 0 ? total : -1);
        }
    });
    QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, [&](qint64 sent, qint64 total) {
        timer.start();
        transfer.moved = qMax(transfer.moved, sent);
        if (call.body && call.progressType != 0 && total > 0) {
            progress(call.progressType, sent, total);
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    timer.start();
    check.start();
    if (isCancelled()) {
        abortWith(CloudDriveBase::kOperCancelled);
    }
    if (!reply->isFinished()) {
        // Only a transfer that can be cancelled takes user input meanwhile.
        loop.exec(isCancellable() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    timer.stop();
    check.stop();
    if (transfer.abortResult == CloudDriveBase::kOperOk && reply->bytesAvailable() > 0) {
        takeBody(call, *reply, transfer);
    }
    return owner;
}

bool S3ObjectStore::pastDeadline(qint64 elapsedMs, qint64 moved) const
{
    if (m_config.deadlineBaseMs <= 0 || m_config.minBytesPerSecond <= 0) {
        return false;
    }
    return elapsedMs > m_config.deadlineBaseMs + moved * 1000 / m_config.minBytesPerSecond;
}

void S3ObjectStore::takeBody(const Call& call, QNetworkReply& reply, Transfer& transfer) const
{
    const QByteArray data = reply.readAll();
    if (transfer.abortResult != CloudDriveBase::kOperOk) {
        return;
    }
    if (call.sink && isSuccess(statusOf(reply))) {
        transfer.written += data.size();
        if (transfer.written > m_config.maxObjectBytes) {
            transfer.abort(reply, CloudDriveBase::kOperBadAnswer);
        } else if (!call.sink->write(data)) {
            transfer.abort(reply, CloudDriveBase::kOperLocalFileError);
        }
    } else if (transfer.errorBody.size() < kMaxErrorBodyBytes) {
        transfer.errorBody += data.left(kMaxErrorBodyBytes - transfer.errorBody.size());
    }
}

S3ObjectStore::Answer S3ObjectStore::readAnswer(const Call& call, const QNetworkReply& reply,
                                                const Transfer& transfer) const
{
    Answer answer;
    answer.headers = reply.rawHeaderPairs();
    answer.errorBody = transfer.errorBody;
    const QVariant statusAttribute = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (transfer.abortResult != CloudDriveBase::kOperOk) {
        answer.result = transfer.abortResult;
    } else if (!statusAttribute.isValid()) {
        answer.result = CloudDriveBase::kOperNetworkError;
    } else if (!isSuccess(statusAttribute.toInt())) {
        const int code = statusAttribute.toInt();
        answer.result = code >= 300 && code <= 999 ? code : CloudDriveBase::kOperBadAnswer;
    } else if (reply.error() != QNetworkReply::NoError) {
        answer.result = CloudDriveBase::kOperNetworkError;
    } else if (call.sink) {
        const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() != transfer.written) {
            KAZ_LOG_DEBUG("object body shorter or longer than announced");
            answer.result = CloudDriveBase::kOperBadAnswer;
        }
    }
    return answer;
}

int S3ObjectStore::headObject(const QString& name, MetaData& meta)
{
    meta.clear();
    if (!isValidObjectName(name)) {
        return CloudDriveBase::kOperBadRequest;
    }
    Call call;
    call.method = "HEAD";
    call.key = name;
    const Answer answer = perform(call);
    if (answer.result != CloudDriveBase::kOperOk) {
        return answer.result;
    }
    return collectMeta(answer.headers, meta);
}

int S3ObjectStore::getObject(const QString& name, const QString& localFile, MetaData& meta)
{
    meta.clear();
    if (!isValidObjectName(name)) {
        return CloudDriveBase::kOperBadRequest;
    }
    // The download is the user's only from its first byte.
    PrivateSaveFile sink(localFile);
    if (!sink.open()) {
        return CloudDriveBase::kOperLocalFileError;
    }
    Call call;
    call.method = "GET";
    call.key = name;
    call.sink = &sink;
    call.progressType = CloudDriveBase::kProgressDownload;
    const Answer answer = perform(call);
    if (answer.result != CloudDriveBase::kOperOk) {
        sink.cancel();
        return answer.result;
    }
    const int metaResult = collectMeta(answer.headers, meta);
    if (metaResult != CloudDriveBase::kOperOk) {
        sink.cancel();
        return metaResult;
    }
    if (!sink.commit()) {
        meta.clear();
        return CloudDriveBase::kOperLocalFileError;
    }
    return CloudDriveBase::kOperOk;
}

int S3ObjectStore::createBucket()
{
    QByteArray body;
    if (m_config.region != QLatin1String("us-east-1")) {
        body = "<CreateBucketConfiguration xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\"><LocationConstraint>"
            + m_config.region.toLatin1() + "</LocationConstraint></CreateBucketConfiguration>";
    }
    QBuffer buffer(&body);
    buffer.open(QIODevice::ReadOnly);
    Call call;
    call.method = "PUT";
    call.body = &buffer;
    call.bodyHash = AwsSigV4Signer::sha256Hex(body);
    const Answer answer = perform(call);
    // 409: the bucket exists already (someone made it in the meantime).
    if (answer.result == 409) {
        return CloudDriveBase::kOperOk;
    }
    return answer.result;
}

int S3ObjectStore::putObject(const QString& name, const QString& localFile, const Metadata& meta)
{
    if (!isValidObjectName(name)) {
        return CloudDriveBase::kOperBadRequest;
    }
    AwsSigV4Signer::Pairs headers = { { "content-type", "application/octet-stream" } };
    for (auto it = meta.begin(); it != meta.end(); ++it) {
        if (!isValidMetaKey(it.key()) || !isValidMetaValue(it.value())) {
            return CloudDriveBase::kOperBadRequest;
        }
        headers.append(
            { kWireMetaPrefix + it.key().mid(kMetaPrefix.size()).toLower().toLatin1(), it.value().toLatin1() });
    }
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return CloudDriveBase::kOperLocalFileError;
    }
    Sha256Hasher hash;
    if (!hash.addData(&file)) {
        return CloudDriveBase::kOperLocalFileError;
    }
    Call call;
    call.method = "PUT";
    call.key = name;
    call.extraHeaders = headers;
    call.body = &file;
    call.bodyHash = hash.result().toHex();
    call.progressType = CloudDriveBase::kProgressUpload;
    for (int attempt = 0;; ++attempt) {
        if (!file.seek(0)) {
            return CloudDriveBase::kOperLocalFileError;
        }
        const Answer answer = perform(call);
        if (attempt == 0 && answer.result == 404 && errorCode(answer.errorBody) == QLatin1String("NoSuchBucket")) {
            KAZ_LOG_DEBUG("bucket missing, creating it");
            const int created = createBucket();
            if (created != CloudDriveBase::kOperOk) {
                return created;
            }
            continue;
        }
        return answer.result;
    }
}
