#pragma once

#include "vault/QVLImport.h"

#include <QPair>
#include <QStringList>
#include <QVector>

// Reads a CSV file into the vault, one record per row. Rows as the CSV
// export writes them: title, then a field title and value per field, then
// per note the note column title and the note text. A first row of column
// names (as other password managers export) names the fields instead.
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

    // The record texts for a CSV text; noteTitle is the note column title
    // that the export writes before each note.
    static QStringList convert(const QString& text, const QString& noteTitle);
    // One record text of the import template (default icon and colour, fields
    // of type "6", notes stored as Base64 of their UTF-8 text).
    static QString recordText(const QString& title, const QVector<Field>& fields, const QStringList& notes);
    // Whether a row holds column names rather than a record.
    static bool isHeaderRow(const QStringList& cells);
};
