#pragma once

#include "vault/QVLImport.h"

#include <QPair>
#include <QStringList>
#include <QVector>

// Reads a CSV file into the vault. Under the header row of another password
// manager's export (QVLForeignFormat) each row is mapped by its columns'
// meaning; any other file is the program's own form, one record per row:
// title, then a field title and value per field, then per note the note
// column title and the note text.
class QVLImport_CSV : public QVLImport
{
    Q_OBJECT
public:
    using Field = QPair<QString, QString>; // title, value

    explicit QVLImport_CSV(const QString& path, QVLData* vault = nullptr);
    ~QVLImport_CSV() override;

    // The whole file in one transaction, read row by row and added in
    // batches (time and memory grow linearly with the file): true when
    // every record arrived.
    bool Import();

    // The record texts of a CSV text of the program's own form; noteTitle is
    // the note column title that the export writes before each note.
    static QStringList convert(const QString& text, const QString& noteTitle);
    // The records of a CSV text, either form, and the format in words; false when it holds none.
    static bool pendingRecords(const QString& text, const QString& noteTitle, QVector<Pending>* out, QString* format);
    // One record text of the import template (default icon and colour, fields
    // of type "6", notes stored as Base64 of their UTF-8 text).
    static QString recordText(const QString& title, const QVector<Field>& fields, const QStringList& notes);
};
