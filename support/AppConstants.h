#pragma once

#include <QString>

// Names and addresses that the whole program shares. They are built once and
// every layer takes them from here.
namespace AppConstants {

inline const QString kMakerName = QStringLiteral("3kaz");
inline const QString kProductName = QStringLiteral("Quiverlock");
// The settings location as the program names it; SettingsForPath() maps it
// to this platform's settings store.
inline const QString kSettingsPath = QStringLiteral("HKEY_CURRENT_USER\\Software\\3kaz\\Quiverlock");
inline const QString kMainWindowName = QStringLiteral("3kaz Quiverlock Main Window");
inline const QString kMainWindowMarker = QStringLiteral(" Main Window");
inline const QString kUiDataName = QStringLiteral("/ui.data");
inline const char kRestartProperty[] = "APPISQUITTING";
inline const QString kInstanceMutexName = QStringLiteral("XQuiverlockClientMutex_2014");
inline const QString kMsgHandlerName = QStringLiteral("XQuiverlockMsgHandler_2014");
inline const QString kCrashReportPage = QStringLiteral("cr.html");
inline const QString kUsageReportPage = QStringLiteral("ic.html");
inline const QString kRecoverPage = QStringLiteral("sendrecoverinfo.asp");
// The program's reverse-DNS id: the name of its desktop entry, its AppStream
// file and its icon in the icon theme.
inline const QString kAppId = QStringLiteral("com.github.quiverlock.Quiverlock");
inline const QString kLogoResource = QStringLiteral(":/App/images/logo64.png");
inline const QString kQrcPrefix = QStringLiteral("qrc:/App/");

} // namespace AppConstants
