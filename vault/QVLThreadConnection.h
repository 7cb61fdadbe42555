#pragma once

#include <QSqlDatabase>
#include <QString>

// A connection to a vault file of the calling thread's own, for vault work
// on another thread than the vault's connection (QVLListReader, the health
// check in the background): opened under the key text given (wiped once
// used), closed and unregistered when it goes. Make and drop it on the same
// thread.
class QVLThreadConnection
{
public:
    QVLThreadConnection(const QString& path, QString keyText);
    ~QVLThreadConnection();

    QVLThreadConnection(const QVLThreadConnection&) = delete;
    QVLThreadConnection& operator=(const QVLThreadConnection&) = delete;

    bool isOpen() const { return m_open; }
    QSqlDatabase database() const { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
    bool m_open = false;
};
