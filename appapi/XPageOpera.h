#pragma once

#include "webhost/KxJsOperateBase.h"
#include "webhost/XWebViewWindow.h"

#include <QList>
#include <QPointer>
#include <functional>

// The application operations every page reaches as
// xbxexternal.GetOperate("XPageOpera"): languages, version, options,
// remembered values, clipboard, images, printing, Base64, popup dialogs,
// usage reports and the entries to the vault's and the cloud's password
// checks. Also the base of the vault and sync script objects.
class XPageOpera : public KxJsOperateBase
{
    Q_OBJECT
public:
    explicit XPageOpera(QWebView* view = nullptr, XWebViewWindow* window = nullptr);
    ~XPageOpera() override;

    XWebViewWindow* window() const { return m_window; }

    // The file that keeps the last news text.
    static QString newsFilePath();

    static const QString kOperationName;

signals:
    void onOptioinsChanged();
    // How far a key derivation for a protected vault has come (0 to 100),
    // while a call that needs one (unlock, create, password change,
    // conversion) runs: the page shows it as the call's progress.
    void onKeyProgress(int percent);

public slots:
    QString getLanguageID();
    QString getLanguageData();
    QString getAppVersion();
    QString getDefaultWebPageUrl();
    virtual QString ShowHtmlDialog(QString strDlgFileName, QString strSetParamsJS, QString strGetReturnValJS,
                                   QList<XPageOpera*> pPageOp);
    virtual QString ShowHtmlDialog(QString strDlgFileName, QString strSetParamsJS, QString strGetReturnValJS);
    void sendCollectInfo(QString strParams);
    void CopyTextToClipbord(QString strText);
    // Copies a secret (a password, a one-time code) that the program clears
    // from the clipboard again after 30 s, on lock and at exit if it is still
    // there (SecretClipboard).
    void CopySecretToClipboard(QString strText);
    // Clears the clipboard now if it still holds the last secret copied.
    void ClearSecretFromClipboard();
    void CopyImageToClipbord(QString strImageData);
    void SaveImage(QString strImageData);
    QString OpenImage();
    QString getRandPassword(int iLen, bool bIncludeUpercaseChar, bool bIncludeLowercaseChar, bool bIncludeSpecialChar,
                            bool bIncludeNumber);
    // One-time codes, computed here (PassToolsText::oneTimeCode): the code
    // now, the seconds it stays valid and what the text says, or the error.
    QString getOneTimeCode(QString strText);
    // Copies the current code of strText like a password (cleared after 30 s);
    // false, copying nothing, when the text gives no code.
    bool CopyOneTimeCode(QString strText);
    // zxcvbn's estimate of a password (PassToolsText::strength).
    QString getPasswordStrength(QString strPassword, QString strUserInputs);
    // A password or passphrase by the page's options (PassToolsText::generate):
    // up to 128 characters, unlike getRandPassword, whose range stays.
    QString generatePassword(QString strOptions);
    // The generator page's remembered choices (AppOptions::generatorOptions).
    QString getGeneratorOptions();
    void setGeneratorOptions(QString strOptions);
    // The open vault's password health report (QVLHealthCheck::reportText).
    QString getPasswordHealth();
    // The same without making the page wait: {"pending":true} until the
    // check running in the background is done (QVLHealthCheck::reportSoon).
    QString getPasswordHealthSoon();
    // The other records of the open vault that use strPassword: [{"id","title"}].
    QString getPasswordUses(QString strPassword, QString strExceptID);
    QString getOptions();
    void setOptions(QString strOptions);
    QString getLngsInfo();
    QString getLastLoginEmail();
    void setLastLoginEmail(QString strEmail);
    void PrintText(QString strText);
    virtual bool checkPassword(QString strEmail, QString strPSW);
    int resetPassword(QString strEmail, QString strPSW, QString strNewPSW);
    bool AppIsQuitting();
    QString Base64Encode(QString strKey);
    QString Base64Decode(QString strKey);
    bool getIsFirstUseAddImage();
    void setIsFirstUseAddImage();
    void setLastOpenLabelID(QString strLabelID);
    QString getLastOpenLabelID();
    // The main list's order, remembered between runs: "title", "changed" or
    // "created" ("title" when none or another text is stored).
    QString getListSortOrder();
    void setListSortOrder(QString strOrder);
    void setLastNews(QString strNews);
    QString getLastNews();
    int checkUserPSWFromServer(QString strEmail, QString strPSW);
    bool downloadDataFileFromCloud(QString strEmail, QString strPSW);
    // Whether the vault file is protected by the master password.
    bool isVaultProtected();
    // The e-mail address the vault was last unlocked or created with ("LastEmail").
    QString getLastVaultEmail();

protected:
    // Emits onKeyProgress; for the vault calls that derive a key.
    std::function<void(int)> keyProgress();

private:
    QPointer<XWebViewWindow> m_window;
};
