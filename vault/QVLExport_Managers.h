#pragma once

#include "vault/QVLExport.h"

// Writes the CSV for other password managers: the header row
// folder,favorite,type,name,notes,fields,login_uri,login_username,login_password,login_totp
// (Bitwarden's CSV columns, which KeePassXC's CSV import maps as well), then
// one row per record outside the trash. Every cell is quoted with quotes
// doubled, rows end with CR LF, UTF-8 without a byte-order mark (a mark
// would become part of the first column's name for some importers). The
// first label is the folder; fields without a column of their own go into
// "fields" as "title: value" lines; several web addresses are separated by
// commas; notes are joined by blank lines.
class QVLExport_Managers : public QVLExport
{
public:
    QVLExport_Managers(const QString& path, QVLData* vault = nullptr);
    ~QVLExport_Managers() override;

    static const QStringList& header();

    QString text() override;
    bool byteOrderMark() const override { return false; }
    // The file's text for a record list text and a label list text (as the
    // vault gives them to pages); written counts the rows.
    static QString csvText(const QString& records, const QString& labels, int* written = nullptr);
};
