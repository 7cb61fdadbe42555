#include "sync/CloudSettings.h"

#include "support/AppSettings.h"
#include "support/SettingsKeys.h"
#include "support/SystemUtils.h"

#include <QDir>

const QString CloudSettings::kDefaultBucket = QStringLiteral("quiverlock");
const QString CloudSettings::kDefaultRegion = QStringLiteral("us-east-1");

CloudSettings CloudSettings::read(bool hostIsForeign)
{
    const auto settings = AppSettings::open();
    const QString home = settings->value(SettingsKeys::kCloudEndpoint).toString().trimmed();
    const QString foreign = settings->value(SettingsKeys::kCloudForeignEndpoint).toString().trimmed();

    CloudSettings s;
    if (hostIsForeign && !foreign.isEmpty()) {
        s.m_endpointText = foreign;
    } else if (!home.isEmpty()) {
        s.m_endpointText = home;
    } else {
        s.m_endpointText = foreign;
    }
    s.m_bucket = settings->value(SettingsKeys::kCloudBucket).toString().trimmed();
    if (s.m_bucket.isEmpty()) {
        s.m_bucket = kDefaultBucket;
    }
    s.m_region = settings->value(SettingsKeys::kCloudRegion).toString().trimmed();
    if (s.m_region.isEmpty()) {
        s.m_region = kDefaultRegion;
    }
    s.m_accessKeyId = settings->value(SettingsKeys::kCloudAccessKeyId).toString().trimmed();
    s.m_folder = settings->value(SettingsKeys::kCloudFolder).toString().trimmed();
    if (s.m_folder.isEmpty()) {
        s.m_folder = SystemUtils::GetDocumentsDataPath() + QStringLiteral("cloud/");
    }
    s.m_folder = QDir::fromNativeSeparators(s.m_folder);
    if (!s.m_folder.endsWith(QLatin1Char('/'))) {
        s.m_folder += QLatin1Char('/');
    }
    return s;
}

QUrl CloudSettings::endpoint() const
{
    const QUrl url(m_endpointText, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()
        || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty()) {
        return QUrl();
    }
    return url;
}
