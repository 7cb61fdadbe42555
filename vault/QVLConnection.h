#pragma once

#include <QSqlDatabase>
#include <QString>
#include <memory>

class QVLFileKey;

// The vault file's database connection and its schema. The connection is
// registered under a name of its own, opens on first use, and opens again on
// whatever file lies at the path after it was closed (a restored or
// downloaded vault). A standard vault file opens under the vault key (the
// setting "VaultKey"); a protected one under the file key made from the
// master password (QVLFileKey), which the connection holds while the vault
// is unlocked.
class QVLConnection
{
public:
    // What a file at a vault path is, as far as can be told without a password.
    enum class FileKind {
        Missing, // no file
        Standard, // opens under the vault key and has the account table
        // Does not open under the vault key, size a positive multiple of 1024,
        // no plain SQLite header: may be a protected vault.
        Protected,
        Unknown, // anything else (empty, a text, a folder)
    };

    static const QString kDefaultConnectionName;
    static const QString kTestConnectionName;
    static const QString kUserName;
    static const QString kDefaultVaultKey;
    static const QString kDataFileName;

    // path empty: the default vault file, Data.qvld in the documents data folder.
    QVLConnection(const QString& path, const QString& connectionName);
    ~QVLConnection();

    QVLConnection(const QVLConnection&) = delete;
    QVLConnection& operator=(const QVLConnection&) = delete;

    // The key that vault files are opened with: the setting "VaultKey", by
    // default the program's fixed vault key.
    static QString vaultKey();
    // Whether path holds a vault that opens with the vault key and has the
    // account table. A missing file fails without being created.
    static bool testDataFile(const QString& path);
    // The same under a file key (null: the vault key).
    static bool testDataFile(const QString& path, const QVLFileKey* key);
    // Whether an open connection is on a vault: it has the account table.
    static bool holdsVault(const QSqlDatabase& db);
    static FileKind fileKind(const QString& path);
    // What a file that has just failed to open under the vault key (not for
    // being busy) needs besides to count as Protected: a positive multiple of
    // 1024 bytes, no plain SQLite header. It reads only the first bytes:
    // fileKind's own try of the vault key costs a key derivation in SQLCipher.
    static bool mayBeProtected(const QString& path);
    // The text the driver takes as the file key: the raw key of key, or the
    // vault key when key is null. Wipe it once used.
    static QString keyText(const QVLFileKey* key);

    // The file key of a protected vault (null: a standard vault). Setting or
    // dropping it closes the connection; the key is wiped when dropped.
    void setFileKey(std::unique_ptr<QVLFileKey> key);
    void dropFileKey();
    const QVLFileKey* fileKey() const { return m_fileKey.get(); }
    bool hasFileKey() const { return m_fileKey != nullptr; }

    void setPath(const QString& path);
    QString path() const { return m_path; }
    QString connectionName() const { return m_connectionName; }

    bool open();
    void close();
    bool isOpen() const;
    QSqlDatabase database() const { return m_db; }
    // Closes the connection and drops the handle, so that the registration
    // can be removed.
    void release();

    bool beginTransaction();
    // Commits; a commit that fails is rolled back and reported as false.
    bool commitTransaction();
    bool rollbackTransaction();

    // Changes when the connection writes a row or opens again (perhaps on
    // another file): two equal marks mean that what was read in between is
    // still what the vault holds, as far as this program changed it.
    quint64 changeMark();

    // Stamps LastModifyTime (UTC seconds; 0 = now) on the open connection:
    // every change to the vault does.
    bool updateLastModifyTime(uint time = 0);

    // The four tables and their indexes. The tables are created only when
    // missing; the indexes are not, so creating the labels, fields or
    // password table again on a file that has it reports false.
    bool createUserTabel();
    bool CreateLabelsTable();
    bool CreateFieldsTable();
    bool CreatePasswordTable();

private:
    QString m_path;
    QString m_connectionName;
    QSqlDatabase m_db;
    std::unique_ptr<QVLFileKey> m_fileKey;
    quint64 m_openings = 0;
};
