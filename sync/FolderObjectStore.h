#pragma once

#include "sync/ObjectStore.h"

#include <QString>

class PrivateSaveFile;
class QIODevice;

// The object store as a folder: one file per object and its metadata beside
// it as "<object>.meta" (a JSON object of "x-oss-meta-..." texts). Files are
// replaced atomically, so a reader sees the old or the new object, never
// half of one; they are the user's only (0600, a new folder 0700). A missing
// object answers 404 like the S3 store; an object or metadata that is not a
// regular file (a FIFO, a device) is refused without being read.
class FolderObjectStore : public ObjectStore
{
public:
    explicit FolderObjectStore(const QString& folder);

    static const QString kMetaSuffix; // ".meta"
    static constexpr qint64 kMaxMetaFileBytes = 64 * 1024;

    int headObject(const QString& name, MetaData& meta) override;
    int getObject(const QString& name, const QString& localFile, MetaData& meta) override;
    int putObject(const QString& name, const QString& localFile, const Metadata& meta) override;

private:
    bool acceptsName(const QString& name) const;
    QString objectPath(const QString& name) const;
    int readMeta(const QString& name, MetaData& meta) const;
    // Copies source into target (already open) with progress of the given
    // type; false when it fails or is cancelled.
    bool copy(QIODevice& source, PrivateSaveFile& target, qint64 total, int progressType);

    QString m_folder;
};
