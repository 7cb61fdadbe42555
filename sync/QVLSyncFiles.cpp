#include "sync/QVLSyncFiles.h"

#include "support/PrivateFiles.h"
#include "vault/QVLFiles.h"

#include <QFile>
#include <QTemporaryFile>

#include <unistd.h>

namespace QVLSyncFiles {

namespace {

constexpr qint64 kChunk = 1 << 20;

// A new file beside target, 0600, renamed over target once write() has
// filled it and it is on disk.
template <typename Fill> bool replaceWith(const QString& target, Fill write)
{
    if (target.isEmpty()) {
        return false;
    }
    // QTemporaryFile creates its file for the user only.
    QTemporaryFile temp(target + QStringLiteral(".XXXXXX"));
    if (!temp.open() || !write(temp) || !temp.flush() || ::fsync(temp.handle()) != 0) {
        return false;
    }
    temp.close();
    // 0600 whatever the umask, and the folder synced after the rename.
    if (!PrivateFiles::replaceFile(temp.fileName(), target)) {
        return false;
    }
    temp.setAutoRemove(false);
    return true;
}

} // namespace

QString basePath(const QString& vaultPath)
{
    return QVLFiles::syncBasePath(vaultPath);
}

QString cloudPath(const QString& vaultPath)
{
    return vaultPath + QStringLiteral(".cloud");
}

QString mergedPath(const QString& vaultPath)
{
    return vaultPath + QStringLiteral(".merge");
}

QString journalPath(const QString& vaultPath)
{
    return vaultPath + QStringLiteral(".merge.json");
}

bool copyPrivate(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    return replaceWith(target, [&in](QFile& out) {
        qint64 copied = 0;
        while (!in.atEnd()) {
            const QByteArray chunk = in.read(kChunk);
            if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
                return false;
            }
            copied += chunk.size();
        }
        return in.error() == QFileDevice::NoError && copied == in.size();
    });
}

bool writePrivate(const QString& path, const QByteArray& bytes)
{
    return replaceWith(path, [&bytes](QFile& out) { return out.write(bytes) == bytes.size(); });
}

} // namespace QVLSyncFiles
