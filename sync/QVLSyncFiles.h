#pragma once

#include <QByteArray>
#include <QString>

// The files the sync engine keeps beside the vault file, and how it writes
// them. Each is written completely under a temporary name in the same
// folder, readable by the user only (0600), and renamed into place, so that
// a file of these names is always whole.
//   <vault>.base        the vault as it was synced last (uploaded or
//                       downloaded): the common ancestor of a merge
//   <vault>.cloud       a downloaded cloud copy while a merge reads it
//   <vault>.merge       a merged vault waiting to take the vault's place
//   <vault>.merge.json  the record of a merge whose merged vault exists:
//                       what to check before it may take the vault's place
namespace QVLSyncFiles {

QString basePath(const QString& vaultPath);
QString cloudPath(const QString& vaultPath);
QString mergedPath(const QString& vaultPath);
QString journalPath(const QString& vaultPath);

// Copies source to target (replacing it in one step); the copy is
// readable and writable by the user only.
bool copyPrivate(const QString& source, const QString& target);
// Writes bytes to path the same way.
bool writePrivate(const QString& path, const QByteArray& bytes);

} // namespace QVLSyncFiles
