#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The CSV exports of other password managers, known by their header rows.
// A first row is a header only when it holds every column of one of these
// lists (names compared without letter case); columns a format does not
// list become fields of their own, so a newer export with one more column
// still reads. A row that matches none of them is a record of the program's
// own CSV form, never a guess.
class QVLForeignFormat
{
public:
    // What a column means.
    enum class Role {
        Title,
        UserName,
        Password,
        Url, // one web address, or several separated by commas or line breaks
        Notes,
        Totp,
        Label, // a folder or group path: one label named after the whole path
        Tags, // several labels, separated by commas
        Favourite,
        Created,
        Modified,
        CustomFields, // "name: value" lines, one field each
        Dropped, // icons, ids, usage counters: nothing the user keeps
        Extra, // a field titled after the column
    };

    struct Column
    {
        QString name;
        Role role;
    };

    // Stable name of the format ("bitwarden-csv", ... "generic").
    QString id;
    // The name users know it by.
    QString name;
    // Columns in the order the format writes them.
    QVector<Column> columns;
    // How many of the first columns every export of the format holds; the
    // rest are newer or optional ones.
    int required = 0;
    // KeePassXC writes the root group's name before every group path; it is left out of the label.
    bool dropRootGroup = false;
    // LastPass marks secure notes with the address "http://sn".
    bool secureNoteUrl = false;

    // Every format, most specific first (a header that holds two lists is the longer one's).
    static const QVector<QVLForeignFormat>& all();

    // The format whose header row this is, with the meaning of each of its
    // cells (roles->size() == header.size()); null for any other row.
    static const QVLForeignFormat* recognise(const QStringList& header, QVector<Role>* roles);

    // The names of the formats the import reads, for the import page.
    static QStringList names();
};
