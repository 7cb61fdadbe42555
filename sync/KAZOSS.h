#pragma once

#include "sync/CloudDriveBase.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>

class ObjectStore;
class QNetworkAccessManager;

// The object-storage client. Each request reads the cloud settings afresh
// and goes to an S3-compatible endpoint (Signature Version 4, path-style) or,
// with no endpoint configured, to the cloud folder. Requests block in a local
// event loop; progress of uploads (type kProgressUpload) and downloads
// (kProgressDownload) arrives through operationProgress() with real byte
// counts.
class KAZOSS : public CloudDriveBase
{
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 30000;
    static constexpr qint64 kDefaultMaxObjectBytes = qint64(2) * 1024 * 1024 * 1024;
    // The overall deadline of a transfer: this long, plus one second for
    // every kDefaultMinBytesPerSecond bytes moved.
    static constexpr int kDefaultDeadlineBaseMs = 60000;
    static constexpr qint64 kDefaultMinBytesPerSecond = 8 * 1024;

    explicit KAZOSS(const QString& systemLocalName, QObject* parent = nullptr);
    ~KAZOSS() override;

    void setHostIsForeign(bool bForeign) override;
    void GetObjectMetaInfoFromSvr(const QString& strObjectName, MetaData& metaData) override;
    void GetFileObjectFromSvr(const QString& strObjectName, const QString& strLocalFile, MetaData& metaData) override;
    void ClearUserMetaData() override;
    void set_User_MetaData_KeyValue(const QString& strKey, const QString& strValue) override;
    void PutFileObjectToSvr(const QString& strObjectName, const QString& strLocalFile) override;
    int getOperResult() const override { return m_operResult; }
    void setCancellable(bool on) override { m_cancellable = on; }
    void cancelOperation() override;

    bool hostIsForeign() const { return m_hostIsForeign; }
    QString systemLocalName() const { return m_systemLocalName; }

    // How long a request may go without any progress before it fails with
    // kOperTimeout.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }
    // The largest object a download accepts.
    void setMaxObjectBytes(qint64 bytes) { m_maxObjectBytes = bytes; }
    // The overall deadline of every request, however steadily the store
    // answers: baseMs plus one second for every minBytesPerSecond bytes
    // transferred, so it grows with the size of the transfer and a store
    // that trickles a byte every few seconds is cut off (kOperTimeout).
    void setDeadline(int baseMs, qint64 minBytesPerSecond)
    {
        m_deadlineBaseMs = baseMs;
        m_minBytesPerSecond = minBytesPerSecond;
    }

private:
    // The store the current settings point at, or none (result in m_operResult).
    std::unique_ptr<ObjectStore> makeStore();
    // Runs one request on a fresh store; its result goes to m_operResult.
    void run(const std::function<int(ObjectStore&)>& request);
    QByteArray secretKey();

    QString m_systemLocalName;
    bool m_hostIsForeign = false;
    int m_operResult = kOperOk;
    QMap<QString, QString> m_userMeta;
    QNetworkAccessManager* m_nam = nullptr;
    QByteArray m_secretKey;
    int m_timeoutMs = kDefaultTimeoutMs;
    qint64 m_maxObjectBytes = kDefaultMaxObjectBytes;
    int m_deadlineBaseMs = kDefaultDeadlineBaseMs;
    qint64 m_minBytesPerSecond = kDefaultMinBytesPerSecond;
    bool m_cancellable = false;
    // The store of the request under way, while it runs.
    ObjectStore* m_activeStore = nullptr;
};
