#include "support/AppSettings.h"

#include "support/AppConstants.h"
#include "support/PrivateFiles.h"
#include "support/SettingsKeys.h"

#include <QFileInfo>
#include <QStringList>

namespace AppSettings {

namespace {

// QSettings makes the folder of its file when it first writes, readable by
// everyone; made here first, it is the user's only.
std::unique_ptr<QSettings> privateSettings(const QString& organisation, const QString& application)
{
    auto settings
        = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, organisation, application);
    PrivateFiles::makeFolder(QFileInfo(settings->fileName()).absolutePath());
    return settings;
}

} // namespace

std::unique_ptr<QSettings> open()
{
    return privateSettings(AppConstants::kMakerName, AppConstants::kProductName);
}

std::unique_ptr<QSettings> forPath(const QString& registryPath)
{
    QStringList parts = registryPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    // Drop the hive and "Software".
    while (!parts.isEmpty()
           && (parts.first().startsWith(QLatin1String("HKEY_"), Qt::CaseInsensitive)
               || parts.first().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)) {
        parts.removeFirst();
    }
    const QString org = parts.value(0, AppConstants::kMakerName);
    const QString app = parts.mid(1).join(QLatin1Char('/'));
    return privateSettings(org, app);
}

std::unique_ptr<QSettings> openMaker()
{
    return privateSettings(AppConstants::kMakerName, QString());
}

QVariant value(const QString& key, const QVariant& defaultValue)
{
    return open()->value(key, defaultValue);
}

void setValue(const QString& key, const QVariant& value)
{
    open()->setValue(key, value);
}

QString webServerBase()
{
    QString base = value(SettingsKeys::kWebServerBase).toString().trimmed();
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/'))) {
        base += QLatin1Char('/');
    }
    return base;
}

QString webServerPage(const QString& page)
{
    const QString base = webServerBase();
    return base.isEmpty() ? QString() : base + page;
}

} // namespace AppSettings
