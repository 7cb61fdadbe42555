#pragma once

#include <QByteArray>

// The diagnostic log: one line per call appended to a dated file. Off unless
// the maker's settings hold "<exe>_loglevel"; 1 error, 2 information, 3 debug.
class KAZLog
{
public:
    static KAZLog& instance();
    virtual ~KAZLog();

    void setLogPath(const char* dir);
    void error(const char* function, int line, const char* message);
    void info(const char* function, int line, const char* message);
    void debug(const char* function, int line, const char* message);
    // A printf-style line written whatever the level.
    void write(const char* format, const char* function, const char* tag, int line, ...)
        __attribute__((format(printf, 2, 6)));

    int level() const { return m_level; }
    QByteArray filePath() const { return QByteArray(m_file); }

    // "bool QVLData::initQVLData()" -> "QVLData::initQVLData".
    static QByteArray qualifiedName(const char* prettyFunction);

    // Reads the switches again (used by tests after changing them).
    void reconfigure();

    static constexpr int kTagBufferSize = 512;
    static constexpr int kMessageBufferSize = 2048;
    static constexpr int kPathBufferSize = 1024;

private:
    KAZLog();
    void line(int threshold, const char* tag, const char* function, int line, const char* message);
    void append(const QByteArray& text);
    void setFileInFolder(const QByteArray& folder);

    int m_level = 0;
    char m_file[kPathBufferSize] = {};
};

// Logging macros: the caller's qualified function name and line go with the text.
#define KAZ_LOG_AT(threshold, method, message)                                                                         \
    do {                                                                                                               \
        KAZLog& kazLog_ = KAZLog::instance();                                                                          \
        if (kazLog_.level() >= (threshold)) {                                                                          \
            kazLog_.method(KAZLog::qualifiedName(__PRETTY_FUNCTION__).constData(), __LINE__, (message));               \
        }                                                                                                              \
    } while (0)
#define KAZ_LOG_ERROR(message) KAZ_LOG_AT(1, error, message)
#define KAZ_LOG_INFO(message) KAZ_LOG_AT(2, info, message)
#define KAZ_LOG_DEBUG(message) KAZ_LOG_AT(3, debug, message)
