#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

class QSqlQuery;

// The vault: one encrypted SQLite file with the account row, the labels, the
// field names and the password records, and the one connection on it. The
// connection opens on the first query; every operation opens it first and
// returns its failure value when that fails.
class QVLData
{
public:
    // The process-wide vault on the default path.
    static QVLData& instance();

    // A vault on path (empty: the default Data.qvld in the documents data
    // folder) reached through the named connection.
    explicit QVLData(const QString& path = QString(), const QString& connectionName = kConnectionName);
    virtual ~QVLData();

    QVLData(const QVLData&) = delete;
    QVLData& operator=(const QVLData&) = delete;

    static const QString kConnectionName;
    static const QString kTestConnectionName;
    static const QString kUserName;
    static const QString kDefaultVaultKey;
    static const QString kDataFileName;
    static const QString kLoginPage;
    static const QString kNewDataPage;

    // The key that vault files are opened with: the setting "VaultKey", by
    // default the program's fixed vault key.
    static QString vaultKey();

    // ---- Location and connection ----
    void setDataFilePath(const QString& path);
    QString dataFilePath() const { return m_path; }
    QString connectionName() const { return m_connectionName; }
    bool openDatabase();
    void closeDatabase();
    bool isOpen() const;
    // The connection handle, for the file operations that work on it directly.
    QSqlDatabase database() const { return m_db; }
    bool beginTransaction();
    bool commitTransaction();
    bool rollbackTransaction();

    // One column of the account row; only the account table's own column
    // names are accepted, anything else gives the empty text.
    QString selectUserValue(const QString& column);
    QString getEmail();
    QString getVerifyCode();
    QString getLastModifyTime();
    QString getCreateTime();
    QString getCloudDriveInfo();
    QString getExternSeting();

    // Whether path holds a vault that opens with the vault key and has the
    // account table. A missing file fails without being created.
    static bool testDataFile(const QString& path);
    // Stamps LastModifyTime (UTC seconds; 0 = now) on the open connection.
    bool updateLastModifyTime(uint time = 0);

    // ---- Start-up ----
    // The login page ("login" face for a usable vault file, else "newdata")
    // as an application page address.
    QString startPageUrl() const;
    // Shows the start page through the login dialog runner; true when the
    // page accepted (logged in or created a vault).
    bool initQVLData();
    // The higher layer that owns dialogs installs the runner; it gets the page
    // address and returns whether the dialog was accepted.
    static void setLoginDialogRunner(std::function<bool(const QString& pageUrl)> runner);

    // ---- Creation ----
    bool createNewQVLData(const QString& email, const QString& phone, const QString& password);
    bool createUserTabel();
    bool CreateLabelsTable();
    bool CreateFieldsTable();
    bool CreatePasswordTable();
    bool initLabelsTable();
    bool initFieldsTable();
    bool initPasswordTable();
    // The sample records file beside the current language file.
    static QString samplesFilePath();

    // ---- Cloud-drive settings (account row) ----
    // Replaces "Counter" or "CloudDriveName" in the cloud-drive settings.
    bool setCloudDriveInfoValue(const QString& name, const QString& value);

    // ---- Master password, verify code, recovery ----
    QString makePasswordHash(const QString& password, qint64 time = 0);
    bool checkPassword(const QString& email, const QString& password);
    static QString makeVerifyCode(const QString& email, const QString& password);
    // Changes the master password: re-encrypted records, hash, verify code and
    // recovery time change together or not at all.
    bool resetPassword(const QString& newPassword);
    bool resetAllFieldsByNewPassword(const QString& newHash);
    bool reloadPasswordKey();
    bool setExternSetingValue(const QString& name, const QString& value);
    QString getExternSetingValue(const QString& name);
    QString getLastVerifyCode();
    QString makeValidateNum();
    // True when number is the current recovery number (never for an empty one).
    bool checkValidateNum(const QString& number);
    QString getRecoverData(const QString& email);
    static QString getRecoverUrl();

    // Test seam: the re-encryption fails before the record with this index
    // (0-based); -1 turns it off.
    void setReencryptFailureAt(int recordIndex) { m_reencryptFailureAt = recordIndex; }

    // ---- Records, labels, field names ----
    QString getAllPasswordData();
    QString getAllLabelsData();
    QString getAllFields();
    int addPasswordData(const QString& dataJson);
    int InsertDataToDatabase(QSqlQuery& query, const QString& dataJson);
    bool updatePasswordData(const QString& dataJson);
    bool deletePasswordData(const QString& id);
    bool emptyTrash();
    int addNewLabel(const QString& name);
    bool renameLabel(const QString& id, const QString& newName);
    bool deleteLabel(const QString& id);
    bool addFieldData(const QString& name);

    // ---- The vault as a file (backup, restore, compress, export, import) ----
    // The open dialog for an existing vault file; the chosen path, empty when cancelled.
    QString selectExistingDataFile();
    // Puts the vault file at path in this vault's place: 0 done, 1 not a usable
    // vault (or the copy failed; the vault file is then untouched), 2 empty path.
    int recoverDataFile(const QString& path);
    // Saves a copy of the vault file where the user chooses; the chosen path,
    // empty when cancelled or when the copy failed.
    QString backupDataFile();
    // Closes the connection and deletes the vault file.
    void clearDataFile();
    // Asks for a target and writes the export document or the CSV file.
    bool exportDatas();
    bool exportToQVLE(const QString& path);
    bool exportToCSV(const QString& path);
    // The two export texts.
    QString exportDocumentText();
    QString exportCsvText();
    // UTF-8 with byte-order mark into a new file readable by the user only.
    static bool writeTextFile(const QString& path, const QString& text);
    // Rebuilds the vault file into a compact copy that replaces it once it is
    // complete; false (file untouched) on any failure.
    bool compressDatabase();
    // Reads an export document ("QVLE") or a CSV file ("CSV") into the vault.
    bool importFromFile(const QString& path, const QString& type);
    // Documents data folder + "Quiverlock_" + today's local date + suffix (".qvld").
    static QString proposedFileName(const QString& suffix);
    // Records must not be written: no record key is set while the vault has
    // an account or records that call for one (they would be stored in clear).
    bool recordWritesLocked();

private:
    static std::function<bool(const QString&)>& loginDialogRunner();
    bool copyTablesFrom(const QString& sourcePath);
    bool createTable(const char* createSql, const char* indexSql);
    QString listOfNames(const char* selectSql);
    bool reencryptRecords(const QString& oldKey, const QString& newKey);
    QString recordKeyOrStored();

    QString m_path;
    QSqlDatabase m_db;
    QString m_connectionName;
    int m_reencryptFailureAt = -1;
    // True while a password change re-encrypts the records: events run
    // meanwhile, and a record written then would be under the wrong key, so
    // record writes are refused until the change has ended.
    bool m_rekeying = false;
};
