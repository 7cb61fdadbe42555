#pragma once

#include <QString>
#include <functional>

// File replacement for the vault's files that never loses the file being
// replaced: the new content is written beside the target and renamed into
// place only once it is complete (and, when asked, verified). The old file
// stays as it was on any failure. Every file made here is 0600 and the
// folder is synced after each rename (PrivateFiles).
namespace QVLFiles {

// Copies source to target through a temporary file in the target's folder.
// verify (optional) gets the finished temporary file's path and may refuse
// it. Only a regular file is copied; the target is 0600 afterwards.
bool copyOver(const QString& source, const QString& target,
              const std::function<bool(const QString&)>& verify = std::function<bool(const QString&)>());

// Renames a finished file (in the target's folder) over target in one step;
// target is 0600 afterwards. On failure the target is untouched and temp
// stays for the caller to remove.
bool moveOver(const QString& temp, const QString& target);

// Replaces path whole with bytes in a file that only the user can read and
// write (0600). False, path as it was, when it cannot be written in full.
bool writeUserOnly(const QString& path, const QByteArray& bytes);

// Flushes the folder that holds path to the disk, so that a rename in it
// (a file replaced, a file set aside) survives a crash of the system.
bool syncFolderOf(const QString& path);

// Renames path to newPath in the same folder, never over an existing file.
bool renameAside(const QString& path, const QString& newPath);

// The copy of the vault that the sync keeps beside it as it was last
// synced (the common ancestor of the next merge). It stays under the vault's
// own file key: protecting, unprotecting and a protected vault's password
// change take it along to the new key.
QString syncBasePath(const QString& vaultPath);

// Whether path names the existing file at other (also through links).
bool isSameFile(const QString& path, const QString& other);

} // namespace QVLFiles
