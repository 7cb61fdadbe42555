#include "vault/KazSqlDriver.h"

#include "passtools/QVLSecretMemory.h"
#include "support/PrivateFiles.h"
#include "vault/KazSqlResult.h"
#include "vault/KazSqlTypes.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriverCreator>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QStringList>
#include <sqlcipher/sqlite3.h>

const QString KazSqlDriver::kDriverName = QStringLiteral("KAZSQLITE");

namespace {

constexpr int kBusyTimeoutMs = 5000;
// Reading the schema proves that the key fits the file.
const char kKeyCheck[] = "SELECT count(*) FROM sqlite_master;";
// Pages are decrypted when they enter the page cache. The vault is read in
// full once per unlock (each page decrypted once whatever the cache), then
// in small parts: a cache of about 2 MiB serves that. Measured at 10,000
// imported records, a cache that held the whole vault (32 MiB) cost 14 MiB
// more at the unlock's peak and while idle, and no less processor time.
const char kCacheSize[] = "PRAGMA cache_size = -2000;";

QString errorText(sqlite3* db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

} // namespace

void KazSqlDriver::registerDriver()
{
    static const bool registered = [] {
        QSqlDatabase::registerSqlDriver(kDriverName, new QSqlDriverCreator<KazSqlDriver>());
        return true;
    }();
    Q_UNUSED(registered);
}

KazSqlDriver::KazSqlDriver(QObject* parent)
    : QSqlDriver(parent)
{
}

KazSqlDriver::~KazSqlDriver()
{
    close();
}

bool KazSqlDriver::hasFeature(DriverFeature feature) const
{
    switch (feature) {
    case Transactions:
    case PreparedQueries:
    case PositionalPlaceholders:
    case LastInsertId:
    case BLOB:
    case Unicode:
    case SimpleLocking:
    case FinishQuery:
    case LowPrecisionNumbers:
        return true;
    case QuerySize:
    case NamedPlaceholders:
    case BatchOperations:
    case EventNotifications:
    case MultipleResultSets:
    case CancelQuery:
        return false;
    }
    return false;
}

bool KazSqlDriver::open(const QString& db, const QString& user, const QString& password, const QString& host, int port,
                        const QString& connOpts)
{
    Q_UNUSED(user);
    Q_UNUSED(host);
    Q_UNUSED(port);
    Q_UNUSED(connOpts);
    if (isOpen()) {
        close();
    }

    const auto fail = [this](const QString& text, int code) {
        setLastError(QSqlError(QStringLiteral("Error opening database"), text, QSqlError::ConnectionError,
                               QString::number(code)));
        if (m_db) {
            sqlite3_close_v2(m_db);
            m_db = nullptr;
        }
        setOpenError(true);
        return false;
    };

    // SQLite would create a new database file readable by everyone (and its
    // journals take the database's mode): a new file is made 0600 first.
    if (!db.isEmpty() && db != QLatin1String(":memory:") && !QFileInfo::exists(db)) {
        PrivateFiles::createFile(db);
    }
    const QByteArray path = db.toUtf8();
    int rc = sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        return fail(errorText(m_db), rc);
    }
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    if (!password.isEmpty()) {
        // A raw key "x'<hex>'" skips SQLCipher's own passphrase derivation.
        QByteArray key = password.toUtf8();
        rc = sqlite3_key(m_db, key.constData(), key.size());
        QVLSecretMemory::wipe(key);
        if (rc != SQLITE_OK) {
            return fail(errorText(m_db), rc);
        }
    }
    rc = sqlite3_exec(m_db, kKeyCheck, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        return fail(errorText(m_db), rc);
    }
    sqlite3_exec(m_db, kCacheSize, nullptr, nullptr, nullptr);
    setOpen(true);
    setOpenError(false);
    setLastError(QSqlError());
    return true;
}

void KazSqlDriver::close()
{
    const QVector<KazSqlResult*> results = m_results;
    for (KazSqlResult* result : results) {
        result->finalizeStatement();
    }
    if (m_db) {
        // Every statement is finalized above; _v2 also copes with one that is not.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    if (isOpen()) {
        setOpen(false);
    }
    setOpenError(false);
}

QSqlResult* KazSqlDriver::createResult() const
{
    return new KazSqlResult(this);
}

void KazSqlDriver::addResult(KazSqlResult* result) const
{
    m_results.append(result);
}

void KazSqlDriver::removeResult(KazSqlResult* result) const
{
    m_results.removeAll(result);
}

bool KazSqlDriver::execTransactionStatement(const char* sql, const QString& failureText)
{
    if (!isOpen() || !m_db) {
        return false;
    }
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        setLastError(QSqlError(failureText, errorText(m_db), QSqlError::TransactionError, QString::number(rc)));
        return false;
    }
    return true;
}

bool KazSqlDriver::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

bool KazSqlDriver::beginTransaction()
{
    return execTransactionStatement("BEGIN", QStringLiteral("Unable to begin transaction"));
}

bool KazSqlDriver::commitTransaction()
{
    return execTransactionStatement("COMMIT", QStringLiteral("Unable to commit transaction"));
}

bool KazSqlDriver::rollbackTransaction()
{
    return execTransactionStatement("ROLLBACK", QStringLiteral("Unable to rollback transaction"));
}

QStringList KazSqlDriver::tables(QSql::TableType type) const
{
    QStringList names;
    if (!isOpen() || !m_db) {
        return names;
    }
    QString sql;
    if (type & QSql::Tables) {
        sql = QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'");
    }
    if (type & QSql::Views) {
        sql += QString(sql.isEmpty() ? QString() : QStringLiteral(" UNION ALL "))
            + QStringLiteral("SELECT name FROM sqlite_master WHERE type='view'");
    }
    if (type & QSql::SystemTables) {
        names << QStringLiteral("sqlite_master");
    }
    if (sql.isEmpty()) {
        return names;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        }
    }
    sqlite3_finalize(stmt);
    return names;
}

QSqlRecord KazSqlDriver::record(const QString& tableName) const
{
    QSqlRecord rec;
    if (!isOpen() || !m_db || tableName.isEmpty()) {
        return rec;
    }
    // "schema.table" asks the attached schema.
    QString schema;
    QString table = tableName;
    const int dot = tableName.indexOf(QLatin1Char('.'));
    if (dot > 0 && !isIdentifierEscaped(tableName, TableName)) {
        schema = tableName.left(dot);
        table = tableName.mid(dot + 1);
    }
    QString sql = QStringLiteral("PRAGMA ");
    if (!schema.isEmpty()) {
        sql += escapeIdentifier(schema, TableName) + QLatin1Char('.');
    }
    sql += QStringLiteral("table_info(") + escapeIdentifier(table, TableName) + QLatin1Char(')');

    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return rec;
    }
    // Columns: cid, name, type, notnull, dflt_value, pk.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
        const QString declared = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2)));
        QSqlField field(name, KazSqlTypeForDeclaration(declared), table);
        field.setRequired(sqlite3_column_int(stmt, 3) != 0);
        if (sqlite3_column_type(stmt, 4) != SQLITE_NULL) {
            field.setDefaultValue(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 4))));
        }
        field.setAutoValue(sqlite3_column_int(stmt, 5) != 0 && declared.toUpper() == QLatin1String("INTEGER"));
        rec.append(field);
    }
    sqlite3_finalize(stmt);
    return rec;
}

QString KazSqlDriver::escapeIdentifier(const QString& identifier, IdentifierType type) const
{
    if (isIdentifierEscaped(identifier, type)) {
        return identifier;
    }
    QString escaped = identifier;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QVariant KazSqlDriver::handle() const
{
    return QVariant::fromValue(static_cast<void*>(m_db));
}
