#include "vault/QVLThreadConnection.h"

#include "passtools/QVLSecretMemory.h"
#include "vault/KazSqlDriver.h"
#include "vault/QVLConnection.h"

#include <QSqlError>

QVLThreadConnection::QVLThreadConnection(const QString& path, QString keyText, const QString& name)
    : m_name(name.isEmpty() ? QStringLiteral("QVLThreadConnection-%1").arg(quintptr(this), 0, 16) : name)
{
    KazSqlDriver::registerDriver();
    m_db = QSqlDatabase::addDatabase(KazSqlDriver::kDriverName, m_name);
    m_db.setDatabaseName(path);
    m_open = m_db.open(QVLConnection::kUserName, keyText) && m_db.lastError().type() == QSqlError::NoError;
    QVLSecretMemory::wipe(keyText);
}

QVLThreadConnection::~QVLThreadConnection()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}
