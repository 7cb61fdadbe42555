#pragma once

#include "cli/CliRecord.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The CSV that other password managers import (export format
// "csv-managers"): a header row with the column names KeePassXC writes and
// reads, which Bitwarden's and 1Password's importers also map, then one row
// per record outside the trash. RFC 4180: every cell quoted, quotes doubled,
// rows ended by CR LF, UTF-8 without a byte-order mark. Fields without a
// column of their own go into the notes as "title: value" lines, so nothing
// typed is lost; one-time codes go into the TOTP column.
class CliManagersCsv
{
public:
    static const QStringList& header();

    // The file's text; records that cannot be read are left out and counted.
    static QString text(const QList<CliRecord>& records, const QMap<QString, QString>& labels, int* unreadable,
                        int* written);
};
