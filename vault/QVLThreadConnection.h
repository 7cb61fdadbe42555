#pragma once

#include <QSqlDatabase>
#include <QString>

// A connection to a vault file of its own, apart from the vault's connection:
// for vault work on another thread (QVLListReader, the health check in the
// background) and for testing a file (QVLConnection::testDataFile). Opened
// under the key text given (wiped once used), closed and unregistered when it
// goes. Make and drop it on the same thread.
class QVLThreadConnection
{
public:
    // name: the name it is registered under (empty: one of its own).
    QVLThreadConnection(const QString& path, QString keyText, const QString& name = QString());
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
