#pragma once

#include <QString>
#include <QUrl>

// Where the object store is, read from the program's settings at each use:
// an S3-compatible endpoint ("Cloud/Endpoint", or "Cloud/ForeignEndpoint"
// when the foreign host is asked for and set) with its bucket, region and
// access key, or, with no endpoint at all, a folder ("Cloud/Folder").
class CloudSettings
{
public:
    static CloudSettings read(bool hostIsForeign);

    static const QString kDefaultBucket;
    static const QString kDefaultRegion;

    bool useFolder() const { return m_endpointText.isEmpty(); }
    // The endpoint text as configured ("" for the folder store).
    QString endpointText() const { return m_endpointText; }
    // The endpoint as a URL; invalid when the text is not an http(s) address
    // with a host.
    QUrl endpoint() const;
    QString bucket() const { return m_bucket; }
    QString region() const { return m_region; }
    QString accessKeyId() const { return m_accessKeyId; }
    // Ends in "/".
    QString folder() const { return m_folder; }

private:
    QString m_endpointText;
    QString m_bucket;
    QString m_region;
    QString m_accessKeyId;
    QString m_folder;
};
