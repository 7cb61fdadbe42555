#include "vault/QVLFiles.h"

#include "support/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <fcntl.h>
#include <unistd.h>

namespace QVLFiles {

namespace {

constexpr qint64 kChunk = 1 << 20;

} // namespace

bool syncFolderOf(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

QString syncBasePath(const QString& vaultPath)
{
    return vaultPath + QStringLiteral(".base");
}

bool renameAside(const QString& path, const QString& newPath)
{
    // A second name first (which fails where newPath exists), then the old
    // name goes: the file is never without a name and nothing is replaced.
    const QByteArray from = QFile::encodeName(path);
    if (::link(from.constData(), QFile::encodeName(newPath).constData()) != 0) {
        return false;
    }
    if (::unlink(from.constData()) != 0) {
        ::unlink(QFile::encodeName(newPath).constData());
        return false;
    }
    syncFolderOf(newPath);
    return true;
}

bool copyOver(const QString& source, const QString& target, const std::function<bool(const QString&)>& verify)
{
    QFile in;
    if (target.isEmpty() || PrivateFiles::openForReading(in, source) != PrivateFiles::OpenResult::Opened) {
        return false;
    }
    // QTemporaryFile creates the file for the user only.
    QTemporaryFile temp(target + QStringLiteral(".XXXXXX"));
    if (!temp.open() || !temp.setPermissions(PrivateFiles::kFilePermissions)) {
        return false;
    }
    qint64 copied = 0;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kChunk);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            return false;
        }
        if (temp.write(chunk) != chunk.size()) {
            return false;
        }
        copied += chunk.size();
    }
    if (in.error() != QFileDevice::NoError || copied != in.size() || !temp.flush() || ::fsync(temp.handle()) != 0) {
        return false;
    }
    const QString tempPath = temp.fileName();
    temp.close();
    if (QFileInfo(tempPath).size() != copied) {
        return false;
    }
    if (verify && !verify(tempPath)) {
        return false;
    }
    if (!PrivateFiles::replaceFile(tempPath, target)) {
        return false;
    }
    temp.setAutoRemove(false);
    return true;
}

bool moveOver(const QString& temp, const QString& target)
{
    return PrivateFiles::replaceFile(temp, target);
}

bool writeUserOnly(const QString& path, const QByteArray& bytes)
{
    return PrivateFiles::writeFile(path, bytes);
}

bool isSameFile(const QString& path, const QString& other)
{
    return PrivateFiles::isSameFile(path, other);
}

} // namespace QVLFiles
