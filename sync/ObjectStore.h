#pragma once

#include <QMap>
#include <QString>
#include <functional>

class MetaData;

// One kind of object store behind KAZOSS: an S3-compatible service or a
// folder. Each call runs to its end and returns a CloudDriveBase::OperResult
// value or the store's HTTP status.
class ObjectStore
{
public:
    using Progress = std::function<void(int type, qint64 bytesCurrent, qint64 bytesTotal)>;
    // Metadata as the program names it: lower-case "x-oss-meta-..." keys.
    using Metadata = QMap<QString, QString>;

    static const QString kMetaPrefix; // "x-oss-meta-"
    static constexpr int kMaxMetaValueBytes = 2048;
    static constexpr int kMaxMetaTotalBytes = 8192;
    static constexpr int kMaxMetaEntries = 64;
    static constexpr int kMaxObjectNameLength = 255;

    virtual ~ObjectStore();

    virtual int headObject(const QString& name, MetaData& meta) = 0;
    virtual int getObject(const QString& name, const QString& localFile, MetaData& meta) = 0;
    virtual int putObject(const QString& name, const QString& localFile, const Metadata& meta) = 0;

    void setProgress(Progress progress) { m_progress = std::move(progress); }

    // Lets the person end a running transfer: while it runs, pending events,
    // user input among them, are processed, and cancel() (called from such
    // an event) ends it with CloudDriveBase::kOperCancelled. Off by default:
    // user input then waits until the transfer has ended.
    void setCancellable(bool on) { m_cancellable = on; }
    bool isCancellable() const { return m_cancellable; }
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }

    // Object names the client sends: letters, digits, ".", "_" and "-", not
    // starting with ".", at most kMaxObjectNameLength characters.
    static bool isValidObjectName(const QString& name);
    // A metadata key ("x-oss-meta-" and letters, digits, "-" or "_") and a
    // value of printable ASCII within kMaxMetaValueBytes.
    static bool isValidMetaKey(const QString& key);
    static bool isValidMetaValue(const QString& value);

protected:
    void progress(int type, qint64 current, qint64 total) const
    {
        if (m_progress) {
            m_progress(type, current, total);
        }
    }
    // For transfers that do not wait in an event loop: processes pending
    // events when cancellable, and tells whether to go on.
    bool keepGoing();

private:
    Progress m_progress;
    bool m_cancellable = false;
    bool m_cancelled = false;
};
