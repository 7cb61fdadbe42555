#include "sync/CloudDriveInfo.h"

#include "vault/QVLData.h"

#include <QJsonArray>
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

QString settingsText(const QString& counter, const QString& systemLocalName, const QString& cloudDriveName)
{
    // Built in the order a new vault writes it (a QJsonObject would sort the keys).
    const auto quoted = [](const QString& value) {
        const QByteArray json = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(json.mid(1, json.size() - 2));
    };
    return QStringLiteral("{\"%1\":%2,\"%3\":%4,\"%5\":%6}")
        .arg(kCounter, quoted(counter), kSystemLocalName, quoted(systemLocalName), kCloudDriveName,
             quoted(cloudDriveName));
}

QString getCloudDriveInfoValueByName(QVLData& vault, const QString& strName)
{
    return valueByName(vault.getCloudDriveInfo(), strName);
}

} // namespace CloudDriveInfo
