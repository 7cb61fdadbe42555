#include "vault/QVLImport_CSV.h"

#include "support/KAZLng.h"
#include "support/KAZLog.h"
#include "support/SystemUtils.h"
#include "vault/QVLCsvReader.h"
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

// Turns the rows of one file, one at a time, into records on their way in:
// the first row decides whether the file is another password manager's
// export (a known header) or the program's own form.
class RowMapper
{
public:
    explicit RowMapper(const QString& noteTitle)
        : m_noteTitle(noteTitle)
        , m_titles(QVLImportedRecord::Titles::current())
    {
    }

    // The record of the next row; false for the header row itself.
    bool map(const QStringList& cells, QVLImport::Pending* out)
    {
        if (m_first) {
            m_first = false;
            m_format = QVLForeignFormat::recognise(cells, &m_roles);
            if (m_format) {
                m_header = cells;
                return false;
            }
        }
        if (m_format) {
            const QVLImportedRecord record = QVLForeignImport::mapRow(*m_format, m_header, m_roles, cells);
            *out = { record.toRecord(QString(), m_titles), record.labels, record.star };
        } else {
            *out = { QJsonDocument::fromJson(convertPlainRow(cells, m_noteTitle).toUtf8()).object(), {}, false };
        }
        return true;
    }

    // The format's name, once the first row is read.
    QString formatName() const { return m_format ? m_format->name : QStringLiteral("Quiverlock (CSV)"); }

private:
    QString m_noteTitle;
    QVLImportedRecord::Titles m_titles;
    bool m_first = true;
    const QVLForeignFormat* m_format = nullptr;
    QStringList m_header;
    QVector<QVLForeignFormat::Role> m_roles;
};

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
    QVLCsvReader reader(text);
    QStringList records;
    QStringList cells;
    while (reader.next(&cells)) {
        records.append(convertPlainRow(cells, noteTitle));
    }
    return records;
}

bool QVLImport_CSV::pendingRecords(const QString& text, const QString& noteTitle, QVector<Pending>* out,
                                   QString* format)
{
    out->clear();
    QVLCsvReader reader(text);
    RowMapper mapper(noteTitle);
    QStringList cells;
    Pending record;
    while (reader.next(&cells)) {
        if (mapper.map(cells, &record)) {
            out->append(record);
        }
    }
    *format = mapper.formatName();
    return !out->isEmpty();
}

bool QVLImport_CSV::Import()
{
    QString text;
    if (!readFile(&text) || !vault()->openDatabase()) {
        return false;
    }
    // The records go in together or not at all.
    QVLTransaction transaction(vault()->database());
    if (!transaction.isActive() || !beginRecords()) {
        return false;
    }
    KAZ_LOG_DEBUG("Start import Password.");
    // Row by row into batches of records: the file's text is the only thing
    // held whole.
    QVLCsvReader reader(text);
    RowMapper mapper(KAZLng::instance().translate(kNoteTitleKey, QString()));
    QStringList cells;
    Pending record;
    bool ok = true;
    while (ok && reader.next(&cells)) {
        if (mapper.map(cells, &record)) {
            ok = addPending(record);
        }
    }
    setFormat(mapper.formatName());
    KAZ_LOG_DEBUG("End import Password.");
    return ok && finishRecords() && transaction.commit();
}
