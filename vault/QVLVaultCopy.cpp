#include "vault/QVLVaultCopy.h"

#include "passtools/QVLSecretMemory.h"
#include "vault/QVLConnection.h"
#include "vault/QVLFileKey.h"
#include "vault/QVLLog.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace QVLVaultCopy {

namespace {

const QString kCopyConnectionName = QStringLiteral("QVLConnect_Copy");
const QString kCheckConnectionName = QStringLiteral("QVLConnect_Check");
const QString kSourceSchema = QStringLiteral("srcdb");

const char* const kTables[] = { "tb_user", "tb_labels", "tb_fields", "tb_password" };

void logFailure(const char* what, const QSqlQuery& query)
{
    QVL_LOG_DEBUG("QVLVaultCopy",
                  QByteArray(what).append(": ").append(query.lastError().text().toLocal8Bit()).constData());
}

std::unique_ptr<QVLFileKey> cloneOf(const QVLFileKey* key)
{
    return key ? key->clone() : nullptr;
}

// Whether the statement's first value, as text, is expected.
bool scalarIs(QSqlQuery& query, const QString& sql, const QString& expected)
{
    return query.exec(sql) && query.next() && query.value(0).toString() == expected;
}

// Copies every row of the attached source into the empty tables of target,
// ids and AUTOINCREMENT counters included, in one transaction.
bool copyRows(QVLConnection& target)
{
    QSqlQuery query(target.database());
    bool ok = target.beginTransaction();
    for (const char* table : kTables) {
        if (!ok) {
            break;
        }
        ok = query.exec(QStringLiteral("INSERT INTO %1 SELECT * FROM srcdb.%1").arg(QLatin1String(table)));
        if (!ok) {
            logFailure("copy failed", query);
        }
    }
    // The AUTOINCREMENT counters come along, so ids of deleted rows stay unused.
    ok = ok && query.exec(QStringLiteral("DELETE FROM sqlite_sequence"))
        && query.exec(QStringLiteral("INSERT INTO sqlite_sequence SELECT * FROM srcdb.sqlite_sequence"));
    for (const char* table : kTables) {
        if (!ok) {
            break;
        }
        ok = scalarIs(query,
                      QStringLiteral("SELECT (SELECT COUNT(*) FROM main.%1) = (SELECT COUNT(*) FROM srcdb.%1)")
                          .arg(QLatin1String(table)),
                      QStringLiteral("1"));
    }
    query.finish();
    return ok ? target.commitTransaction() : (target.rollbackTransaction(), false);
}

void detach(QVLConnection& connection, const QString& schema)
{
    QSqlQuery query(connection.database());
    if (!query.exec(QStringLiteral("DETACH ") + schema)) {
        logFailure("detach failed", query);
    }
}

} // namespace

bool attach(QVLConnection& connection, const QString& path, const QVLFileKey* key, const QString& schema)
{
    if (!connection.open() || path.contains(QChar(0))) {
        return false;
    }
    QString keyString = QVLConnection::keyText(key);
    bool ok = false;
    {
        QSqlQuery query(connection.database());
        ok = query.prepare(QStringLiteral("ATTACH DATABASE :path AS %1 KEY :key").arg(schema));
        query.bindValue(QStringLiteral(":path"), path);
        query.bindValue(QStringLiteral(":key"), keyString);
        ok = ok && query.exec();
        if (!ok) {
            logFailure("attach failed", query);
        }
        query.finish();
        query.clear();
    }
    QVLSecretMemory::wipe(keyString);
    if (!ok) {
        return false;
    }
    // SQLCipher reads an attached file only when it is first used: that
    // proves the key.
    QSqlQuery probe(connection.database());
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(schema))) {
        probe.finish();
        detach(connection, schema);
        return false;
    }
    return true;
}

void removeDatabaseFile(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

bool write(const QString& sourcePath, const QVLFileKey* sourceKey, const QString& targetPath,
           const QVLFileKey* targetKey)
{
    removeDatabaseFile(targetPath);
    bool ok = false;
    {
        QVLConnection target(targetPath, kCopyConnectionName);
        target.setFileKey(cloneOf(targetKey));
        ok = target.createUserTabel() && target.CreateLabelsTable() && target.CreateFieldsTable()
            && target.CreatePasswordTable() && attach(target, sourcePath, sourceKey, kSourceSchema);
        if (ok) {
            ok = copyRows(target);
            detach(target, kSourceSchema);
        }
        target.release();
    }
    QSqlDatabase::removeDatabase(kCopyConnectionName);
    return ok;
}

bool check(const QString& copyPath, const QVLFileKey* copyKey, const QString& sourcePath, const QVLFileKey* sourceKey,
           bool sameContent)
{
    if (!QVLConnection::testDataFile(copyPath, copyKey)) {
        return false;
    }
    bool ok = false;
    {
        QVLConnection copy(copyPath, kCheckConnectionName);
        copy.setFileKey(cloneOf(copyKey));
        if (copy.open()) {
            QSqlQuery query(copy.database());
            ok = scalarIs(query, QStringLiteral("PRAGMA integrity_check"), QStringLiteral("ok"))
                && scalarIs(query, QStringLiteral("SELECT COUNT(*) FROM tb_user"), QStringLiteral("1"));
            query.finish();
            ok = ok && attach(copy, sourcePath, sourceKey, kSourceSchema);
            if (ok) {
                for (const char* table : kTables) {
                    const QLatin1String t(table);
                    ok = ok
                        && scalarIs(
                             query,
                             QStringLiteral("SELECT (SELECT COUNT(*) FROM main.%1) = (SELECT COUNT(*) FROM srcdb.%1)")
                                 .arg(t),
                             QStringLiteral("1"));
                    // Same counts and nothing in the copy that the source lacks: the same rows.
                    ok = ok
                        && (!sameContent
                            || scalarIs(query,
                                        QStringLiteral("SELECT COUNT(*) FROM (SELECT * FROM main.%1 EXCEPT "
                                                       "SELECT * FROM srcdb.%1)")
                                            .arg(t),
                                        QStringLiteral("0")));
                }
                query.finish();
                detach(copy, kSourceSchema);
            }
        }
        copy.release();
    }
    QSqlDatabase::removeDatabase(kCheckConnectionName);
    if (!ok) {
        QVL_LOG_DEBUG("QVLVaultCopy", "the copy failed its check");
    }
    return ok;
}

} // namespace QVLVaultCopy
