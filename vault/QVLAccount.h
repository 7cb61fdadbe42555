#pragma once

#include <QString>

class QVLConnection;
class QVLRecordStore;

// The account row (tb_user, row 1) and the credentials kept in it: the
// master password's hash (salted with the creation time), the verify code,
// the record key derived from the hash, the master-password change that
// re-encrypts every record, and the two JSON settings texts of the row
// (cloud drive, extension settings). The master password itself is never
// stored.
class QVLAccount
{
public:
    QVLAccount(QVLConnection& connection, QVLRecordStore& records);

    QVLAccount(const QVLAccount&) = delete;
    QVLAccount& operator=(const QVLAccount&) = delete;

    // ---- The row ----
    // One column of the row as text; only the table's own column names are
    // accepted, anything else (and any failure) gives the empty text.
    QString selectUserValue(const QString& column);
    QString getEmail();
    QString getVerifyCode();
    QString getLastModifyTime();
    QString getCreateTime();
    // The two JSON texts, decoded from their stored Base64 form.
    QString getCloudDriveInfo();
    QString getExternSeting();

    // Creates the table and the one account row (e-mail in lower case, hash
    // and verify code of password, creation time now, the cloud-drive
    // settings of a new vault) and unlocks the records with the new key.
    // Refused when the file already holds an account.
    bool create(const QString& email, const QString& phone, const QString& password);

    // Replaces "Counter" or "CloudDriveName" in the cloud-drive settings.
    bool setCloudDriveInfoValue(const QString& name, const QString& value);
    // The extension settings: "LastVerifyCode" (the verify code that the
    // last password change replaced) and, in a protected vault only,
    // "LastCloudVerifier" (the cloud verifier it replaced).
    bool setExternSetingValue(const QString& name, const QString& value);
    QString getExternSetingValue(const QString& name);
    QString getLastVerifyCode();
    // A protected vault's cloud verifier of the master password before the
    // last change ("LastCloudVerifier", beside "LastVerifyCode"); empty when
    // there is none.
    QString getLastCloudVerifier();

    // ---- Credentials ----
    // MD5(MD5(password) + creation time); time 0 takes the stored creation
    // time. Empty when the vault cannot be read.
    QString makePasswordHash(const QString& password, qint64 time = 0);
    // E-mail (any letter case) and password match: the record key is set from the stored hash.
    bool checkPassword(const QString& email, const QString& password);
    static QString makeVerifyCode(const QString& email, const QString& password);
    // Changes the master password: re-encrypted records, hash, verify code
    // and recovery time change together or not at all.
    bool resetPassword(const QString& newPassword);
    // Writes the whole change into this connection's file in one transaction
    // (lastCloudVerifier, when not null, kept as the one it replaced) without
    // switching the record key in use; the new hash goes to newHash. A
    // protected vault's change runs this on the copy under its new file key.
    bool applyPasswordChange(const QString& newPassword, const QString& lastCloudVerifier, QString* newHash);
    // Re-encrypts every record under the key of newHash; the key becomes
    // current once the records are committed under it.
    bool resetAllFieldsByNewPassword(const QString& newHash);
    // Sets the record key from the stored hash (after the vault file was replaced).
    bool reloadPasswordKey();

private:
    // The record key in use, or the one the stored hash gives when none is set.
    QString recordKeyOrStored();

    QVLConnection& m_connection;
    QVLRecordStore& m_records;
};
