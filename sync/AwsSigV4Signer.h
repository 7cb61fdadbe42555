#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

// Signs S3 requests with AWS Signature Version 4 (header form). The request
// is described by its parts; the signer builds the canonical request, the
// text to sign and the Authorization header value.
class AwsSigV4Signer
{
public:
    using Pairs = QList<QPair<QByteArray, QByteArray>>;

    struct Request
    {
        QByteArray method; // "GET", "PUT", ...
        QByteArray path; // decoded path, "/bucket/key"
        Pairs query; // decoded names and values
        Pairs headers; // every header to sign, any case and order
        QByteArray payloadHash; // hex SHA-256 of the body, as sent in x-amz-content-sha256
    };

    AwsSigV4Signer(const QByteArray& accessKeyId, const QByteArray& secretKey, const QByteArray& region,
                   const QByteArray& service = QByteArrayLiteral("s3"));

    QByteArray canonicalRequest(const Request& request) const;
    QByteArray stringToSign(const Request& request, const QDateTime& timeUtc) const;
    // Hex HMAC-SHA256 signature.
    QByteArray signature(const Request& request, const QDateTime& timeUtc) const;
    // "AWS4-HMAC-SHA256 Credential=...,SignedHeaders=...,Signature=..."
    QByteArray authorization(const Request& request, const QDateTime& timeUtc) const;

    // "20130524T000000Z"
    static QByteArray amzDate(const QDateTime& timeUtc);
    // Percent-encodes everything but the RFC 3986 unreserved characters (and
    // "/" when keepSlash), with upper-case hex digits.
    static QByteArray uriEncode(const QByteArray& bytes, bool keepSlash);
    static QByteArray sha256Hex(const QByteArray& bytes);
    static QByteArray canonicalPath(const QByteArray& path);
    static QByteArray canonicalQuery(const Pairs& query);

private:
    static QByteArray hmac(const QByteArray& key, const QByteArray& message);
    QByteArray scope(const QDateTime& timeUtc) const;
    static QByteArray signedHeaderNames(const Request& request);

    QByteArray m_accessKeyId;
    QByteArray m_secretKey;
    QByteArray m_region;
    QByteArray m_service;
};
