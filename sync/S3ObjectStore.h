#pragma once

#include "sync/AwsSigV4Signer.h"
#include "sync/ObjectStore.h"

#include <QByteArray>
#include <QUrl>

class QIODevice;
class QNetworkAccessManager;
class QSaveFile;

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
        QSaveFile* sink = nullptr; // GET body target
        int progressType = 0;
    };
    struct Answer
    {
        int result = 0;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray errorBody;
    };

    Answer perform(const Call& call);
    int createBucket();
    static int collectMeta(const QList<QPair<QByteArray, QByteArray>>& headers, MetaData& meta);

    QNetworkAccessManager* m_nam;
    Config m_config;
};
