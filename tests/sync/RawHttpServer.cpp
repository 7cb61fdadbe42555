#include "RawHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

RawHttpServer::RawHttpServer(QObject* parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &RawHttpServer::onNewConnection);
}

bool RawHttpServer::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString RawHttpServer::endpoint() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QByteArray RawHttpServer::Request::header(const QByteArray& name) const
{
    for (const QByteArray& line : head.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower()) {
            return line.mid(colon + 1).trimmed();
        }
    }
    return QByteArray();
}

void RawHttpServer::onNewConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    }
}

void RawHttpServer::onReadyRead(QTcpSocket* socket)
{
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    while (true) {
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            break;
        }
        Request request;
        request.head = buffer.left(end);
        const qint64 length = request.header("Content-Length").toLongLong();
        if (buffer.size() < end + 4 + length) {
            break;
        }
        request.body = buffer.mid(end + 4, int(length));
        buffer.remove(0, int(end + 4 + length));
        m_requests.append(request);
        if (!m_response.isEmpty() && m_trickleMs > 0) {
            respond(socket);
            break;
        }
        if (!m_response.isEmpty()) {
            socket->write(m_response);
            if (m_close) {
                socket->disconnectFromHost();
                break;
            }
        }
    }
    socket->setProperty("buffer", buffer);
}

void RawHttpServer::respond(QTcpSocket* socket)
{
    auto* timer = new QTimer(socket);
    auto sent = std::make_shared<int>(0);
    QPointer<QTcpSocket> guard(socket);
    connect(timer, &QTimer::timeout, socket, [this, guard, timer, sent] {
        if (!guard || guard->state() != QAbstractSocket::ConnectedState || *sent >= m_response.size()) {
            timer->stop();
            return;
        }
        guard->write(m_response.mid((*sent)++, 1));
    });
    timer->start(m_trickleMs);
}
