#include "vault/KazSqlResult.h"

#include "vault/KazSqlDriver.h"
#include "vault/KazSqlTypes.h"

#include <QSqlError>
#include <QSqlField>
#include <sqlcipher/sqlite3.h>

KazSqlResult::KazSqlResult(const KazSqlDriver* driver)
    : QSqlResult(driver)
{
    driver->addResult(this);
}

KazSqlResult::~KazSqlResult()
{
    finalizeStatement();
    // The driver may be gone already (Qt keeps a guarded pointer to it).
    if (const KazSqlDriver* d = kazDriver()) {
        d->removeResult(this);
    }
}

const KazSqlDriver* KazSqlResult::kazDriver() const
{
    return static_cast<const KazSqlDriver*>(driver());
}

sqlite3* KazSqlResult::connection() const
{
    const KazSqlDriver* d = kazDriver();
    return d && d->isOpen() ? d->connection() : nullptr;
}

QVariant KazSqlResult::handle() const
{
    return QVariant::fromValue(static_cast<void*>(m_stmt));
}

void KazSqlResult::clearRowState()
{
    m_row.clear();
    m_rowPending = false;
    m_done = true;
}

void KazSqlResult::finalizeStatement()
{
    if (m_stmt) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
    clearRowState();
    m_record.clear();
    setActive(false);
    setAt(QSql::BeforeFirstRow);
}

void KazSqlResult::setStatementError(const QString& text, int code)
{
    sqlite3* db = connection();
    const QString dbText = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("Driver not open");
    setLastError(QSqlError(text, dbText, QSqlError::StatementError, QString::number(code)));
}

bool KazSqlResult::reset(const QString& query)
{
    if (!prepare(query)) {
        return false;
    }
    return exec();
}

bool KazSqlResult::prepare(const QString& query)
{
    finalizeStatement();
    m_rowsAffected = -1;
    m_lastInsertId = QVariant();
    sqlite3* db = connection();
    if (!db) {
        setLastError(QSqlError(QStringLiteral("Unable to prepare statement"), QStringLiteral("Driver not open"),
                               QSqlError::ConnectionError));
        return false;
    }
    const void* tail = nullptr;
    const int bytes = static_cast<int>((query.size() + 1) * sizeof(QChar));
    const int rc = sqlite3_prepare16_v2(db, query.constData(), bytes, &m_stmt, &tail);
    if (rc != SQLITE_OK) {
        setStatementError(QStringLiteral("Unable to prepare statement"), rc);
        finalizeStatement();
        return false;
    }
    // One statement per call: trailing SQL is refused, never run.
    if (tail) {
        const QChar* rest = static_cast<const QChar*>(tail);
        const QChar* end = query.constData() + query.size();
        for (; rest < end; ++rest) {
            if (!rest->isSpace() && *rest != QLatin1Char(';')) {
                setLastError(QSqlError(QStringLiteral("Unable to prepare statement"),
                                       QStringLiteral("Unable to execute multiple statements at a time"),
                                       QSqlError::StatementError));
                finalizeStatement();
                return false;
            }
        }
    }
    if (!m_stmt) {
        // Only a comment or blanks.
        setLastError(QSqlError(QStringLiteral("Unable to prepare statement"), QStringLiteral("Empty statement"),
                               QSqlError::StatementError));
        return false;
    }
    return true;
}

bool KazSqlResult::bindValues()
{
    const QVector<QVariant> values = boundValues();
    const int count = sqlite3_bind_parameter_count(m_stmt);
    if (count != values.size()) {
        setLastError(QSqlError(QStringLiteral("Unable to bind parameters"), QStringLiteral("Parameter count mismatch"),
                               QSqlError::StatementError));
        return false;
    }
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& value = values.at(i);
        const int index = i + 1;
        int rc = SQLITE_OK;
        if (value.isNull()) {
            rc = sqlite3_bind_null(m_stmt, index);
        } else {
            switch (value.userType()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::ULong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::LongLong:
                rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
                break;
            case QMetaType::ULongLong:
                rc = sqlite3_bind_int64(m_stmt, index, static_cast<sqlite3_int64>(value.toULongLong()));
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                rc = sqlite3_bind_blob(m_stmt, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QString text = value.toString();
                rc = sqlite3_bind_text16(m_stmt, index, text.constData(), static_cast<int>(text.size() * sizeof(QChar)),
                                         SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK) {
            setStatementError(QStringLiteral("Unable to bind parameters"), rc);
            return false;
        }
    }
    return true;
}

bool KazSqlResult::exec()
{
    if (!m_stmt || !connection()) {
        setLastError(QSqlError(QStringLiteral("Unable to execute statement"), QStringLiteral("No statement prepared"),
                               QSqlError::StatementError));
        return false;
    }
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    clearRowState();
    m_record.clear();
    m_rowsAffected = -1;
    m_lastInsertId = QVariant();
    setActive(false);
    setAt(QSql::BeforeFirstRow);

    if (!bindValues()) {
        return false;
    }
    sqlite3* db = connection();
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        readRow();
        m_rowPending = true;
        m_done = false;
        buildRecord();
        setSelect(true);
        setActive(true);
        return true;
    }
    if (rc == SQLITE_DONE) {
        const bool select = sqlite3_column_count(m_stmt) > 0;
        buildRecord();
        setSelect(select);
        if (!select) {
            m_rowsAffected = sqlite3_changes(db);
            const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
            if (id != 0) {
                m_lastInsertId = static_cast<qlonglong>(id);
            }
        }
        // Release the statement's locks at once.
        sqlite3_reset(m_stmt);
        setActive(true);
        return true;
    }
    const int code = sqlite3_reset(m_stmt);
    setStatementError(QStringLiteral("Unable to execute statement"), code != SQLITE_OK ? code : rc);
    return false;
}

void KazSqlResult::readRow()
{
    const int count = sqlite3_column_count(m_stmt);
    m_row.resize(count);
    const QSql::NumericalPrecisionPolicy policy = numericalPrecisionPolicy();
    for (int i = 0; i < count; ++i) {
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_INTEGER:
            // Integers keep all 64 bits whatever the precision policy.
            m_row[i] = static_cast<qlonglong>(sqlite3_column_int64(m_stmt, i));
            break;
        case SQLITE_FLOAT: {
            const double v = sqlite3_column_double(m_stmt, i);
            if (policy == QSql::LowPrecisionInt32) {
                m_row[i] = static_cast<int>(v);
            } else if (policy == QSql::LowPrecisionInt64) {
                m_row[i] = static_cast<qlonglong>(v);
            } else {
                m_row[i] = v;
            }
            break;
        }
        case SQLITE_BLOB: {
            const void* blob = sqlite3_column_blob(m_stmt, i);
            const int bytes = sqlite3_column_bytes(m_stmt, i);
            m_row[i] = QByteArray(static_cast<const char*>(blob), bytes);
            break;
        }
        case SQLITE_NULL:
            m_row[i] = QVariant(QVariant::String);
            break;
        default: {
            const void* text = sqlite3_column_text16(m_stmt, i);
            const int bytes = sqlite3_column_bytes16(m_stmt, i);
            m_row[i] = text ? QString(static_cast<const QChar*>(text), bytes / static_cast<int>(sizeof(QChar)))
                            : QString(QLatin1String(""));
            break;
        }
        }
    }
}

void KazSqlResult::buildRecord()
{
    m_record.clear();
    const int count = sqlite3_column_count(m_stmt);
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf16(static_cast<const ushort*>(sqlite3_column_name16(m_stmt, i)));
        const char* declared = sqlite3_column_decltype(m_stmt, i);
        QVariant::Type type = QVariant::String;
        if (declared) {
            type = KazSqlTypeForDeclaration(QString::fromUtf8(declared));
        } else if (i < m_row.size() && m_row.at(i).isValid() && !m_row.at(i).isNull()) {
            type = static_cast<QVariant::Type>(m_row.at(i).type());
        }
        m_record.append(QSqlField(name, type));
    }
}

bool KazSqlResult::advance()
{
    if (m_rowPending) {
        m_rowPending = false;
        return true;
    }
    if (m_done || !m_stmt) {
        return false;
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        readRow();
        return true;
    }
    m_done = true;
    const int code = sqlite3_reset(m_stmt);
    if (rc != SQLITE_DONE) {
        setStatementError(QStringLiteral("Unable to fetch row"), code != SQLITE_OK ? code : rc);
    }
    return false;
}

bool KazSqlResult::restart()
{
    if (!m_stmt || !isSelect() || isForwardOnly()) {
        return false;
    }
    sqlite3_reset(m_stmt);
    m_row.clear();
    m_rowPending = false;
    m_done = false;
    setAt(QSql::BeforeFirstRow);
    return true;
}

bool KazSqlResult::fetchNext()
{
    if (at() == QSql::AfterLastRow || !advance()) {
        return false;
    }
    setAt(at() == QSql::BeforeFirstRow ? 0 : at() + 1);
    return true;
}

bool KazSqlResult::fetchFirst()
{
    if (at() == 0) {
        return true;
    }
    if (at() != QSql::BeforeFirstRow && !restart()) {
        return false;
    }
    return fetchNext();
}

bool KazSqlResult::fetch(int index)
{
    if (index < 0) {
        return false;
    }
    if (index == at()) {
        return true;
    }
    if ((at() == QSql::AfterLastRow || index < at()) && !restart()) {
        return false;
    }
    while (at() < index) {
        if (!fetchNext()) {
            return false;
        }
    }
    return true;
}

bool KazSqlResult::fetchLast()
{
    if (at() == QSql::AfterLastRow && !restart()) {
        return false;
    }
    // The values of the last row stay cached once the statement has ended.
    bool any = at() >= 0;
    while (fetchNext()) {
        any = true;
    }
    return any;
}

QVariant KazSqlResult::data(int field)
{
    if (field < 0 || field >= m_row.size()) {
        return QVariant();
    }
    return m_row.at(field);
}

bool KazSqlResult::isNull(int field)
{
    return field < 0 || field >= m_row.size() || m_row.at(field).isNull();
}

int KazSqlResult::size()
{
    return -1;
}

int KazSqlResult::numRowsAffected()
{
    return m_rowsAffected;
}

QVariant KazSqlResult::lastInsertId() const
{
    return m_lastInsertId;
}

QSqlRecord KazSqlResult::record() const
{
    return isActive() && isSelect() ? m_record : QSqlRecord();
}

void KazSqlResult::detachFromResultSet()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt);
    }
    clearRowState();
}
