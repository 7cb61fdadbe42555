#pragma once

#include "vault/QVLConnection.h"
#include "vault/QVLFileKey.h"
#include "vault/QVLInteraction.h"
#include "vault/QVLProtection.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>

class QSqlQuery;
class QVLAccount;
class QVLConnection;
class QVLHealthCheck;
class QVLNameLists;
class QVLRecordStore;
class QVLRecovery;
class QVLVaultFile;

// The vault: one encrypted SQLite file with the account row, the labels, the
// field names and the password records, and the one connection on it. It is
// the single entry point the rest of the program uses; each operation is
// carried out by one of its parts:
//   QVLConnection   the connection and the schema
//   QVLAccount      the account row and the credentials
//   QVLRecovery     the recovery of a forgotten master password
//   QVLRecordStore  the password records (through QVLRecordCodec), with their history;
//                   the main page's list (QVLListText), read ahead on a thread (QVLListReader)
//   QVLHealthCheck  the health check of the records' passwords
//   QVLNameLists    the labels and the field names
//   QVLVaultFile    the vault as a file: pick, restore, back up, clear, compress
//   QVLProtection   protected vaults: unlock, lock, protect, unprotect, their password change
//   QVLExport_QVLE, QVLExport_CSV, QVLImport_QVLE, QVLImport_CSV  the two exports and the import
// The connection opens on the first query; every operation opens it first
// and returns its failure value when that fails (the list's reader alone
// opens a connection of its own, on its thread). A standard vault file opens
// under the vault key; a protected one only under the file key made from the
// e-mail address and master password (unlock), which the vault holds until it
// locks. The vault shows no window:
// the login page, file dialogs and the busy sign come from the layer above
// (QVLInteraction).
class QVLData
{
public:
    // The process-wide vault on the default path.
    static QVLData& instance();

    // A vault on path (empty: the default Data.qvld in the documents data
    // folder) reached through the named connection (empty: "QVLConnect").
    explicit QVLData(const QString& path = QString(), const QString& connectionName = QString());
    virtual ~QVLData();

    QVLData(const QVLData&) = delete;
    QVLData& operator=(const QVLData&) = delete;

    // ---- What the layer above answers (installed once at start-up) ----
    static void setLoginDialogRunner(QVLInteraction::LoginDialogRunner runner);
    static void setFileChooser(QVLInteraction::FileChooser chooser);
    static void setBusyIndicator(QVLInteraction::BusyIndicator indicator);

    // ---- Location and connection (QVLConnection) ----
    void setDataFilePath(const QString& path);
    QString dataFilePath() const;
    QString connectionName() const;
    bool openDatabase();
    void closeDatabase();
    bool isOpen() const;
    // The connection handle, for the importers, tests and benchmarks that run statements on it.
    QSqlDatabase database() const;
    bool beginTransaction();
    // Commits; a commit that fails is rolled back and reported as false.
    bool commitTransaction();
    bool rollbackTransaction();
    // Whether path holds a vault that opens with the vault key and has the
    // account table. A missing file fails without being created.
    static bool testDataFile(const QString& path);
    // Stamps LastModifyTime (UTC seconds; 0 = now) on the open connection.
    bool updateLastModifyTime(uint time = 0);

    // The shortest new master password the program's entries accept (the
    // pages, the script objects, the command-line tool); the vault itself
    // takes any password, as existing vaults may have shorter ones.
    static constexpr int kMinMasterPasswordLength = 8;

    // ---- Protected vaults (QVLProtection) ----
    using FileKind = QVLConnection::FileKind;
    using UnlockResult = QVLProtection::UnlockResult;
    using ChangeResult = QVLProtection::ChangeResult;
    using KeyProgress = QVLFileKey::Progress;
    // What lies at path, told without a password.
    static FileKind fileKind(const QString& path);
    FileKind fileKind() const;
    // The one way to open the vault file with an e-mail address and master
    // password, for both kinds of vault (see QVLProtection::unlock).
    UnlockResult unlock(const QString& email, const QString& password, const KeyProgress& progress = KeyProgress());
    // The record key, the file key and the connection go; the vault is locked.
    void lock();
    // The vault is open under a file key from the master password.
    bool isProtected() const;
    // A protected vault is unlocked, or a standard vault has its record key.
    bool isUnlocked() const;
    // A protected-vault operation runs (with the event loop going meanwhile).
    bool isBusy() const;
    // An unlocked standard vault becomes a protected one, or the reverse.
    ChangeResult protectVault(const QString& password, const KeyProgress& progress = KeyProgress());
    ChangeResult unprotectVault(const QString& password, const KeyProgress& progress = KeyProgress());
    // A new protected vault on this path (the account, labels, samples as
    // createNewQVLData makes them, under the file key of email and password).
    bool createProtectedQVLData(const QString& email, const QString& phone, const QString& password,
                                const KeyProgress& progress = KeyProgress());
    // A copy of the file key in use (null for a standard vault): the base and
    // cloud copies of a protected vault open under it.
    std::unique_ptr<QVLFileKey> fileKeyCopy() const;
    // The file key the vault file opens under from now on (null: the vault key).
    void setFileKey(std::unique_ptr<QVLFileKey> key);
    // The cloud verifier of the file key in use; empty for a standard vault.
    QString cloudVerifier() const;
    // The cloud verifier that the last password change replaced.
    QString getLastCloudVerifier();

    // ---- Start-up and creation ----
    // The login page ("login" face for a usable vault file, else "newdata")
    // as an application page address.
    QString startPageUrl() const;
    // Shows the start page through the login dialog runner; true when the
    // page accepted (logged in or created a vault).
    bool initQVLData();
    // Opens the connection on a standard vault at the path (one that opens
    // under the vault key and has the account table); false, closed, for
    // anything else.
    bool openStandardVault();
    // A new vault on this path: the account, the sample labels, the
    // field-name table, the sample records. Refused where an account exists.
    bool createNewQVLData(const QString& email, const QString& phone, const QString& password);
    bool createUserTabel();
    bool CreateLabelsTable();
    bool CreateFieldsTable();
    bool CreatePasswordTable();
    bool initLabelsTable();
    bool initFieldsTable();
    bool initPasswordTable();

    // ---- Account row (QVLAccount) ----
    // One column of the account row; only the table's own column names are
    // accepted, anything else gives the empty text.
    QString selectUserValue(const QString& column);
    QString getEmail();
    QString getVerifyCode();
    QString getLastModifyTime();
    QString getCreateTime();
    QString getCloudDriveInfo();
    QString getExternSeting();
    // Replaces "Counter" or "CloudDriveName" in the cloud-drive settings.
    bool setCloudDriveInfoValue(const QString& name, const QString& value);
    bool setExternSetingValue(const QString& name, const QString& value);
    QString getExternSetingValue(const QString& name);
    QString getLastVerifyCode();

    // ---- Master password and record key (QVLAccount) ----
    QString makePasswordHash(const QString& password, qint64 time = 0);
    // Whether email and password open the vault (unlock() succeeds).
    bool checkPassword(const QString& email, const QString& password);
    static QString makeVerifyCode(const QString& email, const QString& password);
    // Changes the master password: re-encrypted records, hash, verify code and
    // recovery time change together or not at all. Record writes are refused
    // while it runs. A protected vault also gets the new file key, in the
    // same single replacement of the file.
    bool resetPassword(const QString& newPassword, const KeyProgress& progress = KeyProgress());
    bool resetAllFieldsByNewPassword(const QString& newHash);
    bool reloadPasswordKey();

    // ---- Recovery of a forgotten master password (QVLRecovery) ----
    static QString getRecoverUrl();
    QString getRecoverData(const QString& email);
    QString makeValidateNum();
    // True when number is the current recovery number (never for an empty one).
    bool checkValidateNum(const QString& number);

    // ---- Records (QVLRecordStore) ----
    QString getAllPasswordData();
    // The record list for the main page: each icon once, records in title
    // order (see QVLRecordStore::getPasswordList).
    QString getPasswordList();
    // The same in parts, read on a thread of its own; a reading can be
    // started ahead (see QVLRecordStore::getPasswordListPart).
    QString getPasswordListPart(bool first);
    void startListReading();
    // Stops the list's reading and the health check running in the background.
    void stopBackgroundWork();
    // One record's text; "" when no record has that id.
    QString getPasswordData(const QString& id);
    int addPasswordData(const QString& dataJson);
    int InsertDataToDatabase(QSqlQuery& query, const QString& dataJson);
    bool updatePasswordData(const QString& dataJson);
    bool deletePasswordData(const QString& id);
    bool emptyTrash();
    // Records must not be written: no record key is set while the vault has
    // an account or records that call for one (they would be stored in clear).
    bool recordWritesLocked();

    // ---- Password health (QVLHealthCheck) ----
    // The health report of the records' passwords as a JSON text; "" when
    // the vault cannot be read.
    QString getPasswordHealth();
    // The same without waiting: {"pending":true} until the check running in
    // the background has its report (see QVLHealthCheck::reportSoon).
    QString getPasswordHealthSoon();
    // The other records that use this password: [{"id","title"}] ("" on failure).
    QString getPasswordUses(const QString& password, const QString& exceptId);
    QVLHealthCheck& healthCheck();

    // ---- Labels and field names (QVLNameLists) ----
    QString getAllLabelsData();
    QString getAllFields();
    int addNewLabel(const QString& name);
    bool renameLabel(const QString& id, const QString& newName);
    bool deleteLabel(const QString& id);
    bool addFieldData(const QString& name);

    // ---- The vault as a file (QVLVaultFile) ----
    // The open dialog for an existing vault file; the chosen path, empty when cancelled.
    QString selectExistingDataFile();
    // Puts the vault file at path in this vault's place: 0 done, 1 not a usable
    // vault (or the copy failed; the vault file is then untouched), 2 empty path.
    // Usable: a standard vault file or one under the file key in use.
    int recoverDataFile(const QString& path);
    // The same for a protected vault file made with another e-mail or master
    // password: 3 when email and password do not open it.
    int recoverDataFile(const QString& path, const QString& email, const QString& password,
                        const KeyProgress& progress = KeyProgress());
    // Saves a copy of the vault file where the user chooses, replacing a file
    // the user chose to replace; the chosen path, empty when cancelled or
    // refused (the vault file itself, or a link to it) or when the copy
    // failed (lastFileError() tells which).
    QString backupDataFile();
    // Closes the connection and deletes the vault file.
    void clearDataFile();
    // Locks the vault and renames its file to a dated name beside it; the new
    // path, empty when there is no file or it could not be renamed.
    QString setAsideDataFile();
    // Rebuilds the vault file into a compact copy that replaces it once it is
    // complete; false (file untouched) on any failure.
    bool compressDatabase();

    // ---- Export and import (QVLExport, QVLImport and their formats) ----
    // Asks for a target and writes the export document or the CSV file.
    bool exportDatas();
    bool exportToQVLE(const QString& path);
    bool exportToCSV(const QString& path);
    // The CSV for other password managers: asks for a target, or writes to path.
    bool exportForManagers();
    bool exportForManagersTo(const QString& path);
    // UTF-8 with byte-order mark into a new file readable by the user only.
    static bool writeTextFile(const QString& path, const QString& text);
    // Reads an export document ("QVLE"), a CSV file ("CSV", the program's
    // own or another password manager's) or a Bitwarden JSON export ("JSON")
    // into the vault.
    bool importFromFile(const QString& path, const QString& type);
    // The same, saying what happened: {"ok":bool,"error":text,"added":n,"skipped":n,"format":text};
    // error is the reason of a refusal (a QVLImport::kError text, also lastFileError()).
    QString importFromFileWithResult(const QString& path, const QString& type);
    // The first records a file would add, as they will be stored, written
    // nowhere: {"ok","format","count","records":[{"title","user","url","labels","star"}]}.
    static QString previewImport(const QString& path, const QString& type);
    // The names of the formats the import reads, as a JSON array.
    static QString importFormats();

    // Why the last backup or import failed, for the page to say in the
    // user's words: empty when it succeeded, was cancelled or failed for no
    // reason of its own; else a reason of QVLVaultFile (backup) or QVLImport
    // (import), such as "sameAsVault", "tooLarge" or "encoding".
    QString lastFileError() const;

private:
    bool createNewQVLDataUnderKey(const QString& email, const QString& phone, const QString& password);

    // Declared in the order they depend on each other.
    std::unique_ptr<QVLConnection> m_connection;
    std::unique_ptr<QVLRecordStore> m_records;
    std::unique_ptr<QVLNameLists> m_names;
    std::unique_ptr<QVLAccount> m_account;
    std::unique_ptr<QVLRecovery> m_recovery;
    std::unique_ptr<QVLVaultFile> m_file;
    std::unique_ptr<QVLHealthCheck> m_health;
    std::unique_ptr<QVLProtection> m_protection;
    QString m_lastFileError;
};
