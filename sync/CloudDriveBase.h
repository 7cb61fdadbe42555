#pragma once

#include <QObject>
#include <QString>

class MetaData;

// The calls the sync engine makes on an object-storage client. Every request
// runs to its end inside the call; getOperResult() then tells how it went.
class CloudDriveBase : public QObject
{
    Q_OBJECT
public:
    // Results of getOperResult() other than 0 (success) and the store's HTTP
    // status (300 and above). They stay below 300, so that callers can tell a
    // store's answer from a failure to get one.
    enum OperResult {
        kOperOk = 0,
        kOperNetworkError = 1, // no connection, refused, TLS or protocol failure
        kOperTimeout = 2, // no progress within the timeout
        kOperLocalFileError = 3, // the local file could not be read or written
        kOperBadAnswer = 4, // the store's answer failed the client's checks
        kOperNotConfigured = 5, // no usable endpoint, folder or credentials
        kOperBadRequest = 6, // object name or metadata the client will not send
        kOperCancelled = 7, // ended by the person (cancelOperation())
    };

    // Progress types of operationProgress() sent by the client.
    enum ProgressType {
        kProgressDownload = 1,
        kProgressUpload = 2,
    };

    explicit CloudDriveBase(QObject* parent = nullptr);
    ~CloudDriveBase() override;

    virtual void setHostIsForeign(bool bForeign) = 0;
    virtual void GetObjectMetaInfoFromSvr(const QString& strObjectName, MetaData& metaData) = 0;
    virtual void GetFileObjectFromSvr(const QString& strObjectName, const QString& strLocalFile, MetaData& metaData)
        = 0;
    virtual void ClearUserMetaData() = 0;
    virtual void set_User_MetaData_KeyValue(const QString& strKey, const QString& strValue) = 0;
    virtual void PutFileObjectToSvr(const QString& strObjectName, const QString& strLocalFile) = 0;
    virtual int getOperResult() const = 0;

    // Lets the person end a running request: user input is processed while
    // it waits, and cancelOperation() ends it with kOperCancelled. Off by
    // default; a client that cannot be cancelled ignores both.
    virtual void setCancellable(bool on);
    // Ends the running request (if any) with kOperCancelled.
    virtual void cancelOperation();

signals:
    void operationProgress(int type, qint64 bytesCurrent, qint64 bytesTotal);
};
