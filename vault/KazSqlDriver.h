#pragma once

#include <QSqlDriver>
#include <QVector>

struct sqlite3;
class KazSqlResult;

// The Qt SQL driver "KAZSQLITE": SQLite files encrypted as a whole by
// SQLCipher. The password given to open() is the file key; a file that does
// not read as a database under that key fails to open.
class KazSqlDriver : public QSqlDriver
{
    Q_OBJECT
    friend class KazSqlResult;

public:
    static const QString kDriverName;

    // Registers the driver under kDriverName with Qt's SQL module, once per
    // process; call before the first connection is added.
    static void registerDriver();

    explicit KazSqlDriver(QObject* parent = nullptr);
    ~KazSqlDriver() override;

    bool hasFeature(DriverFeature feature) const override;
    bool open(const QString& db, const QString& user, const QString& password, const QString& host, int port,
              const QString& connOpts) override;
    void close() override;
    QSqlResult* createResult() const override;
    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;
    QStringList tables(QSql::TableType type) const override;
    QSqlRecord record(const QString& tableName) const override;
    QString escapeIdentifier(const QString& identifier, IdentifierType type) const override;
    QVariant handle() const override;

    sqlite3* connection() const { return m_db; }
    // True while an explicit transaction is open on the connection.
    bool inTransaction() const;

private:
    bool execTransactionStatement(const char* sql, const QString& failureText);
    void addResult(KazSqlResult* result) const;
    void removeResult(KazSqlResult* result) const;

    sqlite3* m_db = nullptr;
    // Live results; their statements are finalized before the file is closed.
    mutable QVector<KazSqlResult*> m_results;
};
