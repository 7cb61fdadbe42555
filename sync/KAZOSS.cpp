#include "sync/KAZOSS.h"

#include "support/KAZLog.h"
#include "sync/CloudSecret.h"
#include "sync/CloudSettings.h"
#include "sync/FolderObjectStore.h"
#include "sync/MetaData.h"
#include "sync/S3ObjectStore.h"

#include <QNetworkAccessManager>
#include <QRegularExpression>

namespace {

bool isValidBucket(const QString& bucket)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9][a-z0-9.-]{1,61}[a-z0-9]$"));
    return pattern.match(bucket).hasMatch();
}

bool isValidRegion(const QString& region)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9-]{1,32}$"));
    return pattern.match(region).hasMatch();
}

QByteArray resultText(int result)
{
    return QByteArray::number(result);
}

} // namespace

KAZOSS::KAZOSS(const QString& systemLocalName, QObject* parent)
    : CloudDriveBase(parent)
    , m_systemLocalName(systemLocalName)
{
}

KAZOSS::~KAZOSS() = default;

void KAZOSS::setHostIsForeign(bool bForeign)
{
    m_hostIsForeign = bForeign;
}

QByteArray KAZOSS::secretKey()
{
    if (m_secretKey.isEmpty()) {
        m_secretKey = CloudSecret::read();
    }
    return m_secretKey;
}

std::unique_ptr<ObjectStore> KAZOSS::makeStore()
{
    const CloudSettings settings = CloudSettings::read(m_hostIsForeign);
    std::unique_ptr<ObjectStore> store;
    if (settings.useFolder()) {
        store = std::make_unique<FolderObjectStore>(settings.folder());
    } else {
        S3ObjectStore::Config config;
        config.endpoint = settings.endpoint();
        config.bucket = settings.bucket();
        config.region = settings.region();
        config.accessKeyId = settings.accessKeyId().toUtf8();
        config.timeoutMs = m_timeoutMs;
        config.maxObjectBytes = m_maxObjectBytes;
        config.deadlineBaseMs = m_deadlineBaseMs;
        config.minBytesPerSecond = m_minBytesPerSecond;
        if (!config.endpoint.isValid() || !isValidBucket(config.bucket) || !isValidRegion(config.region)) {
            KAZ_LOG_DEBUG("cloud endpoint, bucket or region setting is not usable");
            m_operResult = kOperNotConfigured;
            return nullptr;
        }
        if (!config.accessKeyId.isEmpty()) {
            config.secretKey = secretKey();
            if (config.secretKey.isEmpty()) {
                KAZ_LOG_DEBUG("cloud access key set but no secret key available");
                m_operResult = kOperNotConfigured;
                return nullptr;
            }
        }
        if (!m_nam) {
            m_nam = new QNetworkAccessManager(this);
        }
        store = std::make_unique<S3ObjectStore>(m_nam, config);
    }
    store->setProgress(
        [this](int type, qint64 current, qint64 total) { emit operationProgress(type, current, total); });
    store->setCancellable(m_cancellable);
    return store;
}

void KAZOSS::run(const std::function<int(ObjectStore&)>& request)
{
    const auto store = makeStore();
    if (!store) {
        return;
    }
    m_activeStore = store.get();
    m_operResult = request(*store);
    m_activeStore = nullptr;
}

void KAZOSS::cancelOperation()
{
    if (m_activeStore) {
        m_activeStore->cancel();
    }
}

void KAZOSS::GetObjectMetaInfoFromSvr(const QString& strObjectName, MetaData& metaData)
{
    metaData.clear();
    run([&](ObjectStore& store) { return store.headObject(strObjectName, metaData); });
    KAZ_LOG_DEBUG(("metadata request: " + resultText(m_operResult)).constData());
}

void KAZOSS::GetFileObjectFromSvr(const QString& strObjectName, const QString& strLocalFile, MetaData& metaData)
{
    metaData.clear();
    run([&](ObjectStore& store) { return store.getObject(strObjectName, strLocalFile, metaData); });
    KAZ_LOG_DEBUG(("download: " + resultText(m_operResult)).constData());
}

void KAZOSS::ClearUserMetaData()
{
    m_userMeta.clear();
}

void KAZOSS::set_User_MetaData_KeyValue(const QString& strKey, const QString& strValue)
{
    m_userMeta.insert(strKey.toLower(), strValue);
}

void KAZOSS::PutFileObjectToSvr(const QString& strObjectName, const QString& strLocalFile)
{
    run([&](ObjectStore& store) { return store.putObject(strObjectName, strLocalFile, m_userMeta); });
    KAZ_LOG_DEBUG(("upload: " + resultText(m_operResult)).constData());
}
