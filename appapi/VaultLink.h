#pragma once

#include <QString>
#include <functional>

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
// Changes the master password (the records are encrypted again; a
// protected vault gets its new file key). progress: how far the new key's
// derivation has come, 0 to 100.
bool changeMasterPassword(const QString& newPassword, const std::function<void(int)>& progress = {});
// Whether the vault file is protected by the master password.
bool isProtected();
// The e-mail address the vault was last unlocked or created with.
QString lastVaultEmail();
// A generated password ("" when none could be made).
QString randomPassword(int length, bool upper, bool lower, bool special, bool digits);

// The password health report of the open vault ("" when it cannot be read).
QString passwordHealth();
// The same without waiting: {"pending":true} while it is made in the background.
QString passwordHealthSoon();
// The other records that use a password: [{"id","title"}].
QString passwordUses(const QString& password, const QString& exceptId);
} // namespace VaultLink
