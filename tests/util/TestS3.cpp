#include "util/TestS3.h"

#include "support/AppSettings.h"
#include "support/SettingsKeys.h"
#include "sync/CloudSettings.h"

#include <QTcpServer>

namespace {
const char kSecretVariable[] = "QUIVERLOCK_CLOUD_SECRET";
}

namespace TestS3 {

QString endpoint()
{
    return qEnvironmentVariable(kEndpointVariable);
}

QString bucketUrl()
{
    return endpoint() + QLatin1Char('/') + CloudSettings::kDefaultBucket + QLatin1Char('/');
}

QString unreachableEndpoint()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Closed again when probe goes: nothing listens there afterwards.
    return QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
}

void reset()
{
    AppSettings::open()->remove(SettingsKeys::kCloudGroup);
    qunsetenv(kSecretVariable);
}

bool useStore(const QString& store, const QString& folder, const QByteArray& secret)
{
    if (store == QLatin1String("folder")) {
        if (!folder.isEmpty()) {
            AppSettings::setValue(SettingsKeys::kCloudFolder, folder);
        }
        return true;
    }
    if (endpoint().isEmpty()) {
        return false;
    }
    AppSettings::setValue(SettingsKeys::kCloudEndpoint, endpoint());
    AppSettings::setValue(SettingsKeys::kCloudAccessKeyId, QString::fromLatin1(kAccessKey));
    qputenv(kSecretVariable, secret);
    return true;
}

} // namespace TestS3
