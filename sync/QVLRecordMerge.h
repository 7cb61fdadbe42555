#pragma once

#include "sync/QVLVaultImage.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The three-way merge of one password record that changed on both sides
// since the copy both came from (the base; none when it is not known).
//
// Each part takes the side that changed it; a part changed on both sides to
// different values takes the newer record's value (the greater TimeStamp;
// this computer's on a tie). Where that drops something the user typed (the
// title, a field's name or value), the dropped text goes into the record's
// notes marked as a conflict.
//
// Inside the fields object:
//  - "Fields", the field list: a field is identified by its title and the
//    how-many-th field of that title it is (so two "Password" fields stay two
//    fields); a field that matches nothing that way is the field at the same
//    position when that one matches nothing either (a field renamed in
//    place). Fields are merged property by property; a field deleted on one
//    side and changed on the other is kept; fields added on both sides are
//    all kept, the other side's after the field they followed there.
//  - "Note" and any other list: merged by value, keeping the order of this
//    computer's list and appending what the other side added; what one side
//    removed and the other left alone is removed.
//  - "History", the record's earlier versions: every version of either side,
//    once, newest first, at most ten (QVLRecordHistory::merged).
//  - other members: the side that changed them, else the newer.
// Labels merge as a set the same way. Columns of the record the merge does
// not know are taken from the side that changed them, else from the newer.
class QVLRecordMerge
{
public:
    // One copy of a record, decoded.
    struct Record
    {
        // The stored row; its title, labels, fields and time stamp columns
        // are written from the members below.
        QVLVaultImage::Row row;
        QString title;
        QJsonObject fields;
        // False when the fields column is not a readable fields object (it is
        // then merged as the stored text).
        bool fieldsReadable = true;
        QStringList labels;
        qint64 timeStamp = 0;
    };

    // The conflict note texts: %1 the field title (or nothing), %2 the value
    // the merge did not keep.
    struct NoteTexts
    {
        QString value = QStringLiteral("Sync conflict: the other copy of \"%1\" was: %2");
        QString fieldName = QStringLiteral("Sync conflict: the other copy named the field \"%1\": %2");
        QString title = QStringLiteral("Sync conflict: the other copy of the title was: %1");
    };

    explicit QVLRecordMerge(const QVLVaultImage::Columns& columns);
    QVLRecordMerge(const QVLVaultImage::Columns& columns, const NoteTexts& texts);

    // Merges local and cloud (base: the copy both came from, or null).
    // conflicts counts the notes added.
    Record merge(const Record* base, const Record& local, const Record& cloud, int* conflicts) const;

    // The merge of a fields object; notes receives the conflict texts.
    QJsonObject mergeFieldsObject(const QJsonObject* base, const QJsonObject& local, const QJsonObject& cloud,
                                  bool localNewer, QStringList* notes) const;
    // The merge of a field list.
    QJsonArray mergeFieldList(const QJsonArray* base, const QJsonArray& local, const QJsonArray& cloud, bool localNewer,
                              QStringList* notes) const;
    // The merge of a list by value (notes, labels, other lists).
    static QJsonArray mergeList(const QJsonArray* base, const QJsonArray& local, const QJsonArray& cloud);
    static QStringList mergeList(const QStringList* base, const QStringList& local, const QStringList& cloud);

    // For each field of side, the index of the base field it is, or -1 for
    // a field the side added.
    static QVector<int> matchFields(const QJsonArray& base, const QJsonArray& side);

    // Appends each text as a note ({"Text": Base64 of its UTF-8 bytes}) that
    // the list does not hold yet.
    static void appendNotes(QJsonObject& fields, const QStringList& texts);

private:
    QJsonObject mergeField(const QJsonObject* base, const QJsonObject& local, const QJsonObject& cloud, bool localNewer,
                           QStringList* notes) const;

    QVLVaultImage::Columns m_columns;
    NoteTexts m_texts;
};
