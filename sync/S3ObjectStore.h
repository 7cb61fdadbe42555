#pragma once

#include "sync/AwsSigV4Signer.h"
#include "sync/ObjectStore.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QUrl>
#include <memory>

class QDateTime;
class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class PrivateSaveFile;

// The object store as an S3-compatible service: path-style requests signed
// with Signature Version 4, whole bodies with their SHA-256, each request
// waited for in a local event loop. Every answer is checked before it is
// believed: status, lengths, metadata sizes and error documents.
class S3ObjectStore : public ObjectStore
{
public:
    struct Config
    {
        QUrl endpoint; // http(s)://host[:port][/base]
        QString bucket;
        QString region;
        QByteArray accessKeyId; // empty: anonymous requests
        QByteArray secretKey;
        int timeoutMs = 30000; // without any progress
        qint64 maxObjectBytes = 0; // largest object a download accepts
        // The overall deadline: deadlineBaseMs plus one second for every
        // minBytesPerSecond bytes sent or received; 0 for no deadline.
        int deadlineBaseMs = 0;
        qint64 minBytesPerSecond = 0;
    };

    static constexpr int kMaxErrorBodyBytes = 64 * 1024;

    S3ObjectStore(QNetworkAccessManager* nam, Config config);

    int headObject(const QString& name, MetaData& meta) override;
    int getObject(const QString& name, const QString& localFile, MetaData& meta) override;
    int putObject(const QString& name, const QString& localFile, const Metadata& meta) override;

    // The <Code> of an S3 error document, or "" when the body is not one.
    static QString errorCode(const QByteArray& body);

private:
    struct Call
    {
        QByteArray method;
        QString key; // "" for the bucket itself
        AwsSigV4Signer::Pairs extraHeaders;
        QIODevice* body = nullptr; // PUT body, positioned at its start
        QByteArray bodyHash;
        PrivateSaveFile* sink = nullptr; // GET body target
        int progressType = 0;
    };
    struct Answer
    {
        int result = 0;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray errorBody;
    };
    // A request ready to go: what the network layer sends and what the
    // signature covers.
    struct Request
    {
        QNetworkRequest network;
        AwsSigV4Signer::Request signing;
    };
    // What a running transfer has seen: why it was cut short (kOperOk while
    // it runs on), the body bytes written to the sink, the start of an
    // error document.
    struct Transfer
    {
        int abortResult = 0;
        qint64 written = 0;
        qint64 moved = 0; // bytes sent or received so far, for the deadline
        QByteArray errorBody;

        // Ends the reply with result; the first reason to abort is kept.
        void abort(QNetworkReply& reply, int result);
    };

    // One request to the store, in its steps: build, sign, send and wait,
    // read the answer.
    Answer perform(const Call& call);
    // The address (path-style, bucket and key) and the headers to sign.
    Request buildRequest(const Call& call, const QDateTime& now) const;
    // The Signature Version 4 "Authorization" header; none without an access key.
    void signRequest(Request& request, const QDateTime& now) const;
    // Sends the request and runs a local event loop until the reply ends,
    // the time without progress or the overall deadline runs out, a limit is
    // crossed or the transfer is cancelled; the body goes to the call's sink
    // as it arrives and progress is reported.
    std::unique_ptr<QNetworkReply> sendAndWait(const Call& call, const QNetworkRequest& request, Transfer& transfer);
    // Starts the call's verb: HEAD, PUT with its body, or GET.
    std::unique_ptr<QNetworkReply> send(const Call& call, const QNetworkRequest& request);
    // Moves what has arrived to the sink (a successful GET, within the size
    // limit) or keeps it as error document.
    void takeBody(const Call& call, QNetworkReply& reply, Transfer& transfer) const;
    // The result of the call from the reply's status, its error and the body
    // length; the headers and the error document for the caller.
    Answer readAnswer(const Call& call, const QNetworkReply& reply, const Transfer& transfer) const;
    int createBucket();
    // Whether the transfer has run longer than the deadline allows for the
    // bytes it has moved.
    bool pastDeadline(qint64 elapsedMs, qint64 moved) const;
    static int collectMeta(const QList<QPair<QByteArray, QByteArray>>& headers, MetaData& meta);

    QNetworkAccessManager* m_nam;
    Config m_config;
};
