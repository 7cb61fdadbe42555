#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

// Shared system helpers: data folders, resource and page addresses, the
// program's version and locale, autostart, command-line tests, the restart
// flag and small encoders. The helpers that need widgets (dialog parents) are
// in gui/GuiUtils.h.
namespace SystemUtils {

QString GetDocumentsDataPath();
QString GetAppDataPath();
// Creates the path with all missing parents, every new folder private to the
// user (0700); errors are ignored.
void EnsurePath(const QString& path);
// The folder for the single-instance lock and the hand-over socket, with a
// trailing slash: the session's runtime folder (XDG_RUNTIME_DIR) when it is
// the user's own and closed to others, else the program's folder "run" in the
// user's cache folder (made 0700 and checked). Never a shared folder such as
// /tmp; empty when no private folder can be had.
QString GetRuntimePath();
// The folder that holds the program's data files (ui.data, lng/), with a
// trailing slash: the program's own folder when ui.data lies beside it (a
// build folder), else the installed data folder, found relative to the
// program (<prefix>/bin/ -> <prefix>/share/quiverlock/) so that an installed
// tree works under any prefix.
QString GetProgramDataPath();
// Registers GetProgramDataPath() + relativeName as a compiled resource file.
bool RegisterUiData(const QString& relativeName);
QString GetQrcUrl(const QString& page);
QString GetFileVersion(const QString& path);
// Language and country of a locale, "zh-CN"; "en-US" for the C (POSIX) locale.
QString GetLocaleName(int localeId = 0);
bool FileExists(const QString& path);
void SetAutoRun(bool on, const QString& valueName);
// Where the autostart entry of valueName lives.
QString AutoRunEntryPath(const QString& valueName);
bool HasCommandSwitch(const QString& sw);
bool HasCommandSwitch(const QStringList& arguments, const QString& sw);
bool IsAutoRunStart();
QString GetCommandLineValue(const QString& key);
// The same over a given argument list (the program path first).
QString GetCommandLineValue(const QStringList& arguments, const QString& key);
void SaveAppTitle(const QString& title);
void SetRestartFlag(bool on);
bool IsRestartFlagSet();

QString Base64EncodeText(const QString& text);
QString Base64EncodeBytes(const QByteArray& bytes);
QByteArray Base64DecodeBytes(const QByteArray& base64);
QString ToBase64Utf8(const QString& text);
// The text whose UTF-8 bytes value holds in Base64 (all of it, zero characters included).
QString FromBase64Utf8(const QVariant& value);
QString Md5Hex(const QString& text);
QString Md5HexBytes(const QByteArray& bytes);
QString FileMd5(const QString& path);

} // namespace SystemUtils
