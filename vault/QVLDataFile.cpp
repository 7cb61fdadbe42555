// QVLData: the vault as a file. Picking, restoring, backing up, clearing and
// compressing the vault file, writing the export document and the CSV
// export, and reading them back (import). The vault file is only ever
// replaced by a complete new file renamed into its place.
#include "vault/QVLData.h"

#include "gui/AutoCursor.h"
#include "gui/DialogHooks.h"
#include "gui/GuiUtils.h"
#include "support/KAZLng.h"
#include "support/KAZLog.h"
#include "support/SystemUtils.h"
#include "vault/QVLClock.h"
#include "vault/QVLCsv.h"
#include "vault/QVLEventPump.h"
#include "vault/QVLFiles.h"
#include "vault/QVLImport_CSV.h"
#include "vault/QVLImport_QVLE.h"
#include "vault/QVLJson.h"
#include "vault/QVLPassword.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kCompressConnectionName = QStringLiteral("QVLConnect_Compress");
const QString kTempSuffix = QStringLiteral(".tmp");
const QString kFilePrefix = QStringLiteral("Quiverlock_");

// Dialog captions (language key, default) and filters.
const char kOpenCaptionKey[] = "#OpenExistsQVLData";
const char kOpenCaption[] = "QVLD";
const char kBackupCaptionKey[] = "#Popmenu_Backup";
const char kBackupCaption[] = "Save DB File";
const char kExportCaptionKey[] = "#Popmenu_Export";
const char kExportCaption[] = "Export Datas";
const char kVaultFilter[] = "*.qvld";
const char kExportFilter[] = "*.qvle;;*.csv";
const char kNoteTitleKey[] = "#NoteTitle";

// The export document's pieces around the two lists.
const char kDocumentStart[] = "{ \r\n\"Labels\": \r\n ";
const char kDocumentMiddle[] = ",\r\n \"Passwords\": \r\n ";
const char kDocumentEnd[] = " \r\n}";
const char kByteOrderMark[] = "\xEF\xBB\xBF";

const char* const kTables[] = { "tb_user", "tb_labels", "tb_fields", "tb_password" };

// Whether path names the existing file at vaultPath (also through links).
bool isSameFile(const QString& path, const QString& vaultPath)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(vaultPath).canonicalFilePath();
}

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
    KAZ_LOG_DEBUG(QByteArray(what).append(": ").append(query.lastError().text().toLocal8Bit()).constData());
}

// One CSV line of a record (its "Fields" object as the record list gives it).
void appendCsvLine(QString& out, const QJsonObject& record, const QString& noteTitle)
{
    const int lineStart = out.size();
    QVLCsv::appendCell(out, QVLJson::toText(record.value(QStringLiteral("Title"))));
    const QJsonObject body = record.value(QStringLiteral("Fields")).toObject();
    if (!body.isEmpty()) {
        for (const QJsonValue& entry : body.value(QStringLiteral("Fields")).toArray()) {
            const QJsonObject field = entry.toObject();
            QVLCsv::appendCell(out, QVLJson::toText(field.value(QStringLiteral("Title"))));
            QVLCsv::appendCell(out, QVLJson::toText(field.value(QStringLiteral("value"))));
        }
        for (const QJsonValue& entry : body.value(QStringLiteral("Note")).toArray()) {
            QVLCsv::appendCell(out, noteTitle);
            QVLCsv::appendCell(
                out, SystemUtils::FromBase64Utf8(QVLJson::toText(entry.toObject().value(QStringLiteral("Text")))));
        }
        if (out.size() > lineStart && out.endsWith(QLatin1Char(','))) {
            out[out.size() - 1] = QLatin1Char(' ');
        }
    }
    out.append(QLatin1String("\r\n"));
}

} // namespace

QString QVLData::proposedFileName(const QString& suffix)
{
    const QDate today = QDateTime::fromMSecsSinceEpoch(QVLClock::currentMSecsSinceEpoch()).toLocalTime().date();
    return SystemUtils::GetDocumentsDataPath() + kFilePrefix + today.toString(QStringLiteral("yyyyMMdd")) + suffix;
}

bool QVLData::recordWritesLocked()
{
    if (!QVLPassword::instance().key().isEmpty() || !openDatabase()) {
        return false;
    }
    // Without a key the fields would be stored in clear: only a vault with
    // neither an account nor records may take them (nothing to encrypt with).
    QSqlQuery query(m_db);
    if (query.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM tb_user WHERE Password IS NOT NULL AND Password <> '')"
                                  " + (SELECT COUNT(*) FROM tb_password)"))
        && query.next()) {
        return query.value(0).toLongLong() > 0;
    }
    return false;
}

// ============================================================================
// Pick, restore, back up, clear
// ============================================================================

QString QVLData::selectExistingDataFile()
{
    return DialogHooks::getOpenFileName(GuiUtils::FindDialogParent(nullptr), translate(kOpenCaptionKey, kOpenCaption),
                                        SystemUtils::GetDocumentsDataPath(), QLatin1String(kVaultFilter), nullptr,
                                        QFileDialog::Options());
}

int QVLData::recoverDataFile(const QString& path)
{
    if (path.isEmpty()) {
        return 2;
    }
    if (!testDataFile(path)) {
        return 1;
    }
    AutoCursor cursor;
    closeDatabase();
    // The chosen file is copied beside the vault and checked there; only then
    // does it take the vault's place.
    if (!QVLFiles::copyOver(path, m_path, &QVLData::testDataFile)) {
        KAZ_LOG_DEBUG("recoverDataFile: the copy could not take the vault's place.");
        return 1;
    }
    // The restored vault's records open with its own account's key.
    QVLPassword::instance().clearKey();
    return 0;
}

QString QVLData::backupDataFile()
{
    const QString chosen = DialogHooks::getSaveFileName(
        GuiUtils::FindDialogParent(nullptr), translate(kBackupCaptionKey, kBackupCaption),
        proposedFileName(QStringLiteral(".qvld")), QLatin1String(kVaultFilter), nullptr, QFileDialog::Options());
    if (chosen.isEmpty()) {
        return QString();
    }
    if (isSameFile(chosen, m_path)) {
        // The vault file itself: it is its own copy (and renaming over it
        // would leave the open connection on a deleted file).
        return chosen;
    }
    AutoCursor cursor;
    // The user confirmed replacing an existing file in the dialog; it is
    // replaced only by a complete copy.
    if (!SystemUtils::FileExists(m_path) || !QVLFiles::copyOver(m_path, chosen)) {
        KAZ_LOG_DEBUG("backupDataFile: the copy failed.");
        return QString();
    }
    return chosen;
}

void QVLData::clearDataFile()
{
    closeDatabase();
    QFile::remove(m_path);
}

// ============================================================================
// Export
// ============================================================================

bool QVLData::exportDatas()
{
    const QString chosen = DialogHooks::getSaveFileName(
        GuiUtils::FindDialogParent(nullptr), translate(kExportCaptionKey, kExportCaption),
        proposedFileName(QStringLiteral(".qvle")), QLatin1String(kExportFilter), nullptr, QFileDialog::Options());
    // Never over the vault file itself.
    if (chosen.isEmpty() || isSameFile(chosen, m_path)) {
        return false;
    }
    QFile::remove(chosen);
    const QString suffix = QFileInfo(chosen).suffix().toUpper();
    if (suffix == QLatin1String("QVLE")) {
        return exportToQVLE(chosen);
    }
    if (suffix == QLatin1String("CSV")) {
        return exportToCSV(chosen);
    }
    return false;
}

QString QVLData::exportDocumentText()
{
    const QString passwords = getAllPasswordData();
    const QString labels = getAllLabelsData();
    return QLatin1String(kDocumentStart) + labels + QLatin1String(kDocumentMiddle) + passwords
        + QLatin1String(kDocumentEnd);
}

QString QVLData::exportCsvText()
{
    const QString noteTitle = KAZLng::instance().translate(QLatin1String(kNoteTitleKey), QString());
    const QJsonArray records = QJsonDocument::fromJson(getAllPasswordData().toUtf8()).array();
    QString out;
    for (const QJsonValue& entry : records) {
        const QJsonObject record = entry.toObject();
        if (QVLJson::toText(record.value(QStringLiteral("Labels"))) == QLatin1String("-4")) {
            continue;
        }
        appendCsvLine(out, record, noteTitle);
        QVLEventPump::tick();
    }
    return out;
}

bool QVLData::exportToQVLE(const QString& path)
{
    AutoCursor cursor;
    return writeTextFile(path, exportDocumentText());
}

bool QVLData::exportToCSV(const QString& path)
{
    AutoCursor cursor;
    return writeTextFile(path, exportCsvText());
}

bool QVLData::writeTextFile(const QString& path, const QString& text)
{
    // The texts hold passwords in clear: the file is the user's alone.
    return QVLFiles::writeUserOnly(path, QByteArray(kByteOrderMark) + text.toUtf8());
}

// ============================================================================
// Compress
// ============================================================================

bool QVLData::copyTablesFrom(const QString& sourcePath)
{
    if (!openDatabase() || sourcePath.contains(QChar(0))) {
        return false;
    }
    QSqlQuery query(m_db);
    if (!query.exec(
            QStringLiteral("ATTACH DATABASE %1 AS srcdb KEY %2").arg(sqlLiteral(sourcePath), sqlLiteral(vaultKey())))) {
        logFailure("compressDatabase: attach failed", query);
        return false;
    }
    bool ok = beginTransaction();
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
    // Complete only when every table holds as many rows as its source.
    for (const char* table : kTables) {
        if (!ok) {
            break;
        }
        ok = query.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM main.%1) = (SELECT COUNT(*) FROM srcdb.%1)")
                            .arg(QLatin1String(table)))
            && query.next() && query.value(0).toInt() == 1;
    }
    query.finish();
    ok = ok ? commitTransaction() : (rollbackTransaction(), false);
    if (!query.exec(QStringLiteral("DETACH srcdb"))) {
        logFailure("compressDatabase: detach failed", query);
    }
    return ok;
}

bool QVLData::compressDatabase()
{
    KAZ_LOG_DEBUG("CompressDatabase start.");
    closeDatabase();
    const QString temp = m_path + kTempSuffix;
    QFile::remove(temp);
    bool ok = SystemUtils::FileExists(m_path);
    if (ok) {
        QVLData compact(temp, kCompressConnectionName);
        ok = compact.createUserTabel() && compact.CreateLabelsTable() && compact.CreateFieldsTable()
            && compact.CreatePasswordTable() && compact.copyTablesFrom(m_path);
        compact.closeDatabase();
        compact.m_db = QSqlDatabase();
    }
    QSqlDatabase::removeDatabase(kCompressConnectionName);
    // The vault file is replaced only by the complete copy.
    ok = ok && QVLFiles::moveOver(temp, m_path);
    if (!ok) {
        KAZ_LOG_DEBUG("CompressDatabase failed: the vault file is kept as it was.");
        QFile::remove(temp);
    } else {
        ok = openDatabase() && updateLastModifyTime();
    }
    KAZ_LOG_DEBUG("CompressDatabase End.");
    return ok;
}

// ============================================================================
// Import
// ============================================================================

bool QVLData::importFromFile(const QString& path, const QString& type)
{
    AutoCursor cursor;
    if (type != QLatin1String("QVLE") && type != QLatin1String("CSV")) {
        return false;
    }
    if (recordWritesLocked()) {
        return false;
    }
    if (type == QLatin1String("QVLE")) {
        QVLImport_QVLE importer(path, this);
        return importer.Import();
    }
    QVLImport_CSV importer(path, this);
    return importer.Import();
}
