#include "vault/QVLFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QVLFiles {

namespace {

constexpr qint64 kChunk = 1 << 20;

bool syncFile(QFile& file)
{
    return file.flush() && ::fsync(file.handle()) == 0;
}

bool renameOver(const QString& from, const QString& to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        return false;
    }
    // The rename itself reaches the disk only with its folder.
    syncFolderOf(to);
    return true;
}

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
    QFile in(source);
    if (target.isEmpty() || !in.open(QIODevice::ReadOnly)) {
        return false;
    }
    // QTemporaryFile creates the file for the user only; the permissions
    // wanted for the target are set once the content is complete.
    QTemporaryFile temp(target + QStringLiteral(".XXXXXX"));
    if (!temp.open()) {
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
    if (in.error() != QFileDevice::NoError || copied != in.size() || !syncFile(temp)) {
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
    const QFile::Permissions permissions = QFile::exists(target) ? QFile::permissions(target) : in.permissions();
    QFile::setPermissions(tempPath, permissions);
    if (!renameOver(tempPath, target)) {
        return false;
    }
    temp.setAutoRemove(false);
    return true;
}

bool moveOver(const QString& temp, const QString& target)
{
    if (!QFile::exists(temp)) {
        return false;
    }
    if (QFile::exists(target)) {
        QFile::setPermissions(temp, QFile::permissions(target));
    }
    return renameOver(temp, target);
}

bool writeUserOnly(const QString& path, const QByteArray& bytes)
{
    QFile::remove(path);
    // Created exclusively, so the mode is ours and no link is followed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    const bool written = file.write(bytes) == bytes.size() && syncFile(file);
    file.close();
    return written;
}

bool isSameFile(const QString& path, const QString& other)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(other).canonicalFilePath();
}

} // namespace QVLFiles
