#include "vault/QVLImport_CSV.h"

#include "support/KAZLng.h"
#include "support/KAZLog.h"
#include "support/SystemUtils.h"
#include "vault/QVLCsv.h"
#include "vault/QVLData.h"
#include "vault/QVLDefaultIcon.h"
#include "vault/QVLForeignImport.h"
#include "vault/QVLJson.h"
#include "vault/QVLTransaction.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kNoteTitleKey = QStringLiteral("#NoteTitle");

// A row of the export's own shape: title, field pairs, note pairs.
QString convertPlainRow(const QStringList& cells, const QString& noteTitle)
{
    QStringList rest = cells.mid(1);
    // The comma after a record without fields leaves one empty cell.
    if (rest.size() % 2 == 1 && rest.last().isEmpty()) {
        rest.removeLast();
    }
    QStringList notes;
    if (rest.size() % 2 == 1) {
        // A lone last cell is a note.
        notes.prepend(rest.takeLast());
    } else {
        // The export writes the notes last, each after the note column title.
        while (rest.size() >= 2 && rest.at(rest.size() - 2) == noteTitle) {
            notes.prepend(rest.takeLast());
            rest.removeLast();
        }
    }
    QVector<QVLImport_CSV::Field> fields;
    for (int i = 0; i < rest.size(); i += 2) {
        fields.append({ rest.at(i), rest.value(i + 1) });
    }
    return QVLImport_CSV::recordText(cells.value(0), fields, notes);
}

} // namespace

QVLImport_CSV::QVLImport_CSV(const QString& path, QVLData* vault)
    : QVLImport(path, vault)
{
}

QVLImport_CSV::~QVLImport_CSV() = default;

QString QVLImport_CSV::recordText(const QString& title, const QVector<Field>& fields, const QStringList& notes)
{
    QString out;
    out.reserve(QVLDefaultIcon::dataUrl().size() + 256);
    out.append(QLatin1String("{\"Title\":\""));
    QVLJson::appendEscaped(out, title);
    out.append(
        QLatin1String("\",\"Deleted\":\"0\",\"Star\":\"0\",\"Labels\":\"\",\"IconBGColor\":\"#008000\",\"Icon\":\""));
    out.append(QVLDefaultIcon::dataUrl());
    out.append(QLatin1String("\",\"TimeStamp\":\"\",\"ExternSeting\":\"\",\"Fields\":{\"Fields\":["));
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            out.append(QLatin1Char(','));
        }
        out.append(QLatin1String("{\"Title\":\""));
        QVLJson::appendEscaped(out, fields.at(i).first);
        out.append(QLatin1String("\",\"Type\":\"6\",\"value\":\""));
        QVLJson::appendEscaped(out, fields.at(i).second);
        out.append(QLatin1String("\",\"expiredatas\":\"0\"}"));
    }
    out.append(QLatin1Char(']'));
    bool firstNote = true;
    for (const QString& note : notes) {
        if (note.isEmpty()) {
            continue;
        }
        out.append(QLatin1String(firstNote ? ",\"Note\":[{\"Text\":\"" : ",{\"Text\":\""));
        firstNote = false;
        out.append(SystemUtils::ToBase64Utf8(note)); // Base64 needs no escaping
        out.append(QLatin1String("\"}"));
    }
    if (!firstNote) {
        out.append(QLatin1Char(']'));
    }
    out.append(QLatin1String("}}"));
    return out;
}

QStringList QVLImport_CSV::convert(const QString& text, const QString& noteTitle)
{
    const QVector<QStringList> rows = QVLCsv::readRows(text);
    QStringList records;
    if (rows.isEmpty()) {
        return records;
    }
    records.reserve(rows.size());
    for (const QStringList& row : rows) {
        records.append(convertPlainRow(row, noteTitle));
    }
    return records;
}

bool QVLImport_CSV::pendingRecords(const QString& text, const QString& noteTitle, QVector<Pending>* out,
                                   QString* format)
{
    const QVector<QStringList> rows = QVLCsv::readRows(text);
    out->clear();
    QVLForeignImport::Mapped mapped;
    if (QVLForeignImport::mapRows(rows, &mapped)) {
        *format = mapped.format;
        const QVLImportedRecord::Titles titles = QVLImportedRecord::Titles::current();
        out->reserve(mapped.records.size());
        for (const QVLImportedRecord& record : mapped.records) {
            out->append({ record.toRecord(QString(), titles), record.labels, record.star });
        }
    } else {
        // No header of a known format: every row is a record of the program's own form.
        *format = QStringLiteral("Quiverlock (CSV)");
        out->reserve(rows.size());
        for (const QStringList& row : rows) {
            out->append({ QJsonDocument::fromJson(convertPlainRow(row, noteTitle).toUtf8()).object(), {}, false });
        }
    }
    return !out->isEmpty();
}

bool QVLImport_CSV::Import()
{
    QString text;
    if (!readFile(&text)) {
        return false;
    }
    KAZ_LOG_DEBUG("Start import Password.");
    QVector<Pending> records;
    QString format;
    const bool any = pendingRecords(text, KAZLng::instance().translate(kNoteTitleKey, QString()), &records, &format);
    setFormat(format);
    KAZ_LOG_DEBUG("End import Password.");
    if (!any || !vault()->openDatabase()) {
        return false;
    }
    // The records go in together or not at all.
    QVLTransaction transaction(vault()->database());
    return transaction.isActive() && writeRecords(records) && transaction.commit();
}
