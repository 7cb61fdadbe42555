#include "sync/CloudDriveInfo.h"

#include "vault/QVLData.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace CloudDriveInfo {

bool parses(const QString& settingsText)
{
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(settingsText.toUtf8(), &error);
    return error.error == QJsonParseError::NoError && doc.isObject();
}

QString valueByName(const QString& settingsText, const QString& strName)
{
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(settingsText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        return QString();
    }
    const QJsonValue value = doc.object().value(strName);
    if (value.isArray() || value.isObject()) {
        return QString();
    }
    return value.toVariant().toString();
}

QString getCloudDriveInfoValueByName(QVLData& vault, const QString& strName)
{
    return valueByName(vault.getCloudDriveInfo(), strName);
}

} // namespace CloudDriveInfo
