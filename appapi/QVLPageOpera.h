#pragma once

#include "appapi/XPageOpera.h"
#include "vault/QVLData.h"

// The vault as the pages see it: every slot forwards to one operation of the
// vault and returns its result unchanged. It keeps the object name
// "XPageOpera", so a page that holds it has the application operations too.
class QVLPageOpera : public XPageOpera
{
    Q_OBJECT
public:
    QVLPageOpera(QVLData* data, QWebView* view = nullptr, XWebViewWindow* window = nullptr);
    ~QVLPageOpera() override;

    QVLData* data() const { return m_data; }

public slots:
    bool qvlDataFileExists();
    bool checkPassword(QString strEmail, QString strPSW) override;
    bool createNewQVLData(QString strEmail, QString strPhone, QString strPSW);
    bool checkValidataNum(QString strValidateNum);
    QString getRecoverUrl();
    QString getRecoverData(QString strEMail);
    QString getAllPasswordData();
    // The record list as the main page reads it: each distinct icon once,
    // records referring to theirs, and their order by title (see
    // QVLRecordStore::getPasswordList).
    QString getPasswordList();
    // The same list in parts: first = true begins a reading, false takes
    // the next part; "" when none is under way (see
    // QVLRecordStore::getPasswordListPart).
    QString getPasswordListPart(bool first);
    // One record's text, with its history ("" when no record has that id).
    QString getPasswordData(QString strDataID);
    QString getAllLabelsData();
    QString getAllFields();
    int addPasswordData(QString strDataJson);
    bool updatePasswordData(QString strDataJson);
    bool deletePasswordData(QString strDataID);
    bool addFieldData(QString strDataJson);
    QString openExistQVLData();
    int recoverQVLData(QString strFileName);
    QString BackupQVLDFile();
    // Why the last backup or import gave nothing, for the page to say in the
    // user's words: "" when it succeeded, was cancelled or failed for no
    // reason of its own; else a reason such as "sameAsVault" (a backup onto
    // the vault file itself), "tooLarge" or "encoding" (an import).
    QString lastFileError();
    void clearQVLData();
    int addNewLabel(QString strDataJson);
    bool deleteLabel(QString strLabelID);
    bool renameLabel(QString strLabelID, QString strNewLabelName);
    bool emptyTrash();
    QString getCloudDriveInfoValueByName(QString strName);

    // ---- Protected vaults ----
    // A new vault whose file only the master password opens (the newdata
    // face's "Protect the vault file with my master password"). Refused for a
    // password shorter than QVLData::kMinMasterPasswordLength and where a
    // file lies at the vault's path.
    bool createProtectedQVLData(QString strEmail, QString strPhone, QString strPSW);
    // What lies at strFileName (empty: the vault's own path): "standard",
    // "protected" (may be a protected vault), "missing" or "unknown".
    QString vaultFileKind(QString strFileName);
    // Restores a protected vault file made with another e-mail or master
    // password: 0 done, 1 not a usable vault, 2 empty path, 3 the e-mail and
    // password do not open it.
    int recoverProtectedQVLData(QString strFileName, QString strEmail, QString strPSW);
    // Renames the vault file to a dated name beside it (nothing is deleted)
    // and locks the vault: the new path, empty when there was nothing to
    // rename or it failed. Creating, opening or downloading a vault where a
    // file lies calls this first.
    QString setAsideQVLData();
    // Protects the unlocked vault's file with the master password, or makes
    // it a standard one again: 1 done, -1 wrong password, -2 failed (the vault
    // is as it was).
    int protectQVLData(QString strPSW);
    int unprotectQVLData(QString strPSW);

public:
    // The unlock that the lock view asks for: QVLData::unlock with progress
    // on onKeyProgress.
    QVLData::UnlockResult unlockVault(const QString& email, const QString& password);

private:
    QVLData* m_data;
};
