#pragma once

#include <QString>
#include <QStringList>

// Reads the rows of a CSV text one at a time, so that a large file never
// exists as one list of all its rows. The rules are those of
// QVLCsv::readRows: a row ends at LF (a CR just before it is not part of the
// row); line breaks inside a quoted cell belong to the cell; inside a quoted
// cell a doubled quote is one quote; in an unquoted cell, and in text after a
// cell's closing quote, quote characters are dropped; white space at the end
// of the text after a closing quote is ignored; rows whose cells are all
// blank are skipped. Each character is looked at once.
class QVLCsvReader
{
public:
    explicit QVLCsvReader(const QString& text);

    // The next row that is not all blank; false at the end of the text.
    bool next(QStringList* cells);

private:
    // One row from the current position, blank or not.
    void readRow(QStringList* cells);
    QString readQuoted();
    // Up to the next comma or row end, quote characters dropped.
    QString readPlain();

    QString m_text;
    int m_pos = 0;
};
