#pragma once

#include <QString>

// What the application operations need from the vault. Each call is the one
// place that reaches the vault for its job.
namespace VaultLink {

// The vault's cloud-drive value "CloudDriveName" ("" when none).
QString cloudDriveName();
void setCloudDriveName(const QString& name);
// The vault file's path.
QString vaultFilePath();
// Whether email and password open the vault.
bool checkPassword(const QString& email, const QString& password);
// Changes the master password (the records are encrypted again).
bool changeMasterPassword(const QString& newPassword);
// A generated password ("" when none could be made).
QString randomPassword(int length, bool upper, bool lower, bool special, bool digits);

// The password health report of the open vault ("" when it cannot be read).
QString passwordHealth();
// The other records that use a password: [{"id","title"}].
QString passwordUses(const QString& password, const QString& exceptId);
} // namespace VaultLink
