#pragma once

#include "vault/QVLForeignFormat.h"
#include "vault/QVLImportedRecord.h"

#include <QString>
#include <QStringList>
#include <QVector>

// Turns the exports of other password managers into records by meaning:
// rows of CSV cells under a recognised header (QVLForeignFormat), and
// Bitwarden's unencrypted JSON export.
namespace QVLForeignImport {

struct Mapped
{
    // The format's name, for the import page.
    QString format;
    QVector<QVLImportedRecord> records;
};

// rows: the file's rows split into cells, header first. False (and nothing
// mapped) when the first row is not the header of a known format: the rows
// are then the program's own CSV form.
bool mapRows(const QVector<QStringList>& rows, Mapped* out);

// One row under a recognised header.
QVLImportedRecord mapRow(const QVLForeignFormat& format, const QStringList& header,
                         const QVector<QVLForeignFormat::Role>& roles, const QStringList& cells);

// Whether text is a Bitwarden JSON export (an object with an "items" array
// and "encrypted" not true).
bool isBitwardenJson(const QString& text);
// Its items (logins, secure notes, cards and identities with their fields);
// false when the text is not one, or is an encrypted export.
bool mapBitwardenJson(const QString& text, Mapped* out);

// A time as these exports write it: milliseconds or seconds since 1970, or
// an ISO 8601 date and time (UTC unless it says otherwise); 0 when unreadable.
qint64 parseTime(const QString& text);

} // namespace QVLForeignImport
