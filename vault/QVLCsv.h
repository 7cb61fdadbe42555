#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The CSV cells of the export and the import. A cell is written as its text
// between double quotes followed by a comma, with quotes inside doubled (so a
// line of plain values is "a","b", and values with commas, quotes or line
// breaks come back unchanged). Reading accepts that form and the usual CSV
// of other programs.
namespace QVLCsv {

// Appends one cell: quote, text (quotes doubled), quote, comma.
void appendCell(QString& line, const QString& text);

// The rows of a CSV text, cells unquoted. A row ends at LF (a CR just before
// it is not part of the row); line breaks inside a quoted cell belong to the
// cell. Inside a quoted cell a doubled quote is one quote; in an unquoted
// cell, and in text after a cell's closing quote, quote characters are
// dropped; white space at the end of the text after a closing quote is
// ignored. Rows whose cells are all blank are left out. (QVLCsvReader reads
// the same rows one at a time.)
QVector<QStringList> readRows(const QString& text);

} // namespace QVLCsv
