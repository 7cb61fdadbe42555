#include "appapi/VaultLink.h"

#include "support/AppSettings.h"
#include "support/SettingsKeys.h"
#include "vault/QVLData.h"
#include "vault/QVLPassword.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace VaultLink {

namespace {
const QString kDriveNameKey = QStringLiteral("CloudDriveName");
}

QString cloudDriveName()
{
    const QJsonObject info = QJsonDocument::fromJson(QVLData::instance().getCloudDriveInfo().toUtf8()).object();
    return info.value(kDriveNameKey).toVariant().toString();
}

void setCloudDriveName(const QString& name)
{
    QVLData::instance().setCloudDriveInfoValue(kDriveNameKey, name);
}

QString vaultFilePath()
{
    return QVLData::instance().dataFilePath();
}

bool checkPassword(const QString& email, const QString& password)
{
    return QVLData::instance().checkPassword(email, password);
}

bool changeMasterPassword(const QString& newPassword, const std::function<void(int)>& progress)
{
    return QVLData::instance().resetPassword(newPassword, progress);
}

bool isProtected()
{
    return QVLData::instance().fileKind() == QVLData::FileKind::Protected;
}

QString lastVaultEmail()
{
    return AppSettings::value(SettingsKeys::kLastEmail).toString();
}

QString randomPassword(int length, bool upper, bool lower, bool special, bool digits)
{
    return QVLPassword::instance().getRandPassword(length, upper, lower, special, digits);
}

QString passwordHealth()
{
    return QVLData::instance().getPasswordHealth();
}

QString passwordHealthSoon()
{
    return QVLData::instance().getPasswordHealthSoon();
}

QString passwordUses(const QString& password, const QString& exceptId)
{
    return QVLData::instance().getPasswordUses(password, exceptId);
}

} // namespace VaultLink
