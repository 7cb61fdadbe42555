#include "vault/QVLRecordHistory.h"

#include "vault/QVLFieldTypes.h"
#include "vault/QVLJson.h"

#include <QJsonDocument>
#include <QSet>
#include <algorithm>

const QString QVLRecordHistory::kMember = QStringLiteral("History");
const QString QVLRecordHistory::kTimeStamp = QStringLiteral("TimeStamp");
const QString QVLRecordHistory::kReplaced = QStringLiteral("Replaced");

namespace {

qint64 replacedOf(const QJsonObject& version)
{
    return QVLJson::toText(version.value(QVLRecordHistory::kReplaced)).toLongLong();
}

// Whether a version or fields object holds anything worth keeping.
bool holdsSomething(const QJsonObject& content)
{
    for (auto it = content.begin(); it != content.end(); ++it) {
        const QJsonValue v = it.value();
        if ((v.isArray() && !v.toArray().isEmpty()) || (v.isObject() && !v.toObject().isEmpty())
            || (v.isString() && !v.toString().isEmpty()) || v.isDouble() || v.isBool()) {
            return true;
        }
    }
    return false;
}

// The newest first; equal times keep their order.
void sortNewestFirst(QList<QJsonObject>& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const QJsonObject& a, const QJsonObject& b) { return replacedOf(a) > replacedOf(b); });
}

QJsonArray capped(const QList<QJsonObject>& list)
{
    QJsonArray out;
    for (int i = 0; i < list.size() && i < QVLRecordHistory::kMaxVersions; ++i) {
        out.append(list.at(i));
    }
    return out;
}

QList<QJsonObject> usable(const QJsonArray& array)
{
    QList<QJsonObject> list;
    for (const QJsonValue& v : array) {
        const QJsonObject version = v.toObject();
        if (v.isObject() && replacedOf(version) > 0) {
            list << version;
        }
    }
    sortNewestFirst(list);
    return list;
}

} // namespace

QJsonObject QVLRecordHistory::content(const QJsonObject& fields)
{
    QJsonObject c = fields;
    c.remove(kMember);
    return c;
}

QJsonArray QVLRecordHistory::versions(const QJsonObject& fields)
{
    return capped(usable(fields.value(kMember).toArray()));
}

QJsonObject QVLRecordHistory::normalised(const QJsonObject& fields)
{
    if (!fields.contains(kMember)) {
        return fields;
    }
    QJsonObject out = content(fields);
    const QJsonArray history = versions(fields);
    if (!history.isEmpty()) {
        out.insert(kMember, history);
    }
    return out;
}

QJsonObject QVLRecordHistory::updated(const QJsonObject& stored, const QString& storedTimeStamp,
                                      const QJsonObject& incoming, qint64 now)
{
    QList<QJsonObject> history = usable(stored.value(kMember).toArray());
    const QJsonObject before = content(stored);
    QJsonObject out = content(incoming);
    if (before != out && holdsSomething(before)) {
        QJsonObject version = before;
        version.insert(kTimeStamp, storedTimeStamp);
        version.insert(kReplaced, QString::number(now));
        // In front even when a clock set back gives it an earlier time.
        history.prepend(version);
    }
    const QJsonArray kept = capped(history);
    if (!kept.isEmpty()) {
        out.insert(kMember, kept);
    }
    return out;
}

QJsonArray QVLRecordHistory::merged(const QJsonArray& a, const QJsonArray& b)
{
    QList<QJsonObject> all = usable(a);
    QSet<QByteArray> seen;
    for (const QJsonObject& v : qAsConst(all)) {
        seen.insert(QJsonDocument(v).toJson(QJsonDocument::Compact));
    }
    for (const QJsonObject& v : usable(b)) {
        const QByteArray key = QJsonDocument(v).toJson(QJsonDocument::Compact);
        if (!seen.contains(key)) {
            seen.insert(key);
            all << v;
        }
    }
    sortNewestFirst(all);
    return capped(all);
}

qint64 QVLRecordHistory::passwordChangedMSecs(const QJsonObject& fields, qint64 recordTimeStamp)
{
    const QString current = QVLFieldTypes::firstPassword(fields);
    const QJsonArray history = versions(fields);
    for (const QJsonValue& v : history) {
        const QJsonObject version = v.toObject();
        if (QVLFieldTypes::firstPassword(version) != current) {
            return replacedOf(version);
        }
    }
    // Every known version had this password: it is at least as old as the oldest.
    if (!history.isEmpty()) {
        const qint64 oldest = QVLJson::toText(history.last().toObject().value(kTimeStamp)).toLongLong();
        return oldest > 0 ? oldest : replacedOf(history.last().toObject());
    }
    return recordTimeStamp;
}
