#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>

class QTcpSocket;

// A loopback HTTP endpoint that answers every request with one canned
// response, for answers a real store never gives (broken, oversized, slow).
// It records each request it received, head and body.
class RawHttpServer : public QObject
{
    Q_OBJECT
public:
    explicit RawHttpServer(QObject* parent = nullptr);

    bool listen();
    quint16 port() const { return m_server.serverPort(); }
    QString endpoint() const;

    // The bytes sent back once a whole request has arrived; an empty
    // response means "never answer".
    void setResponse(const QByteArray& response) { m_response = response; }
    // Close the connection after the response (default true).
    void setCloseAfterResponse(bool close) { m_close = close; }
    // Send the response one byte every intervalMs instead of at once (0: at
    // once), as a server that keeps a connection alive without progress.
    void setTrickle(int intervalMs) { m_trickleMs = intervalMs; }

    struct Request
    {
        QByteArray head; // request line and headers
        QByteArray body;
        QByteArray header(const QByteArray& name) const;
        QByteArray requestLine() const { return head.left(head.indexOf("\r\n")); }
    };
    QList<Request> requests() const { return m_requests; }

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void respond(QTcpSocket* socket);

    QTcpServer m_server;
    QByteArray m_response;
    bool m_close = true;
    int m_trickleMs = 0;
    QList<Request> m_requests;
};
