#include "vault/QVLVaultFile.h"

#include "support/KAZLng.h"
#include "support/SystemUtils.h"
#include "vault/QVLClock.h"
#include "vault/QVLConnection.h"
#include "vault/QVLFiles.h"
#include "vault/QVLInteraction.h"
#include "vault/QVLLog.h"
#include "vault/QVLPassword.h"

#include <QDateTime>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

const QString QVLVaultFile::kErrorSameAsVault = QStringLiteral("sameAsVault");
const QString QVLVaultFile::kErrorCopyFailed = QStringLiteral("copyFailed");

namespace {

const QString kCompressConnectionName = QStringLiteral("QVLConnect_Compress");
const QString kTempSuffix = QStringLiteral(".tmp");
const QString kFilePrefix = QStringLiteral("Quiverlock_");

// Dialog captions (language key, default) and filters.
const char kOpenCaptionKey[] = "#OpenExistsQVLData";
const char kOpenCaption[] = "QVLD";
const char kBackupCaptionKey[] = "#Popmenu_Backup";
const char kBackupCaption[] = "Save DB File";
const char kVaultFilter[] = "*.qvld";

const char* const kTables[] = { "tb_user", "tb_labels", "tb_fields", "tb_password" };

QString translate(const char* key, const char* defaultText)
{
    return KAZLng::instance().translate(QLatin1String(key), QLatin1String(defaultText));
}

// A text as an SQL string literal: in single quotes, single quotes doubled.
QString sqlLiteral(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

void logFailure(const char* what, const QSqlQuery& query)
{
    QVL_LOG_DEBUG("QVLData::compressDatabase",
                  QByteArray(what).append(": ").append(query.lastError().text().toLocal8Bit()).constData());
}

// Copies every row of the vault file at sourcePath into the empty tables of
// target, ids and AUTOINCREMENT counters included; true only when every
// table ends up with as many rows as its source.
bool copyTablesFrom(QVLConnection& target, const QString& sourcePath)
{
    if (!target.open() || sourcePath.contains(QChar(0))) {
        return false;
    }
    QSqlQuery query(target.database());
    if (!query.exec(QStringLiteral("ATTACH DATABASE %1 AS srcdb KEY %2")
                        .arg(sqlLiteral(sourcePath), sqlLiteral(QVLConnection::vaultKey())))) {
        logFailure("compressDatabase: attach failed", query);
        return false;
    }
    bool ok = target.beginTransaction();
    for (const char* table : kTables) {
        if (!ok) {
            break;
        }
        ok = query.exec(QStringLiteral("INSERT INTO %1 SELECT * FROM srcdb.%1").arg(QLatin1String(table)));
        if (!ok) {
            logFailure("compressDatabase: copy failed", query);
        }
    }
    // The AUTOINCREMENT counters come along, so ids of deleted rows stay unused.
    ok = ok && query.exec(QStringLiteral("DELETE FROM sqlite_sequence"))
        && query.exec(QStringLiteral("INSERT INTO sqlite_sequence SELECT * FROM srcdb.sqlite_sequence"));
    for (const char* table : kTables) {
        if (!ok) {
            break;
        }
        ok = query.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM main.%1) = (SELECT COUNT(*) FROM srcdb.%1)")
                            .arg(QLatin1String(table)))
            && query.next() && query.value(0).toInt() == 1;
    }
    query.finish();
    ok = ok ? target.commitTransaction() : (target.rollbackTransaction(), false);
    if (!query.exec(QStringLiteral("DETACH srcdb"))) {
        logFailure("compressDatabase: detach failed", query);
    }
    return ok;
}

} // namespace

QVLVaultFile::QVLVaultFile(QVLConnection& connection)
    : m_connection(connection)
{
}

QString QVLVaultFile::proposedFileName(const QString& suffix)
{
    const QDate today = QDateTime::fromMSecsSinceEpoch(QVLClock::currentMSecsSinceEpoch()).toLocalTime().date();
    return SystemUtils::GetDocumentsDataPath() + kFilePrefix + today.toString(QStringLiteral("yyyyMMdd")) + suffix;
}

QString QVLVaultFile::selectExistingDataFile()
{
    QVLInteraction::FileRequest request;
    request.caption = translate(kOpenCaptionKey, kOpenCaption);
    request.start = SystemUtils::GetDocumentsDataPath();
    request.filter = QLatin1String(kVaultFilter);
    return QVLInteraction::chooseFile(request);
}

int QVLVaultFile::recoverDataFile(const QString& path)
{
    if (path.isEmpty()) {
        return 2;
    }
    if (!QVLConnection::testDataFile(path)) {
        return 1;
    }
    QVLInteraction::Busy busy;
    m_connection.close();
    // The chosen file is copied beside the vault and checked there; only then
    // does it take the vault's place.
    if (!QVLFiles::copyOver(path, m_connection.path(), &QVLConnection::testDataFile)) {
        QVL_LOG_DEBUG("QVLData::recoverDataFile", "recoverDataFile: the copy could not take the vault's place.");
        return 1;
    }
    QVLPassword::instance().clearKey();
    return 0;
}

QString QVLVaultFile::backupDataFile()
{
    m_lastError.clear();
    QVLInteraction::FileRequest request;
    request.save = true;
    request.caption = translate(kBackupCaptionKey, kBackupCaption);
    request.start = proposedFileName(QStringLiteral(".qvld"));
    request.filter = QLatin1String(kVaultFilter);
    const QString chosen = QVLInteraction::chooseFile(request);
    if (chosen.isEmpty()) {
        return QString();
    }
    const QString vaultPath = m_connection.path();
    if (QVLFiles::isSameFile(chosen, vaultPath)) {
        // The vault file itself (or a link to it) is no backup, and renaming
        // a copy over it would leave the open connection on a deleted file.
        QVL_LOG_DEBUG("QVLData::backupDataFile", "backupDataFile: refused, the target is the vault file.");
        m_lastError = kErrorSameAsVault;
        return QString();
    }
    QVLInteraction::Busy busy;
    // The user confirmed replacing an existing file in the dialog; it is
    // replaced only by a complete copy.
    if (!SystemUtils::FileExists(vaultPath) || !QVLFiles::copyOver(vaultPath, chosen)) {
        QVL_LOG_DEBUG("QVLData::backupDataFile", "backupDataFile: the copy failed.");
        m_lastError = kErrorCopyFailed;
        return QString();
    }
    return chosen;
}

void QVLVaultFile::clearDataFile()
{
    m_connection.close();
    QFile::remove(m_connection.path());
}

bool QVLVaultFile::compressDatabase()
{
    QVL_LOG_DEBUG("QVLData::compressDatabase", "CompressDatabase start.");
    m_connection.close();
    const QString vaultPath = m_connection.path();
    const QString temp = vaultPath + kTempSuffix;
    QFile::remove(temp);
    bool ok = SystemUtils::FileExists(vaultPath);
    if (ok) {
        QVLConnection compact(temp, kCompressConnectionName);
        ok = compact.createUserTabel() && compact.CreateLabelsTable() && compact.CreateFieldsTable()
            && compact.CreatePasswordTable() && copyTablesFrom(compact, vaultPath);
        compact.release();
    }
    QSqlDatabase::removeDatabase(kCompressConnectionName);
    // The vault file is replaced only by the complete copy.
    ok = ok && QVLFiles::moveOver(temp, vaultPath);
    if (!ok) {
        QVL_LOG_DEBUG("QVLData::compressDatabase", "CompressDatabase failed: the vault file is kept as it was.");
        QFile::remove(temp);
    } else {
        ok = m_connection.open() && m_connection.updateLastModifyTime();
    }
    QVL_LOG_DEBUG("QVLData::compressDatabase", "CompressDatabase End.");
    return ok;
}
