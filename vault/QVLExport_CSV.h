#pragma once

#include "vault/QVLExport.h"

// Writes the CSV export: no header row, one line per record (records whose
// label value is "-4" are left out), ended by CR LF. A line holds the title,
// a field title and value per field, and per note the note column title and
// the note text, each cell quoted (quotes inside doubled) and followed by a
// comma; on a line with fields or notes the last comma becomes a blank. The
// CSV import reads it back.
class QVLExport_CSV : public QVLExport
{
public:
    QVLExport_CSV(const QString& path, QVLData* vault = nullptr);
    ~QVLExport_CSV() override;

    QString text() override;
    // The lines of a record list text; noteTitle heads each note's cell.
    static QString csvText(const QString& records, const QString& noteTitle);
};
