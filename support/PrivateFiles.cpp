#include "support/PrivateFiles.h"

#include "support/PrivateSaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFiles {

namespace {

constexpr mode_t kFileMode = S_IRUSR | S_IWUSR;
constexpr mode_t kFolderMode = S_IRWXU;

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

bool isFolder(const QByteArray& path)
{
    struct stat st
    {
    };
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates one folder level 0700 (the umask may take bits away, chmod puts
// them back); an existing folder is fine.
bool makeOneFolder(const QByteArray& path)
{
    if (::mkdir(path.constData(), kFolderMode) == 0) {
        return ::chmod(path.constData(), kFolderMode) == 0;
    }
    return errno == EEXIST && isFolder(path);
}

bool syncPath(const QByteArray& path, int flags)
{
    const int fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

bool makeFolder(const QString& folder)
{
    if (folder.isEmpty()) {
        return false;
    }
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(QDir(folder).absolutePath()));
    if (isFolder(nativePath(clean))) {
        return true;
    }
    // From the root down: the levels that exist are passed, the missing ones made.
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    for (const QString& part : parts) {
        path += QLatin1Char('/') + part;
        const QByteArray native = nativePath(path);
        if (!isFolder(native) && !makeOneFolder(native)) {
            return false;
        }
    }
    return isFolder(nativePath(clean));
}

bool createFile(const QString& path)
{
    const QByteArray native = nativePath(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kFileMode);
    if (fd >= 0) {
        const bool ok = ::fchmod(fd, kFileMode) == 0;
        ::close(fd);
        return ok;
    }
    struct stat st
    {
    };
    return errno == EEXIST && ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    PrivateSaveFile file(path);
    return file.open() && file.write(bytes) && file.commit();
}

bool syncFolder(const QString& folder)
{
    return syncPath(nativePath(folder), O_RDONLY | O_DIRECTORY);
}

bool replaceFile(const QString& temp, const QString& target)
{
    const QByteArray from = nativePath(temp);
    const QByteArray to = nativePath(target);
    struct stat st
    {
    };
    if (::stat(from.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    // The content is on disk and private before it takes the target's name.
    if (::chmod(from.constData(), kFileMode) != 0 || !syncPath(from, O_RDONLY)) {
        return false;
    }
    if (std::rename(from.constData(), to.constData()) != 0) {
        return false;
    }
    // The rename itself lasts only once the folder's entries are on disk.
    syncFolder(QFileInfo(target).absolutePath());
    return true;
}

OpenResult openForReading(QFile& file, const QString& path)
{
    const QByteArray native = nativePath(path);
    struct stat before
    {
    };
    if (::stat(native.constData(), &before) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? OpenResult::Missing : OpenResult::Failed;
    }
    if (!S_ISREG(before.st_mode)) {
        return OpenResult::NotRegular;
    }
    // O_NONBLOCK: should the name now lead to a FIFO, the open does not wait
    // for a writer; the check below then refuses it.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? OpenResult::Missing : OpenResult::Failed;
    }
    struct stat opened
    {
    };
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != before.st_dev
        || opened.st_ino != before.st_ino) {
        ::close(fd);
        return OpenResult::NotRegular;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return OpenResult::Failed;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return OpenResult::Failed;
    }
    return OpenResult::Opened;
}

bool isSameFile(const QString& path, const QString& other)
{
    struct stat a
    {
    };
    struct stat b
    {
    };
    return ::stat(nativePath(path).constData(), &a) == 0 && ::stat(nativePath(other).constData(), &b) == 0
        && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace PrivateFiles
