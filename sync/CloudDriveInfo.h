#pragma once

#include <QString>

class QVLData;

// The vault's cloud-drive settings (the account row's CloudDriveInfo): a JSON
// object of three texts, "Counter", "SystemLocalName" and "CloudDriveName".
namespace CloudDriveInfo {

inline const QString kCounter = QStringLiteral("Counter");
inline const QString kSystemLocalName = QStringLiteral("SystemLocalName");
inline const QString kCloudDriveName = QStringLiteral("CloudDriveName");

// Whether the settings text is a JSON object.
bool parses(const QString& settingsText);

// The value under exactly strName in the settings text, or "" when the key is
// missing or holds a list or object, or the text does not parse.
QString valueByName(const QString& settingsText, const QString& strName);

// The settings text for the three values (the form a new vault starts with).
QString settingsText(const QString& counter, const QString& systemLocalName, const QString& cloudDriveName);

// The same, read from the vault.
QString getCloudDriveInfoValueByName(QVLData& vault, const QString& strName);

} // namespace CloudDriveInfo
