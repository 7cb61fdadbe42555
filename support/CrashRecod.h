#pragma once

#include <QString>

// Notices that the previous run did not end cleanly and reports it once.
class CrashRecod
{
public:
    CrashRecod(const QString& settingsPath, const QString& crashReportUrl);
    virtual ~CrashRecod();

    CrashRecod(const CrashRecod&) = delete;
    CrashRecod& operator=(const CrashRecod&) = delete;

private:
    QString m_settingsPath;
    QString m_crashReportUrl;
};
