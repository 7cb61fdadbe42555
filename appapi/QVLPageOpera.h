#pragma once

#include "appapi/XPageOpera.h"

class QVLData;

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

private:
    QVLData* m_data;
};
