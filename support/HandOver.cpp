#include "support/HandOver.h"

#include "support/SystemUtils.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace HandOver {

namespace {
quint32 readUInt32(const QByteArray& bytes, int offset)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + offset);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}
} // namespace

QString serverPath(const QString& name)
{
    const QString folder = SystemUtils::GetRuntimePath();
    return folder.isEmpty() ? QString() : folder + name;
}

QByteArray encode(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit().left(kMaxTextBytes);
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    out << kTag << quint32(bytes.size());
    message.append(bytes);
    return message;
}

int expectedSize(const QByteArray& header)
{
    if (header.size() < kHeaderBytes || readUInt32(header, 0) != kTag) {
        return -1;
    }
    const quint32 length = readUInt32(header, 4);
    return length > quint32(kMaxTextBytes) ? -1 : kHeaderBytes + int(length);
}

bool decode(const QByteArray& message, QString* text)
{
    if (expectedSize(message) != message.size()) {
        return false;
    }
    if (text) {
        *text = QString::fromLocal8Bit(message.mid(kHeaderBytes));
    }
    return true;
}

bool SendCommandLine(const QString& serverName, const QString& text)
{
    const QString path = serverPath(serverName);
    if (path.isEmpty()) {
        return false;
    }
    QDeadlineTimer deadline(kSendTimeoutMs);
    QLocalSocket socket;
    socket.connectToServer(path, QIODevice::WriteOnly);
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
        return false;
    }
    socket.write(encode(text));
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(deadline.remainingTime()))) {
            return false;
        }
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState && !deadline.hasExpired()) {
        socket.waitForDisconnected(int(deadline.remainingTime()));
    }
    return true;
}

} // namespace HandOver

namespace {
constexpr int kReadTimeoutMs = 2000;

// Only processes of this user may hand over a command line.
bool peerIsSameUser(QLocalSocket* socket)
{
    struct ucred cred
    {
    };
    socklen_t size = sizeof cred;
    const int fd = int(socket->socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) {
        return false;
    }
    return cred.uid == ::getuid();
}
} // namespace

HandOverServer::HandOverServer(QObject* parent)
    : QObject(parent)
    , m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &HandOverServer::onNewConnection);
}

HandOverServer::~HandOverServer() = default;

bool HandOverServer::listen(const QString& name)
{
    const QString path = HandOver::serverPath(name);
    if (path.isEmpty()) {
        return false;
    }
    if (m_server->listen(path)) {
        return true;
    }
    // A socket file left behind by a dead instance blocks the name.
    QLocalServer::removeServer(path);
    return m_server->listen(path);
}

QString HandOverServer::serverName() const
{
    return m_server->fullServerName();
}

void HandOverServer::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!peerIsSameUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that never finishes its message is dropped.
        QTimer::singleShot(kReadTimeoutMs, socket, [socket] { socket->abort(); });
    }
}

void HandOverServer::onReadyRead(QLocalSocket* socket)
{
    const QByteArray buffered = socket->property("handOverData").toByteArray() + socket->readAll();
    socket->setProperty("handOverData", buffered);
    if (buffered.size() < HandOver::kHeaderBytes) {
        return;
    }
    const int expected = HandOver::expectedSize(buffered);
    if (expected < 0 || buffered.size() > expected) {
        socket->abort();
        return;
    }
    QString text;
    if (buffered.size() == expected && HandOver::decode(buffered, &text)) {
        socket->setProperty("handOverData", QByteArray());
        socket->disconnectFromServer();
        emit commandLineReceived(text.split(QLatin1Char('@'), Qt::KeepEmptyParts));
    }
}
