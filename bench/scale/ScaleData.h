#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// Realistic records for the benchmarks at scale: the same logins as a CSV
// file that the import reads (the header row that browsers and other
// password managers write), as records made in the record editor, and as a
// KeePass XML document that keepassxc-cli imports, so that Quiverlock and
// KeePassXC are measured on the same records.
namespace ScaleData {

// Makes the process use dir as its home: HOME and the XDG folders below it
// (made when missing; the runtime folder 0700).
void useHome(const QString& dir);

// The e-mail address and master password of every benchmark vault (and the
// password of the KeePassXC database).
inline const QString kEmail = QStringLiteral("bench@example.org");
inline const QString kPassword = QStringLiteral("bench master 2024");

struct Entry
{
    QString title;
    QString user;
    QString password;
    QString url;
    QString note; // empty for most entries
};

// n entries, the same for the same n and seed: titles from a few hundred
// site names (some in German and Chinese), user names, random passwords of
// 14 to 24 characters, a login address each and a note for one in five.
QVector<Entry> entries(int n, quint32 seed = 20240601);

// The entries as CSV with the header "name,url,username,password,note".
QByteArray csv(const QVector<Entry>& entries);
// The entries as records made in the editor (JSON array text for
// addPasswordData): typed fields for the user name, the password and the
// web address, the note, a colour of the editor's palette and labels among
// the ids given, no icon.
QString editorRecords(const QVector<Entry>& entries, const QStringList& labelIds);
// The entries as a KeePass 2 XML document (one group).
QByteArray keepassXml(const QVector<Entry>& entries);

} // namespace ScaleData
