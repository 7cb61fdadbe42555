#pragma once

#include <QSqlDatabase>

// A transaction on a vault connection for the length of a scope. When the
// connection already runs a transaction, the scope joins it and leaves
// commit or rollback to whoever opened it. An own transaction that was not
// committed is rolled back when the scope ends.
class QVLTransaction
{
public:
    explicit QVLTransaction(const QSqlDatabase& db);
    ~QVLTransaction();

    QVLTransaction(const QVLTransaction&) = delete;
    QVLTransaction& operator=(const QVLTransaction&) = delete;

    // The scope runs inside a transaction (its own or a joined one).
    bool isActive() const { return m_active; }
    bool ownsTransaction() const { return m_owned; }

    // Commits an own transaction (rolling back when the commit fails);
    // a joined one is left open and reported as committed.
    bool commit();
    // Rolls back an own transaction; a joined one is left to its opener.
    void rollback();

    static bool inTransaction(const QSqlDatabase& db);

private:
    QSqlDatabase m_db;
    bool m_active = false;
    bool m_owned = false;
    bool m_finished = false;
};
