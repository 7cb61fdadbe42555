#pragma once

#include <QFileDevice>
#include <QString>

class QByteArray;
class QFile;

// The one place that makes the files and folders holding the user's data.
// They are private to the user whatever the umask: every folder the program
// creates is 0700, every file 0600. A file is never rewritten in place: the
// new content goes into a file beside the target (PrivateSaveFile), which is
// synced and then renamed over the target, and the folder is synced after the
// rename, so that a crash at any moment leaves the old file or the new one.
namespace PrivateFiles {

constexpr QFileDevice::Permissions kFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kFolderPermissions
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Creates folder and every missing parent, each new one 0700; folders that
// exist keep their mode. True when folder is a folder afterwards.
bool makeFolder(const QString& folder);

// Creates an empty 0600 file at path when nothing is there, for files that
// another library fills (SQLite creates a new database world-readable). True
// when path is a regular file afterwards, new or not; an existing file is
// left as it is.
bool createFile(const QString& path);

// Replaces path whole with bytes (a new 0600 file, synced, renamed over it).
// False, with path as it was, when the file cannot be written in full.
bool writeFile(const QString& path, const QByteArray& bytes);

// Renames the finished file temp (in target's folder) over target in one
// step: temp is made 0600 and synced first, the folder is synced after. On
// failure target is untouched and temp stays for the caller to remove.
bool replaceFile(const QString& temp, const QString& target);

// Flushes the entries of folder (a rename, a new or removed file) to disk.
bool syncFolder(const QString& folder);

// Opening a file that comes from outside (an import, an object in the cloud
// folder) for reading.
enum class OpenResult {
    Opened,
    Missing, // nothing at path
    NotRegular, // a folder, FIFO, socket or device: refused without reading
    Failed, // there, but it cannot be opened (no permission, I/O error)
};
// Opens path read-only when it is a regular file (links followed). A FIFO or
// device is refused without being opened for reading, and the open itself
// never blocks, also when the file is swapped for a FIFO in between.
OpenResult openForReading(QFile& file, const QString& path);

// Whether path names the existing file at other (also through links).
bool isSameFile(const QString& path, const QString& other);

} // namespace PrivateFiles
