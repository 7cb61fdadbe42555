#include "vault/QVLTransaction.h"

#include "vault/KazSqlDriver.h"

QVLTransaction::QVLTransaction(const QSqlDatabase& db)
    : m_db(db)
{
    if (!m_db.isOpen()) {
        return;
    }
    if (inTransaction(m_db)) {
        m_active = true;
        return;
    }
    m_owned = m_db.transaction();
    m_active = m_owned;
}

QVLTransaction::~QVLTransaction()
{
    rollback();
}

bool QVLTransaction::inTransaction(const QSqlDatabase& db)
{
    const auto* driver = qobject_cast<const KazSqlDriver*>(db.driver());
    return driver && driver->inTransaction();
}

bool QVLTransaction::commit()
{
    if (!m_active || m_finished) {
        return false;
    }
    m_finished = true;
    if (!m_owned) {
        return true;
    }
    if (m_db.commit()) {
        return true;
    }
    m_db.rollback();
    return false;
}

void QVLTransaction::rollback()
{
    if (!m_active || m_finished) {
        return;
    }
    m_finished = true;
    if (m_owned) {
        m_db.rollback();
    }
}
