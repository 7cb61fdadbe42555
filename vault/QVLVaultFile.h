#pragma once

#include <QString>
#include <memory>

class QDateTime;
class QVLConnection;
class QVLFileKey;

// The vault as a file: picking an existing vault file, putting one in the
// vault's place (restore), saving a copy (backup), deleting it (clear) and
// rebuilding it into a compact copy (compress). The vault file is only ever
// replaced by a complete new file renamed into its place, and the
// connection is closed while the file changes under it.
class QVLVaultFile
{
public:
    explicit QVLVaultFile(QVLConnection& connection);

    QVLVaultFile(const QVLVaultFile&) = delete;
    QVLVaultFile& operator=(const QVLVaultFile&) = delete;

    // Documents data folder + "Quiverlock_" + today's local date + suffix (".qvld").
    static QString proposedFileName(const QString& suffix);

    // The open dialog for an existing vault file; the chosen path, empty when cancelled.
    QString selectExistingDataFile();
    // Puts the vault file at path in this vault's place: 0 done, 1 not a usable
    // vault (or the copy failed; the vault file is then untouched), 2 empty path.
    // Usable: a standard vault file, or one under the file key in use. The
    // restored vault is locked until its own account logs in.
    int recoverDataFile(const QString& path);
    // The same for a protected vault file that opens under key (made from the
    // e-mail and master password it was made with).
    int recoverDataFile(const QString& path, std::unique_ptr<QVLFileKey> key);
    // Saves a copy of the vault file where the user chooses (a file the user
    // chose to replace is replaced by the complete copy); the chosen path,
    // empty when cancelled, refused or failed: lastError() then says
    // kErrorSameAsVault (the vault file itself or a link to it) or
    // kErrorCopyFailed.
    QString backupDataFile();
    // Why the last backup gave no copy; empty when it was made or cancelled.
    QString lastError() const { return m_lastError; }

    static const QString kErrorSameAsVault; // "sameAsVault"
    static const QString kErrorCopyFailed; // "copyFailed"
    // Closes the connection and deletes the vault file.
    void clearDataFile();
    // Renames the vault file to a dated name beside it (Data-20260105-093000.qvld)
    // and locks the vault; the new path, empty when there was no file or it
    // could not be renamed. Nothing is deleted.
    QString setAsideDataFile();
    static QString asideFileName(const QString& vaultPath, const QDateTime& when);
    // Rebuilds the vault file into a compact copy (same rows, same ids) that
    // replaces it once it is complete, and stamps LastModifyTime; false (file
    // untouched) on any failure.
    bool compressDatabase();

private:
    bool restoreCopy(const QString& path, std::unique_ptr<QVLFileKey> key);

    QVLConnection& m_connection;
    QString m_lastError;
};
