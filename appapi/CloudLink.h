#pragma once

#include <QString>

// What the application operations need from cloud sync. Each call is the one
// place that reaches the sync engine for its job.
namespace CloudLink {

// The account check against the cloud copy: 0 or 1 when the password fits
// (current or previous verify code), -1 otherwise or on any failure.
int checkUserPassword(const QString& email, const QString& password);
// Opens the cloud download dialog for email and returns when it has closed;
// always true. password (may be empty) opens the copy of a protected vault.
bool openDownloadDialog(const QString& email, const QString& password = QString());

} // namespace CloudLink
