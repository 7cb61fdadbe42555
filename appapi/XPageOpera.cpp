#include "appapi/XPageOpera.h"

#include "appapi/AppOptions.h"
#include "appapi/CloudLink.h"
#include "appapi/ImageDataUrl.h"
#include "appapi/PassToolsText.h"
#include "appapi/SecretClipboard.h"
#include "appapi/VaultLink.h"
#include "appapi/XPopupDialog.h"
#include "gui/DialogHooks.h"
#include "gui/GuiUtils.h"
#include "passtools/QVLSecretMemory.h"
#include "support/AppConstants.h"
#include "support/AppSettings.h"
#include "support/KAZInfoCollecter.h"
#include "support/KAZLng.h"
#include "support/SystemUtils.h"
#include "vault/QVLData.h"
#include "webhost/ScriptText.h"
#include "webhost/XWebViewWindow.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QSettings>
#include <QTextDocument>
#include <QWebFrame>

const QString XPageOpera::kOperationName = QStringLiteral("XPageOpera");

namespace {
const QString kNewsFileName = QStringLiteral("news.data");
const QString kLanguageItem = QStringLiteral("{ 'id':'%1','name':'%2'},");
} // namespace

XPageOpera::XPageOpera(QWebView* view, XWebViewWindow* window)
    : KxJsOperateBase(view)
    , m_window(window)
{
    setObjectName(kOperationName);
}

XPageOpera::~XPageOpera() = default;

QString XPageOpera::newsFilePath()
{
    return SystemUtils::GetAppDataPath() + kNewsFileName;
}

QString XPageOpera::getLanguageID()
{
    return KAZLng::instance().getLanguageID();
}

QString XPageOpera::getLanguageData()
{
    return KAZLng::instance().getLanguageData();
}

QString XPageOpera::getAppVersion()
{
    return QCoreApplication::applicationVersion();
}

QString XPageOpera::getDefaultWebPageUrl()
{
    return AppSettings::webServerBase();
}

QString XPageOpera::ShowHtmlDialog(QString strDlgFileName, QString strSetParamsJS, QString strGetReturnValJS,
                                   QList<XPageOpera*> pPageOp)
{
    // On the heap and watched: a nested loop may take the parent, and with it
    // the dialog, away while the dialog runs.
    QPointer<XPopupDialog> dialog = new XPopupDialog(GuiUtils::FindActiveParent(), nullptr);
    for (XPageOpera* op : qAsConst(pPageOp)) {
        dialog->AddOperate(op);
    }
    if (!strSetParamsJS.isEmpty()) {
        dialog->addInitScript(strSetParamsJS);
    }
    const int code = dialog->exec(SystemUtils::GetQrcUrl(strDlgFileName));
    QString result;
    if (strGetReturnValJS.isEmpty()) {
        result = QString::number(code);
    } else if (code != 0 && dialog) {
        result = dialog->webView()->page()->mainFrame()->evaluateJavaScript(strGetReturnValJS).toString();
    }
    delete dialog.data();
    return result;
}

QString XPageOpera::ShowHtmlDialog(QString strDlgFileName, QString strSetParamsJS, QString strGetReturnValJS)
{
    return ShowHtmlDialog(strDlgFileName, strSetParamsJS, strGetReturnValJS, QList<XPageOpera*>());
}

void XPageOpera::sendCollectInfo(QString strParams)
{
    KAZInfoCollecter::instance().send(AppSettings::webServerPage(AppConstants::kUsageReportPage), { strParams });
}

void XPageOpera::CopyTextToClipbord(QString strText)
{
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(strText);
}

void XPageOpera::CopySecretToClipboard(QString strText)
{
    SecretClipboard::instance().copy(strText);
}

void XPageOpera::ClearSecretFromClipboard()
{
    SecretClipboard::instance().clearIfStillThere();
}

void XPageOpera::CopyImageToClipbord(QString strImageData)
{
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setImage(ImageDataUrl::DataUrlToImage(strImageData));
}

void XPageOpera::SaveImage(QString strImageData)
{
    const QString path = DialogHooks::getSaveFileName(
        GuiUtils::FindDialogParent(nullptr),
        KAZLng::instance().translate(QStringLiteral("#SavePicBtnText"), QStringLiteral("Save as...")),
        SystemUtils::GetDocumentsDataPath(), QStringLiteral("*.png"), nullptr, QFileDialog::Options());
    if (path.isEmpty()) {
        return;
    }
    const QImage image = ImageDataUrl::DataUrlToImage(strImageData);
    if (!image.isNull()) {
        image.save(path, "PNG");
    }
}

QString XPageOpera::OpenImage()
{
    KAZLng& lng = KAZLng::instance();
    const QString path = DialogHooks::getOpenFileName(
        GuiUtils::FindDialogParent(nullptr),
        lng.translate(QStringLiteral("#AddImageBtnText"), QStringLiteral("Add Image")),
        SystemUtils::GetDocumentsDataPath(),
        lng.translate(QStringLiteral("SupperImageFilter"), QStringLiteral("*.png *.jpg *.jpeg *.gif")), nullptr,
        QFileDialog::Options());
    if (path.isEmpty()) {
        return QString();
    }
    return ImageDataUrl::ImageFileToDataUrl(path);
}

QString XPageOpera::getRandPassword(int iLen, bool bIncludeUpercaseChar, bool bIncludeLowercaseChar,
                                    bool bIncludeSpecialChar, bool bIncludeNumber)
{
    return VaultLink::randomPassword(iLen, bIncludeUpercaseChar, bIncludeLowercaseChar, bIncludeSpecialChar,
                                     bIncludeNumber);
}

QString XPageOpera::getOneTimeCode(QString strText)
{
    return PassToolsText::oneTimeCode(strText);
}

bool XPageOpera::CopyOneTimeCode(QString strText)
{
    const QString code = PassToolsText::currentCode(strText);
    if (code.isEmpty()) {
        return false;
    }
    SecretClipboard::instance().copy(code);
    return true;
}

QString XPageOpera::getPasswordStrength(QString strPassword, QString strUserInputs)
{
    return PassToolsText::strength(strPassword, strUserInputs);
}

QString XPageOpera::generatePassword(QString strOptions)
{
    return PassToolsText::generate(strOptions);
}

QString XPageOpera::getGeneratorOptions()
{
    return AppOptions::generatorOptions();
}

void XPageOpera::setGeneratorOptions(QString strOptions)
{
    AppOptions::setGeneratorOptions(strOptions);
}

QString XPageOpera::getPasswordHealth()
{
    return VaultLink::passwordHealth();
}

QString XPageOpera::getPasswordHealthSoon()
{
    return VaultLink::passwordHealthSoon();
}

QString XPageOpera::getPasswordUses(QString strPassword, QString strExceptID)
{
    return VaultLink::passwordUses(strPassword, strExceptID);
}

QString XPageOpera::getOptions()
{
    return AppOptions::optionsText(VaultLink::cloudDriveName(), VaultLink::vaultFilePath(),
                                   KAZLng::instance().getLanguageID());
}

void XPageOpera::setOptions(QString strOptions)
{
    const AppOptions::Applied applied = AppOptions::applyOptions(strOptions, VaultLink::cloudDriveName());
    if (!applied.ok) {
        return;
    }
    if (applied.cloudDriveChanged) {
        VaultLink::setCloudDriveName(applied.cloudDrive);
    }
    SystemUtils::SetRestartFlag(applied.restart);
    emit onOptioinsChanged();
}

QString XPageOpera::getLngsInfo()
{
    QString text = QStringLiteral("[ ");
    const QStringList files = KAZLng::instance().getLngFileList();
    for (const QString& file : files) {
        QSettings ini(file, QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        const QString id = ini.value(QStringLiteral("LANGUAGE/ID")).toString();
        const QString name = ini.value(QStringLiteral("LANGUAGE/Name")).toString();
        text += kLanguageItem.arg(ScriptText::escapeSingleQuoted(id), ScriptText::escapeSingleQuoted(name));
    }
    if (text.endsWith(QLatin1Char(','))) {
        text[text.size() - 1] = QLatin1Char(' ');
    }
    text += QLatin1Char(']');
    return text;
}

QString XPageOpera::getLastLoginEmail()
{
    return AppOptions::lastLoginEmail();
}

void XPageOpera::setLastLoginEmail(QString strEmail)
{
    AppOptions::setLastLoginEmail(strEmail);
}

void XPageOpera::PrintText(QString strText)
{
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintDialog dialog(&printer, GuiUtils::FindDialogParent(nullptr));
    if (DialogHooks::exec(&dialog) != QDialog::Accepted) {
        return;
    }
    QTextDocument document;
    document.setPlainText(strText);
    document.documentLayout()->setPaintDevice(&printer);
    document.setPageSize(printer.pageLayout().paintRectPixels(printer.resolution()).size());
    printer.setOutputFormat(QPrinter::NativeFormat);
    document.print(&printer);
}

bool XPageOpera::checkPassword(QString strEmail, QString strPSW)
{
    return VaultLink::checkPassword(strEmail, strPSW);
}

int XPageOpera::resetPassword(QString strEmail, QString strPSW, QString strNewPSW)
{
    if (!VaultLink::checkPassword(strEmail, strPSW)) {
        return -1;
    }
    if (strNewPSW.size() < QVLData::kMinMasterPasswordLength) {
        return -2;
    }
    return VaultLink::changeMasterPassword(strNewPSW, keyProgress()) ? 1 : -2;
}

std::function<void(int)> XPageOpera::keyProgress()
{
    QPointer<XPageOpera> self(this);
    return [self](int percent) {
        if (self) {
            emit self->onKeyProgress(percent);
        }
    };
}

bool XPageOpera::isVaultProtected()
{
    return VaultLink::isProtected();
}

QString XPageOpera::getLastVaultEmail()
{
    return VaultLink::lastVaultEmail();
}

bool XPageOpera::AppIsQuitting()
{
    return SystemUtils::IsRestartFlagSet();
}

QString XPageOpera::Base64Encode(QString strKey)
{
    if (strKey.isEmpty()) {
        return QString();
    }
    return QString::fromLatin1(strKey.toUtf8().toBase64());
}

QString XPageOpera::Base64Decode(QString strKey)
{
    if (strKey.isEmpty()) {
        return QString();
    }
    return QString::fromUtf8(QByteArray::fromBase64(strKey.toLocal8Bit()));
}

bool XPageOpera::getIsFirstUseAddImage()
{
    return AppOptions::isFirstUseAddImage();
}

void XPageOpera::setIsFirstUseAddImage()
{
    AppOptions::setFirstUseAddImageDone();
}

void XPageOpera::setLastOpenLabelID(QString strLabelID)
{
    AppOptions::setLastOpenLabelID(strLabelID);
}

QString XPageOpera::getLastOpenLabelID()
{
    return AppOptions::lastOpenLabelID();
}

QString XPageOpera::getListSortOrder()
{
    return AppOptions::listSortOrder();
}

void XPageOpera::setListSortOrder(QString strOrder)
{
    AppOptions::setListSortOrder(strOrder);
}

void XPageOpera::setLastNews(QString strNews)
{
    if (strNews.isEmpty()) {
        return;
    }
    // Written beside and renamed into place: a failed write keeps the old news.
    QSaveFile file(newsFilePath());
    if (!file.open(QIODevice::WriteOnly)) {
        return;
    }
    file.write(strNews.toUtf8());
    file.commit();
}

QString XPageOpera::getLastNews()
{
    QFile file(newsFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

int XPageOpera::checkUserPSWFromServer(QString strEmail, QString strPSW)
{
    return CloudLink::checkUserPassword(strEmail, strPSW);
}

bool XPageOpera::downloadDataFileFromCloud(QString strEmail, QString strPSW)
{
    // The password opens the copy of a protected vault before it replaces the vault.
    const bool shown = CloudLink::openDownloadDialog(strEmail, strPSW);
    QVLSecretMemory::wipe(strPSW);
    return shown;
}
