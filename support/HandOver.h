#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// The hand-over of a second start's command line to the running instance.
// A message is the tag, the byte length and the "@"-joined arguments.
namespace HandOver {

constexpr quint32 kTag = 3924;
constexpr int kMaxTextBytes = 1023;
constexpr int kSendTimeoutMs = 1000;
constexpr int kHeaderBytes = 8;

// The socket path for a server name: inside the user's private runtime
// folder (SystemUtils::GetRuntimePath), so only this user's processes can
// reach it; empty when there is no such folder.
QString serverPath(const QString& name);
// Tag and length as 32-bit big-endian numbers, then the text cut to 1023 bytes.
QByteArray encode(const QString& text);
// The whole message size a header announces; -1 for another tag or a text
// longer than 1023 bytes.
int expectedSize(const QByteArray& header);
// The text of a whole message; false for another tag, a wrong length or an
// over-long text.
bool decode(const QByteArray& message, QString* text);
// Sends text to the server named serverName; waits at most 1000 ms in all.
bool SendCommandLine(const QString& serverName, const QString& text);

} // namespace HandOver

// Listens for hand-over messages from processes of the same user and reports
// the forwarded arguments, split at every "@" (empty parts kept).
class HandOverServer : public QObject
{
    Q_OBJECT
public:
    explicit HandOverServer(QObject* parent = nullptr);
    ~HandOverServer() override;

    bool listen(const QString& name);
    QString serverName() const;

signals:
    void commandLineReceived(const QStringList& arguments);

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);

    QLocalServer* m_server;
};
