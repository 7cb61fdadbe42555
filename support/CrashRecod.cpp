#include "support/CrashRecod.h"

#include "support/AppSettings.h"
#include "support/KAZInfoCollecter.h"
#include "support/SettingsKeys.h"

#include <QDate>

CrashRecod::CrashRecod(const QString& settingsPath, const QString& crashReportUrl)
    : m_settingsPath(settingsPath)
    , m_crashReportUrl(crashReportUrl)
{
    const auto settings = AppSettings::forPath(m_settingsPath);
    const int times = settings->value(SettingsKeys::kCrashTimes, QStringLiteral("0")).toInt();
    if (times > 0) {
        KAZInfoCollecter::instance().send(
            m_crashReportUrl,
            { QStringLiteral("P1=crash"),
              QStringLiteral("P2=") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
              QStringLiteral("P3=") + QString::number(times) });
    }
    settings->setValue(SettingsKeys::kCrashTimes, QStringLiteral("1"));
}

CrashRecod::~CrashRecod()
{
    AppSettings::forPath(m_settingsPath)->setValue(SettingsKeys::kCrashTimes, QStringLiteral("0"));
}
