#pragma once

#include <QString>

class QVLConnection;
class QVLFileKey;

// Complete copies of a vault file under a key of their own: the compact copy
// that compress makes, the copy under a new file key that protecting or
// unprotecting a vault makes, and the copy that a protected vault's password
// change makes. A copy is written beside the vault and takes its place only
// once it is complete and checked (QVLFiles::moveOver); the vault stays as it
// was until then. A key of null means the vault key (a standard vault file).
namespace QVLVaultCopy {

// Writes a new file at targetPath under targetKey holding every row of the
// vault at sourcePath (read under sourceKey): the four tables with their
// indexes, the same row ids and the same AUTOINCREMENT counters. Whatever was
// at targetPath goes first. True when every table got all its rows.
bool write(const QString& sourcePath, const QVLFileKey* sourceKey, const QString& targetPath,
           const QVLFileKey* targetKey);

// Opens the file at copyPath afresh under copyKey and checks it: SQLite's
// integrity check passes, it has the account row, and every table holds as
// many rows as the vault at sourcePath (read under sourceKey); with
// sameContent, exactly the same rows.
bool check(const QString& copyPath, const QVLFileKey* copyKey, const QString& sourcePath, const QVLFileKey* sourceKey,
           bool sameContent);

// Attaches the vault file at path under key to the open connection as schema
// (a plain name); false when it does not open under that key.
bool attach(QVLConnection& connection, const QString& path, const QVLFileKey* key, const QString& schema);

// Removes a file that SQLite wrote and the journal it may have left beside it.
void removeDatabaseFile(const QString& path);

} // namespace QVLVaultCopy
