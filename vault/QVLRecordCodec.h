#pragma once

#include "vault/KAZAES.h"

#include <QJsonValue>
#include <QString>
#include <QVariant>

class QJsonObject;
class QSqlQuery;
class QSqlRecord;

// The one mapping between a password record as the pages, the export
// document and the import write it (the record text: one JSON object) and a
// row of tb_password. Adding, updating and listing records all go through
// it, and so does the import, which adds. Stored forms: the title and the
// extension text as Base64 of their UTF-8 bytes; the fields object as compact
// JSON (keys sorted, its history made usable: QVLRecordHistory) encrypted
// with the record key, an empty object as an empty column; the trash and star flags as 0 or 1; an empty time stamp as
// the current time in milliseconds. The other values are stored as given.
class QVLRecordCodec
{
public:
    // One record in its stored form.
    struct Row
    {
        qint64 id = 0;
        QString title;
        int deleted = 0;
        int star = 0;
        QVariant timeStamp;
        QString icon;
        QString iconBGColor;
        QString externSeting;
        QString labels;
        QString fields;
        // False when the record text had no fields object: an update then
        // keeps the stored fields, an insert stores none.
        bool hasFields = false;
        // False when the record must not be written: its fields nest deeper
        // than QVLJson::kMaxWriteDepth.
        bool valid = true;
    };

    // Where the columns of tb_password are in a query result (found once per list).
    struct Columns
    {
        explicit Columns(const QSqlRecord& record);
        int id, title, deleted, star, labels, iconBGColor, icon, timeStamp, externSeting, fields;
    };

    // Statements that write a row, with the placeholders bindInsert and bindUpdate fill.
    static const char kInsert[];
    static const char kUpdate[];
    static const char kUpdateKeepFields[];
    // Every row, in ascending id order, for the record list.
    static const char kSelectAll[];
    // Every row without its icon, for readers that show no icon: an icon
    // (an imported record's picture) can be most of a row.
    static const char kSelectAllButIcon[];
    // Every record's id and title, for finding records by title: read from
    // the title index alone, without a page of the rows themselves.
    static const char kSelectTitles[];
    // The row with the id :id.
    static const char kSelectOne[];

    // Fields are encrypted and decrypted with key (empty: passed through unchanged).
    explicit QVLRecordCodec(const QString& key);

    // The stored form of a record object (values that are JSON numbers are
    // read as text); not valid when its fields nest too deep to be stored.
    Row toRow(const QJsonObject& record) const;
    // Binds a row to a prepared kInsert (a new record: not in the trash, not starred).
    void bindInsert(QSqlQuery& query, const Row& row) const;
    // Binds a row to a prepared kUpdate (kUpdateKeepFields when the row has no fields).
    void bindUpdate(QSqlQuery& query, const Row& row) const;

    // Appends the record text of the query's current row. A fields column
    // that does not decrypt to a JSON object (locked vault, damaged column)
    // comes as its stored text in a JSON string, so the list stays valid JSON.
    void appendRecordText(QString& out, const QSqlQuery& query, const Columns& columns) const;
    // The same with "Icon" as a number, iconIndex: the place of the row's
    // icon in a list of icons that the caller sends once (the record lists
    // of large vaults repeat one icon thousands of times). Returns the
    // record's title.
    QString appendRecordTextIconAt(QString& out, const QSqlQuery& query, const Columns& columns, int iconIndex) const;

    // One record as a reader takes it from a row: the values the record text
    // holds (as appendRecordText writes them), the fields parsed.
    struct Record
    {
        QString id;
        QString title;
        QString deleted;
        QString star;
        QString labels;
        QString iconBGColor;
        QString icon;
        QString timeStamp;
        QString externSeting;
        // The fields object (empty for an empty column); the stored text when
        // it does not decrypt to a JSON object.
        QJsonValue fields;
    };

    // The record of the query's current row; a column the query lacks gives
    // an empty text.
    Record readRecord(const QSqlQuery& query, const Columns& columns) const;

    // A fields JSON text in its stored form.
    QString encryptFields(const QString& json) const;
    // The fields JSON text of a stored column; false when the column is not
    // a cipher text of this key (it is then best left as it is).
    bool decryptFields(const QString& stored, QString* json) const;

private:
    // The record text with the icon as text (iconIndex < 0) or as its place in a list; returns the title.
    QString appendText(QString& out, const QSqlQuery& query, const Columns& columns, int iconIndex) const;
    // The plain text of a stored fields column under the key; false when it
    // is no cipher text of it.
    bool decrypt(const QString& stored, QString* json) const;

    QString m_key;
    KAZLIB::KAZAES m_cipher;
};
