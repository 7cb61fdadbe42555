#pragma once

#include <QString>

// Every key of the program's settings, written once; every layer reads and
// writes its values through these names. The product's settings
// (AppSettings::open()) hold all of them except the log switches, which live
// in the maker's settings (AppSettings::openMaker()). The names are stored in
// users' settings files: they never change.
namespace SettingsKeys {

// Preferences the options page shows and writes (text values).
inline const QString kStartWithWindow = QStringLiteral("StartWithWindow"); // "0"/"1": the autostart entry
inline const QString kAutoLock = QStringLiteral("AutoLock"); // minutes away before the main window locks
inline const QString kAutoCheckNewVer = QStringLiteral("AutoCheckNewVer"); // "0"/"1", for the pages
inline const QString kHideInMinisize = QStringLiteral("HideInMinisize"); // "0"/"1": hide instead of minimising
inline const QString kNeedRestart = QStringLiteral("NeedRestart"); // one-shot: "1" restarts the program now
inline const QString kLng = QStringLiteral("Lng"); // language folder from the next start on

// Values the program remembers between runs.
inline const QString kLastLoginEmail = QStringLiteral("LastLoginEmail"); // shown on the login page
// The e-mail the vault was last unlocked or created with: a protected vault
// cannot tell its own until it is open.
inline const QString kLastEmail = QStringLiteral("LastEmail");
inline const QString kIsFirstUseAddImage = QStringLiteral("IsFirstUseAddImage"); // bool
inline const QString kLastOpenLabelID = QStringLiteral("LastOpenLabelID"); // label the main page opens on
inline const QString kListSortOrder = QStringLiteral("ListSortOrder"); // "title", "changed" or "created"
// The generator page's choices as a JSON object (mode, length, classes, words ...; never a password).
inline const QString kGeneratorOptions = QStringLiteral("GeneratorOptions");
inline const QString kFloatWinPos = QStringLiteral("FloatWinPos"); // "x,y" of the float window
inline const QString kApplication = QStringLiteral("Application"); // the main window's title
inline const QString kCrashTimes = QStringLiteral("crashtimes"); // "1" while a run is active

// Settings an administrator may set.
inline const QString kVaultKey = QStringLiteral("VaultKey"); // key of the standard vault file format
inline const QString kWebServerBase = QStringLiteral("WebServerBase"); // reports and recovery; "" turns them off

// The object store (group "Cloud"). With no endpoint the store is a folder.
inline const QString kCloudGroup = QStringLiteral("Cloud");
inline const QString kCloudEndpoint = QStringLiteral("Cloud/Endpoint");
inline const QString kCloudForeignEndpoint = QStringLiteral("Cloud/ForeignEndpoint");
inline const QString kCloudBucket = QStringLiteral("Cloud/Bucket");
inline const QString kCloudRegion = QStringLiteral("Cloud/Region");
inline const QString kCloudAccessKeyId = QStringLiteral("Cloud/AccessKeyId");
inline const QString kCloudFolder = QStringLiteral("Cloud/Folder");

// The log switches in the maker's settings, named after the executable's file
// name: the level (1 error, 2 information, 3 debug) and the log folder.
inline QString logLevel(const QString& exeFileName)
{
    return exeFileName + QStringLiteral("_loglevel");
}
inline QString logPath(const QString& exeFileName)
{
    return exeFileName + QStringLiteral("_logpath");
}

} // namespace SettingsKeys
