#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// A record's earlier versions. They live inside the record's fields object,
// under the member "History", so they are encrypted with the record key like
// the fields themselves, and every operation that carries a record's fields
// (lists, export document and its import, compress, backup, password change,
// cloud copies) carries them too, while an older reader of the vault simply
// sees one more member of an object it does not look into.
//
// "History" is an array, newest first, of at most kMaxVersions versions. A
// version holds the members of the fields object as they were ("Fields",
// "Note", ...) and two time stamps in decimal text:
//   "TimeStamp"  the record's time stamp while the version was current (ms)
//   "Replaced"   when a change replaced it (ms since 1970-01-01 UTC)
// The vault writes it: a record update whose fields or notes differ from the
// stored ones puts the stored ones in front; whatever history the update
// itself carries is ignored, so a page cannot rewrite the past by accident.
class QVLRecordHistory
{
public:
    static constexpr int kMaxVersions = 10;
    // The member of the fields object, and the two members of a version.
    static const QString kMember;
    static const QString kTimeStamp;
    static const QString kReplaced;

    // The fields object without its history: what a version records.
    static QJsonObject content(const QJsonObject& fields);
    // The usable versions of a fields object: objects with a "Replaced" time,
    // newest first, at most kMaxVersions.
    static QJsonArray versions(const QJsonObject& fields);
    // The fields object with its history made usable (or dropped when there is
    // none): how a record is stored when it is added or imported.
    static QJsonObject normalised(const QJsonObject& fields);

    // What an update stores: the new fields object with the stored history,
    // and in front of it the stored version when its content differs from the
    // new one (and held anything). storedTimeStamp: the record's stored time
    // stamp; now: the time of the change in ms.
    static QJsonObject updated(const QJsonObject& stored, const QString& storedTimeStamp, const QJsonObject& incoming,
                               qint64 now);

    // Both histories in one (for two copies of a record that changed apart):
    // every version of either, once, newest first, at most kMaxVersions.
    static QJsonArray merged(const QJsonArray& a, const QJsonArray& b);

    // When the record's current password was set, in ms: the time the newest
    // version with another password was replaced; without such a version the
    // oldest time known (the oldest version's, else the record's time stamp).
    static qint64 passwordChangedMSecs(const QJsonObject& fields, qint64 recordTimeStamp);
};
