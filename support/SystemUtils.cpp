#include "support/SystemUtils.h"

#include "support/AppConstants.h"
#include "support/AppSettings.h"
#include "support/PrivateFiles.h"
#include "support/SettingsKeys.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QResource>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#ifndef QUIVERLOCK_VERSION
#define QUIVERLOCK_VERSION ""
#endif
// The installed data folder relative to the installed program.
#ifndef QUIVERLOCK_DATA_FROM_BIN
#define QUIVERLOCK_DATA_FROM_BIN "../share/quiverlock"
#endif

namespace SystemUtils {

namespace {

QString programDataSubfolder()
{
    return QStringLiteral("%1/%2").arg(AppConstants::kMakerName, AppConstants::kProductName);
}

QString dataFolderUnder(const QString& base)
{
    // Only this platform's own separator is one: elsewhere a backslash is an
    // ordinary character of a folder name.
    QString root = QDir::fromNativeSeparators(base);
    if (root.endsWith(QLatin1Char('/'))) {
        root.chop(1);
    }
    return QDir::toNativeSeparators(QStringLiteral("%1/%2/").arg(root, programDataSubfolder()));
}

} // namespace

QString GetDocumentsDataPath()
{
    static const QString path = [] {
        const QString p = dataFolderUnder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        EnsurePath(p);
        return p;
    }();
    return path;
}

QString GetAppDataPath()
{
    const QString p = dataFolderUnder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    EnsurePath(p);
    return p;
}

void EnsurePath(const QString& path)
{
    PrivateFiles::makeFolder(path);
}

QString GetRuntimePath()
{
    // The session's runtime folder, as long as it is the user's own and
    // closed to others: lock files and sockets in a folder that others can
    // write into could be planted or taken over.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(QFile::decodeName(runtime))) {
        struct stat st
        {
        };
        if (::lstat(runtime.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
            && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0) {
            return QDir::cleanPath(QFile::decodeName(runtime)) + QLatin1Char('/');
        }
    }
    // Otherwise a folder of the program's own under the home folder.
    const QString folder = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                                           + QLatin1Char('/') + programDataSubfolder() + QStringLiteral("/run"));
    if (!PrivateFiles::makeFolder(folder)) {
        return QString();
    }
    const QByteArray native = QFile::encodeName(folder);
    struct stat st
    {
    };
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        return QString();
    }
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::chmod(native.constData(), S_IRWXU) != 0) {
        return QString();
    }
    return folder + QLatin1Char('/');
}

QString GetProgramDataPath()
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    if (QFileInfo::exists(programDir.path() + AppConstants::kUiDataName)) {
        return programDir.path() + QLatin1Char('/');
    }
    return QDir::cleanPath(programDir.filePath(QStringLiteral(QUIVERLOCK_DATA_FROM_BIN))) + QLatin1Char('/');
}

bool RegisterUiData(const QString& relativeName)
{
    const QString file = QDir::cleanPath(GetProgramDataPath() + relativeName);
    return QResource::registerResource(file, QString());
}

QString GetQrcUrl(const QString& page)
{
    return AppConstants::kQrcPrefix + page;
}

QString GetFileVersion(const QString& path)
{
    // The version is compiled into the program; other files carry none.
    const QFileInfo file(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
    const QFileInfo program(QCoreApplication::applicationFilePath());
    if (!file.exists() || file.canonicalFilePath() != program.canonicalFilePath()) {
        return QString();
    }
    return QStringLiteral(QUIVERLOCK_VERSION);
}

QString GetLocaleName(int localeId)
{
    const QLocale locale = localeId == 0 ? QLocale::system() : QLocale(static_cast<QLocale::Language>(localeId));
    // The C (POSIX) locale names no language or country; its texts are
    // American English.
    if (locale.language() == QLocale::C) {
        return QStringLiteral("en-US");
    }
    const QString name = locale.name(); // language_COUNTRY
    const int sep = name.indexOf(QLatin1Char('_'));
    if (sep < 0) {
        return name;
    }
    return name.left(sep) + QLatin1Char('-') + name.mid(sep + 1);
}

bool FileExists(const QString& path)
{
    return QFileInfo(path).isFile();
}

QString AutoRunEntryPath(const QString& valueName)
{
    return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + QStringLiteral("/autostart/") + valueName
        + QStringLiteral(".desktop");
}

void SetAutoRun(bool on, const QString& valueName)
{
    const QString entry = AutoRunEntryPath(valueName);
    if (!on) {
        QFile::remove(entry);
        return;
    }
    EnsurePath(QFileInfo(entry).absolutePath());
    QString exec = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    // Desktop entries quote arguments with spaces in double quotes.
    if (exec.contains(QLatin1Char(' '))) {
        exec = QLatin1Char('"') + exec + QLatin1Char('"');
    }
    QSaveFile file(entry);
    if (!file.open(QIODevice::WriteOnly)) {
        return;
    }
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 /AUTORUN\nIcon=%3\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(valueName, exec, AppConstants::kAppId);
    file.write(text.toUtf8());
    file.commit();
}

bool HasCommandSwitch(const QString& sw)
{
    return HasCommandSwitch(QCoreApplication::arguments(), sw);
}

bool HasCommandSwitch(const QStringList& args, const QString& sw)
{
    const QString wanted = sw.toUpper();
    for (const QString& arg : args) {
        if (arg.toUpper().contains(wanted)) {
            return true;
        }
    }
    return false;
}

bool IsAutoRunStart()
{
    return HasCommandSwitch(QStringLiteral("/AUTORUN"));
}

QString GetCommandLineValue(const QString& key)
{
    return GetCommandLineValue(QCoreApplication::arguments(), key);
}

QString GetCommandLineValue(const QStringList& args, const QString& key)
{
    for (int i = 1; i < args.size(); ++i) {
        const QStringList parts = args.at(i).split(QLatin1Char('='));
        if (parts.size() > 1 && parts.first().compare(key, Qt::CaseInsensitive) == 0) {
            return parts.at(1);
        }
    }
    return QString();
}

void SaveAppTitle(const QString& title)
{
    AppSettings::setValue(SettingsKeys::kApplication, title);
}

void SetRestartFlag(bool on)
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->setProperty(AppConstants::kRestartProperty, on);
    }
}

bool IsRestartFlagSet()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->property(AppConstants::kRestartProperty).toBool();
}

QString Base64EncodeText(const QString& text)
{
    return QString::fromLatin1(text.toLatin1().toBase64());
}

QString Base64EncodeBytes(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

QByteArray Base64DecodeBytes(const QByteArray& base64)
{
    return QByteArray::fromBase64(base64);
}

QString ToBase64Utf8(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

QString FromBase64Utf8(const QVariant& value)
{
    // Every character comes back, a zero among them: the stored text is the
    // whole text's UTF-8, not a string ended by its first zero byte.
    // (QString::fromUtf8(QByteArray) would stop at the first zero byte.)
    const QByteArray bytes = QByteArray::fromBase64(value.toString().toLatin1());
    return QString::fromUtf8(bytes.constData(), bytes.size());
}

QString Md5Hex(const QString& text)
{
    if (text.isEmpty()) {
        return QString();
    }
    return Md5HexBytes(text.toUtf8());
}

QString Md5HexBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty()) {
        return QString();
    }
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString FileMd5(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    // Hash in chunks so a large vault is never held twice in memory.
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file) || file.size() == 0) {
        return QString();
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace SystemUtils
