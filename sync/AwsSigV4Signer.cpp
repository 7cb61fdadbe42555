#include "sync/AwsSigV4Signer.h"

#include "sync/Sha256Hasher.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <algorithm>

namespace {

const QByteArray kAlgorithm = QByteArrayLiteral("AWS4-HMAC-SHA256");

// Trims and folds runs of blanks into one, as the canonical form asks.
QByteArray canonicalHeaderValue(const QByteArray& value)
{
    return value.simplified();
}

struct Header
{
    QByteArray name;
    QByteArray value;
};

QList<Header> canonicalHeaders(const AwsSigV4Signer::Pairs& headers)
{
    QList<Header> result;
    for (const auto& h : headers) {
        const QByteArray name = h.first.trimmed().toLower();
        const QByteArray value = canonicalHeaderValue(h.second);
        auto it = std::find_if(result.begin(), result.end(), [&](const Header& x) { return x.name == name; });
        if (it != result.end()) {
            it->value += ',' + value;
        } else {
            result.append({ name, value });
        }
    }
    std::sort(result.begin(), result.end(), [](const Header& a, const Header& b) { return a.name < b.name; });
    return result;
}

} // namespace

AwsSigV4Signer::AwsSigV4Signer(const QByteArray& accessKeyId, const QByteArray& secretKey, const QByteArray& region,
                               const QByteArray& service)
    : m_accessKeyId(accessKeyId)
    , m_secretKey(secretKey)
    , m_region(region)
    , m_service(service)
{
}

QByteArray AwsSigV4Signer::uriEncode(const QByteArray& bytes, bool keepSlash)
{
    static const char kHex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        const bool unreserved = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-'
            || u == '.' || u == '_' || u == '~';
        if (unreserved || (keepSlash && u == '/')) {
            out.append(c);
        } else {
            out.append('%');
            out.append(kHex[u >> 4]);
            out.append(kHex[u & 0x0F]);
        }
    }
    return out;
}

QByteArray AwsSigV4Signer::sha256Hex(const QByteArray& bytes)
{
    return Sha256Hasher::hex(bytes);
}

QByteArray AwsSigV4Signer::amzDate(const QDateTime& timeUtc)
{
    return timeUtc.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

QByteArray AwsSigV4Signer::canonicalPath(const QByteArray& path)
{
    if (path.isEmpty()) {
        return QByteArrayLiteral("/");
    }
    return uriEncode(path, true);
}

QByteArray AwsSigV4Signer::canonicalQuery(const Pairs& query)
{
    Pairs encoded;
    for (const auto& q : query) {
        encoded.append({ uriEncode(q.first, false), uriEncode(q.second, false) });
    }
    std::sort(encoded.begin(), encoded.end());
    QByteArrayList parts;
    for (const auto& q : encoded) {
        parts.append(q.first + '=' + q.second);
    }
    return parts.join('&');
}

QByteArray AwsSigV4Signer::signedHeaderNames(const Request& request)
{
    QByteArrayList names;
    for (const Header& h : canonicalHeaders(request.headers)) {
        names.append(h.name);
    }
    return names.join(';');
}

QByteArray AwsSigV4Signer::canonicalRequest(const Request& request) const
{
    QByteArray headerBlock;
    for (const Header& h : canonicalHeaders(request.headers)) {
        headerBlock += h.name + ':' + h.value + '\n';
    }
    return request.method + '\n' + canonicalPath(request.path) + '\n' + canonicalQuery(request.query) + '\n'
        + headerBlock + '\n' + signedHeaderNames(request) + '\n' + request.payloadHash;
}

QByteArray AwsSigV4Signer::scope(const QDateTime& timeUtc) const
{
    const QByteArray day = amzDate(timeUtc).left(8);
    return day + '/' + m_region + '/' + m_service + QByteArrayLiteral("/aws4_request");
}

QByteArray AwsSigV4Signer::stringToSign(const Request& request, const QDateTime& timeUtc) const
{
    return kAlgorithm + '\n' + amzDate(timeUtc) + '\n' + scope(timeUtc) + '\n' + sha256Hex(canonicalRequest(request));
}

QByteArray AwsSigV4Signer::hmac(const QByteArray& key, const QByteArray& message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

QByteArray AwsSigV4Signer::signature(const Request& request, const QDateTime& timeUtc) const
{
    const QByteArray day = amzDate(timeUtc).left(8);
    const QByteArray dateKey = hmac(QByteArrayLiteral("AWS4") + m_secretKey, day);
    const QByteArray regionKey = hmac(dateKey, m_region);
    const QByteArray serviceKey = hmac(regionKey, m_service);
    const QByteArray signingKey = hmac(serviceKey, QByteArrayLiteral("aws4_request"));
    return hmac(signingKey, stringToSign(request, timeUtc)).toHex();
}

QByteArray AwsSigV4Signer::authorization(const Request& request, const QDateTime& timeUtc) const
{
    return kAlgorithm + " Credential=" + m_accessKeyId + '/' + scope(timeUtc)
        + ",SignedHeaders=" + signedHeaderNames(request) + ",Signature=" + signature(request, timeUtc);
}
