#pragma once

#include <QSqlRecord>
#include <QSqlResult>
#include <QVector>

struct sqlite3;
struct sqlite3_stmt;
class KazSqlDriver;

// One statement on a KAZSQLITE connection. Rows are read forward from
// SQLite; going back re-runs a SELECT from its start.
class KazSqlResult : public QSqlResult
{
public:
    explicit KazSqlResult(const KazSqlDriver* driver);
    ~KazSqlResult() override;

    QVariant handle() const override;
    // Drops the compiled statement (the connection is closing).
    void finalizeStatement();

protected:
    bool reset(const QString& query) override;
    bool prepare(const QString& query) override;
    bool exec() override;
    QVariant data(int field) override;
    bool isNull(int field) override;
    bool fetch(int index) override;
    bool fetchFirst() override;
    bool fetchLast() override;
    bool fetchNext() override;
    int size() override;
    int numRowsAffected() override;
    QVariant lastInsertId() const override;
    QSqlRecord record() const override;
    void detachFromResultSet() override;

private:
    const KazSqlDriver* kazDriver() const;
    sqlite3* connection() const;
    void clearRowState();
    // Steps to the next row; false at the end or on an error.
    bool advance();
    bool restart();
    void readRow();
    void buildRecord();
    bool bindValues();
    void setStatementError(const QString& text, int code);

    sqlite3_stmt* m_stmt = nullptr;
    QVector<QVariant> m_row;
    QSqlRecord m_record;
    bool m_rowPending = false; // exec() already stepped onto the first row
    bool m_done = true;
    int m_rowsAffected = -1;
    QVariant m_lastInsertId;
};
