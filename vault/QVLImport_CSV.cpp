#include "vault/QVLImport_CSV.h"

#include "support/KAZLng.h"
#include "support/KAZLog.h"
#include "support/SystemUtils.h"
#include "vault/QVLCsvReader.h"
#include "vault/QVLData.h"
#include "vault/QVLDefaultIcon.h"
#include "vault/QVLJson.h"
#include "vault/QVLTransaction.h"

#include <QSet>
#include <memory>

namespace {

const QString kNoteTitleKey = QStringLiteral("#NoteTitle");

// Column names of other programs' CSV exports, compared in lower case
// without blanks, underscores and hyphens.
const QSet<QString>& titleColumns()
{
    static const QSet<QString> names { "title", "name" };
    return names;
}

const QSet<QString>& noteColumns()
{
    static const QSet<QString> names { "notes", "note", "extra", "comment", "comments" };
    return names;
}

const QSet<QString>& urlColumns()
{
    static const QSet<QString> names { "url", "uri", "loginuri", "website" };
    return names;
}

const QSet<QString>& passwordColumns()
{
    static const QSet<QString> names { "password", "loginpassword", "pass", "pwd" };
    return names;
}

const QSet<QString>& otherColumns()
{
    static const QSet<QString> names { "username",     "loginusername", "user",         "login",
                                       "email",        "group",         "grouping",     "folder",
                                       "category",     "favorite",      "fav",          "type",
                                       "fields",       "reminder",      "totp",         "logintotp",
                                       "otpauth",      "otp",           "httprealm",    "formactionorigin",
                                       "guid",         "timecreated",   "timelastused", "timepasswordchanged",
                                       "lastmodified", "created",       "modified",     "icon",
                                       "tags",         "archived",      "reprompt" };
    return names;
}

QString columnKey(const QString& name)
{
    QString key = name.trimmed().toLower();
    key.remove(QLatin1Char(' '));
    key.remove(QLatin1Char('_'));
    key.remove(QLatin1Char('-'));
    return key;
}

int firstColumnOf(const QStringList& header, const QSet<QString>& names)
{
    for (int i = 0; i < header.size(); ++i) {
        if (names.contains(columnKey(header.at(i)))) {
            return i;
        }
    }
    return -1;
}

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

// What the columns of a header row are, worked out once, so that each row
// costs only its own cells however wide the header is.
class HeaderColumns
{
public:
    explicit HeaderColumns(const QStringList& header)
        : m_titleCol(firstColumnOf(header, titleColumns()))
        , m_urlCol(firstColumnOf(header, urlColumns()))
    {
        m_names.reserve(header.size());
        m_isNote.reserve(header.size());
        for (const QString& name : header) {
            m_names.append(name.trimmed());
            m_isNote.append(noteColumns().contains(columnKey(name)));
        }
    }

    // The record text of a row under this header.
    QString convert(const QStringList& cells) const
    {
        QString title = m_titleCol >= 0 ? cells.value(m_titleCol) : QString();
        if (title.trimmed().isEmpty() && m_urlCol >= 0) {
            title = cells.value(m_urlCol);
        }
        if (title.trimmed().isEmpty()) {
            for (const QString& cell : cells) {
                if (!cell.trimmed().isEmpty()) {
                    title = cell;
                    break;
                }
            }
        }
        QVector<QVLImport_CSV::Field> fields;
        QStringList notes;
        for (int i = 0; i < cells.size(); ++i) {
            const QString& value = cells.at(i);
            if (i == m_titleCol || value.isEmpty()) {
                continue;
            }
            if (i < m_isNote.size() && m_isNote.at(i)) {
                notes.append(value);
            } else {
                fields.append({ m_names.value(i), value });
            }
        }
        return QVLImport_CSV::recordText(title, fields, notes);
    }

private:
    int m_titleCol;
    int m_urlCol;
    QStringList m_names;
    QVector<bool> m_isNote;
};

// Turns the rows of one file into record texts: the first row decides
// whether the file has a header of column names.
class RowConverter
{
public:
    explicit RowConverter(const QString& noteTitle)
        : m_noteTitle(noteTitle)
    {
    }

    // The record text of the next row; false for the header row itself.
    bool convert(const QStringList& cells, QString* record)
    {
        if (m_first) {
            m_first = false;
            if (QVLImport_CSV::isHeaderRow(cells)) {
                m_header = std::make_unique<HeaderColumns>(cells);
                return false;
            }
        }
        *record = m_header ? m_header->convert(cells) : convertPlainRow(cells, m_noteTitle);
        return true;
    }

private:
    QString m_noteTitle;
    bool m_first = true;
    std::unique_ptr<HeaderColumns> m_header;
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

bool QVLImport_CSV::isHeaderRow(const QStringList& cells)
{
    int named = 0;
    bool password = false;
    for (const QString& cell : cells) {
        const QString key = columnKey(cell);
        if (key.isEmpty()) {
            continue;
        }
        const bool isPassword = passwordColumns().contains(key);
        if (!isPassword && !titleColumns().contains(key) && !noteColumns().contains(key) && !urlColumns().contains(key)
            && !otherColumns().contains(key)) {
            return false;
        }
        password = password || isPassword;
        ++named;
    }
    return named >= 2 && password;
}

QStringList QVLImport_CSV::convert(const QString& text, const QString& noteTitle)
{
    QVLCsvReader reader(text);
    RowConverter converter(noteTitle);
    QStringList records;
    QStringList cells;
    QString record;
    while (reader.next(&cells)) {
        if (converter.convert(cells, &record)) {
            records.append(record);
        }
    }
    return records;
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
    RowConverter converter(KAZLng::instance().translate(kNoteTitleKey, QString()));
    QStringList cells;
    QString record;
    bool ok = true;
    while (ok && reader.next(&cells)) {
        if (converter.convert(cells, &record)) {
            ok = addRecord(record);
        }
    }
    KAZ_LOG_DEBUG("End import Password.");
    return ok && finishRecords() && transaction.commit();
}
