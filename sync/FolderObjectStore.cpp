#include "sync/FolderObjectStore.h"

#include "support/KAZLog.h"
#include "support/PrivateFiles.h"
#include "support/PrivateSaveFile.h"
#include "sync/CloudDriveBase.h"
#include "sync/MetaData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

const QString FolderObjectStore::kMetaSuffix = QStringLiteral(".meta");

namespace {

constexpr qint64 kChunkBytes = 256 * 1024;
constexpr int kNotFound = 404;

} // namespace

FolderObjectStore::FolderObjectStore(const QString& folder)
    : m_folder(folder)
{
}

bool FolderObjectStore::acceptsName(const QString& name) const
{
    return isValidObjectName(name) && !name.endsWith(kMetaSuffix, Qt::CaseInsensitive);
}

QString FolderObjectStore::objectPath(const QString& name) const
{
    return m_folder + name;
}

int FolderObjectStore::readMeta(const QString& name, MetaData& meta) const
{
    meta.clear();
    QFile file;
    switch (PrivateFiles::openForReading(file, objectPath(name) + kMetaSuffix)) {
    case PrivateFiles::OpenResult::Opened:
        break;
    case PrivateFiles::OpenResult::Missing:
        return CloudDriveBase::kOperOk; // an object stored without metadata
    case PrivateFiles::OpenResult::NotRegular:
        KAZ_LOG_DEBUG("metadata in the cloud folder is not a regular file");
        return CloudDriveBase::kOperBadAnswer;
    case PrivateFiles::OpenResult::Failed:
        return CloudDriveBase::kOperNetworkError;
    }
    if (file.size() > kMaxMetaFileBytes) {
        KAZ_LOG_DEBUG("metadata file too large");
        return CloudDriveBase::kOperBadAnswer;
    }
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(kMaxMetaFileBytes), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        KAZ_LOG_DEBUG("metadata file does not parse");
        return CloudDriveBase::kOperBadAnswer;
    }
    const QJsonObject object = doc.object();
    if (object.size() > kMaxMetaEntries) {
        return CloudDriveBase::kOperBadAnswer;
    }
    int total = 0;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString() || !isValidMetaKey(it.key()) || !isValidMetaValue(it.value().toString())) {
            KAZ_LOG_DEBUG("metadata file holds a value the client does not accept");
            meta.clear();
            return CloudDriveBase::kOperBadAnswer;
        }
        total += it.key().size() + it.value().toString().size();
        meta.setValue(it.key(), it.value().toString());
    }
    if (total > kMaxMetaTotalBytes) {
        meta.clear();
        return CloudDriveBase::kOperBadAnswer;
    }
    return CloudDriveBase::kOperOk;
}

bool FolderObjectStore::copy(QIODevice& source, PrivateSaveFile& target, qint64 total, int progressType)
{
    qint64 done = 0;
    progress(progressType, 0, total);
    while (keepGoing()) {
        const QByteArray chunk = source.read(kChunkBytes);
        if (chunk.isEmpty()) {
            return source.atEnd() && done == total;
        }
        if (!target.write(chunk)) {
            return false;
        }
        done += chunk.size();
        if (done > total) {
            return false; // the file grew while being copied
        }
        progress(progressType, done, total);
    }
    return false;
}

int FolderObjectStore::headObject(const QString& name, MetaData& meta)
{
    meta.clear();
    if (!acceptsName(name)) {
        return CloudDriveBase::kOperBadRequest;
    }
    const QFileInfo object(objectPath(name));
    if (!object.exists()) {
        return kNotFound;
    }
    if (!object.isFile()) {
        // A FIFO or device is never read (it could block for ever).
        KAZ_LOG_DEBUG("object in the cloud folder is not a regular file");
        return CloudDriveBase::kOperBadAnswer;
    }
    return readMeta(name, meta);
}

int FolderObjectStore::getObject(const QString& name, const QString& localFile, MetaData& meta)
{
    const int head = headObject(name, meta);
    if (head != CloudDriveBase::kOperOk) {
        return head;
    }
    QFile source;
    const PrivateFiles::OpenResult opened = PrivateFiles::openForReading(source, objectPath(name));
    if (opened != PrivateFiles::OpenResult::Opened) {
        meta.clear();
        return opened == PrivateFiles::OpenResult::NotRegular ? int(CloudDriveBase::kOperBadAnswer)
                                                              : int(CloudDriveBase::kOperNetworkError);
    }
    PrivateSaveFile target(localFile);
    if (!target.open()) {
        meta.clear();
        return CloudDriveBase::kOperLocalFileError;
    }
    if (!copy(source, target, source.size(), CloudDriveBase::kProgressDownload)) {
        target.cancel();
        meta.clear();
        return isCancelled() ? CloudDriveBase::kOperCancelled : CloudDriveBase::kOperLocalFileError;
    }
    if (!target.commit()) {
        meta.clear();
        return CloudDriveBase::kOperLocalFileError;
    }
    return CloudDriveBase::kOperOk;
}

int FolderObjectStore::putObject(const QString& name, const QString& localFile, const Metadata& meta)
{
    if (!acceptsName(name)) {
        return CloudDriveBase::kOperBadRequest;
    }
    QJsonObject metaObject;
    for (auto it = meta.begin(); it != meta.end(); ++it) {
        if (!isValidMetaKey(it.key()) || !isValidMetaValue(it.value())) {
            return CloudDriveBase::kOperBadRequest;
        }
        metaObject.insert(it.key().toLower(), it.value());
    }
    QFile source;
    if (PrivateFiles::openForReading(source, localFile) != PrivateFiles::OpenResult::Opened) {
        return CloudDriveBase::kOperLocalFileError;
    }
    // The folder, objects and metadata hold the vault: the user's only.
    if (!PrivateFiles::makeFolder(m_folder)) {
        return CloudDriveBase::kOperNetworkError;
    }
    PrivateSaveFile target(objectPath(name));
    if (!target.open()) {
        return CloudDriveBase::kOperNetworkError;
    }
    if (!copy(source, target, source.size(), CloudDriveBase::kProgressUpload)) {
        target.cancel();
        return isCancelled() ? CloudDriveBase::kOperCancelled : CloudDriveBase::kOperLocalFileError;
    }
    // The object first, then its metadata: a reader in between sees the new
    // object with the old metadata, which fails its MD5 check rather than
    // passing a wrong file.
    if (!target.commit()) {
        return CloudDriveBase::kOperNetworkError;
    }
    if (!PrivateFiles::writeFile(objectPath(name) + kMetaSuffix,
                                 QJsonDocument(metaObject).toJson(QJsonDocument::Indented))) {
        return CloudDriveBase::kOperNetworkError;
    }
    return CloudDriveBase::kOperOk;
}
