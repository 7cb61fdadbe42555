#pragma once

#include <QSettings>
#include <QString>
#include <memory>

// The program's settings store. Every use opens a fresh object and drops it
// afterwards; nothing is cached.
namespace AppSettings {

// The product's settings (organisation "3kaz", application "Quiverlock").
std::unique_ptr<QSettings> open();

// Maps a registry-style path "HKEY_CURRENT_USER\Software\<org>[\<app>]" to
// the native settings of that organisation and application.
std::unique_ptr<QSettings> forPath(const QString& registryPath);

// The maker's settings (organisation "3kaz" without an application), which
// hold the log switches.
std::unique_ptr<QSettings> openMaker();

// Reads one value of the product's settings.
QVariant value(const QString& key, const QVariant& defaultValue = QVariant());
void setValue(const QString& key, const QVariant& value);

// The product web server's base address ("" turns reports off); ends in "/".
QString webServerBase();
// Base address + page, or "" when no base address is configured.
QString webServerPage(const QString& page);

} // namespace AppSettings
