#include "support/KAZLog.h"

#include "support/AppSettings.h"
#include "support/PrivateFiles.h"
#include "support/SettingsKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray localTime(const char* format)
{
    char buffer[64] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    std::strftime(buffer, sizeof buffer, format, &local);
    return QByteArray(buffer);
}

QByteArray exeFileName()
{
    const QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    return QFileInfo(path).fileName().toLocal8Bit();
}

QByteArray appDataFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base.isEmpty() ? QByteArray() : QDir::toNativeSeparators(base).toLocal8Bit();
}

} // namespace

KAZLog& KAZLog::instance()
{
    static KAZLog log;
    return log;
}

KAZLog::KAZLog()
{
    reconfigure();
}

KAZLog::~KAZLog() = default;

void KAZLog::reconfigure()
{
    m_level = 0;
    m_file[0] = '\0';
    const QByteArray exe = exeFileName();
    const auto settings = AppSettings::openMaker();
    const QByteArray levelText
        = settings->value(SettingsKeys::logLevel(QString::fromLocal8Bit(exe))).toString().toLocal8Bit().left(9);
    if (levelText.isEmpty()) {
        return;
    }
    m_level = std::atoi(levelText.constData());

    const QByteArray appData = appDataFolder();
    QByteArray folder;
    if (!appData.isEmpty()) {
        const QByteArray value
            = settings->value(SettingsKeys::logPath(QString::fromLocal8Bit(exe))).toString().toLocal8Bit().left(259);
        if (value.isEmpty()) {
            folder = appData + "/3kaz/" + exe + "_log/";
        } else if (QDir::isAbsolutePath(QString::fromLocal8Bit(value))) {
            folder = value;
        } else {
            folder = appData + (value.startsWith('/') ? "" : "/") + value;
        }
    }
    if (!folder.isEmpty()) {
        PrivateFiles::makeFolder(QString::fromLocal8Bit(folder));
    }
    setFileInFolder(folder);
}

void KAZLog::setFileInFolder(const QByteArray& folder)
{
    const QByteArray file = folder + localTime("%Y-%m-%d") + ".log";
    const int size = qMin(file.size(), kPathBufferSize - 1);
    std::memcpy(m_file, file.constData(), static_cast<size_t>(size));
    m_file[size] = '\0';
}

QByteArray KAZLog::qualifiedName(const char* prettyFunction)
{
    QByteArray name(prettyFunction);
    const int paren = name.indexOf('(');
    if (paren >= 0) {
        name.truncate(paren);
    }
    const int space = name.lastIndexOf(' ');
    if (space >= 0) {
        name = name.mid(space + 1);
    }
    return name;
}

void KAZLog::setLogPath(const char* dir)
{
    if (m_file[0] != '\0') {
        // The folder chosen before goes when it holds no log yet.
        const QString previous = QFileInfo(QString::fromLocal8Bit(m_file)).absolutePath();
        QDir().rmdir(previous);
    }
    const QByteArray folder(dir ? dir : "");
    if (!folder.isEmpty()) {
        PrivateFiles::makeFolder(QString::fromLocal8Bit(folder));
    }
    setFileInFolder(folder);
}

void KAZLog::error(const char* function, int line, const char* message)
{
    this->line(1, "[ERROR]", function, line, message);
}

void KAZLog::info(const char* function, int line, const char* message)
{
    this->line(2, "[INFO ]", function, line, message);
}

void KAZLog::debug(const char* function, int line, const char* message)
{
    this->line(3, "[DEBUG]", function, line, message);
}

void KAZLog::line(int threshold, const char* tag, const char* function, int line, const char* message)
{
    if (m_level < threshold) {
        return;
    }
    char tagPart[kTagBufferSize];
    std::snprintf(tagPart, sizeof tagPart, "%s-[%s]-[%d]:\t", tag, function ? function : "", line);
    append(localTime("%Y-%m-%d %H:%M:%S\t") + QByteArray(tagPart) + QByteArray(message ? message : "") + "\n");
}

void KAZLog::write(const char* format, const char* function, const char* tag, int line, ...)
{
    char tagPart[kTagBufferSize];
    std::snprintf(tagPart, sizeof tagPart, "%s-[%s]-[%d]:\t", tag ? tag : "", function ? function : "", line);
    char message[kMessageBufferSize] = {};
    if (format) {
        va_list args;
        va_start(args, line);
        std::vsnprintf(message, sizeof message, format, args);
        va_end(args);
    }
    append(localTime("%Y-%m-%d %H:%M:%S\t") + QByteArray(tagPart) + QByteArray(message) + "\n");
}

void KAZLog::append(const QByteArray& text)
{
    if (m_file[0] == '\0') {
        return;
    }
    // A new log is the user's only, whatever the umask.
    int fd = ::open(m_file, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
    } else if (errno == EEXIST) {
        fd = ::open(m_file, O_WRONLY | O_APPEND | O_CLOEXEC);
    }
    if (fd < 0) {
        return;
    }
    // Other processes append to the same file: one locked write per line.
    if (::flock(fd, LOCK_EX) == 0) {
        const ssize_t written = ::write(fd, text.constData(), static_cast<size_t>(text.size()));
        Q_UNUSED(written);
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
}
