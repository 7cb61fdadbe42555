#include "sync/QVLRecordMerge.h"

#include "vault/QVLRecordHistory.h"

#include <QHash>
#include <QJsonDocument>
#include <QSet>

namespace {

const QString kFields = QStringLiteral("Fields");
const QString kNote = QStringLiteral("Note");
const QString kText = QStringLiteral("Text");
const QString kTitle = QStringLiteral("Title");
const QString kValue = QStringLiteral("value");

// A JSON value as a text that is equal exactly when the values are.
QString valueKey(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Object:
        return QLatin1Char('o') + QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QLatin1Char('a') + QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::String:
        return QLatin1Char('s') + value.toString();
    case QJsonValue::Double:
        return QLatin1Char('d') + QString::number(value.toDouble(), 'g', 17);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("t") : QStringLiteral("f");
    case QJsonValue::Null:
        return QStringLiteral("n");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("u");
}

QString keyOf(const QString& text)
{
    return text;
}

QString keyOf(const QJsonValue& value)
{
    return valueKey(value);
}

// The three-way choice for one value: the side that changed it, or the
// newer side when both changed it differently (a conflict: true).
template <typename T> bool pick(const T* base, const T& local, const T& cloud, bool localNewer, T* out)
{
    if (local == cloud) {
        *out = local;
        return false;
    }
    if (base) {
        if (*base == local) {
            *out = cloud;
            return false;
        }
        if (*base == cloud) {
            *out = local;
            return false;
        }
    }
    *out = localNewer ? local : cloud;
    return true;
}

// A list merged by value as a multiset: a value keeps as many copies as the
// base had, plus what each side added (the larger addition when both added
// it), minus what a side removed. The order is local's, then cloud's
// additions in cloud's order.
template <typename List> List mergeByValue(const List* base, const List& local, const List& cloud)
{
    QHash<QString, int> countBase;
    QHash<QString, int> countLocal;
    QHash<QString, int> countCloud;
    if (base) {
        for (const auto& v : *base) {
            ++countBase[keyOf(v)];
        }
    }
    for (const auto& v : local) {
        ++countLocal[keyOf(v)];
    }
    for (const auto& v : cloud) {
        ++countCloud[keyOf(v)];
    }
    QHash<QString, int> wanted;
    const auto decide = [&](const QString& key) {
        if (wanted.contains(key)) {
            return;
        }
        const int b = countBase.value(key);
        const int dl = countLocal.value(key) - b;
        const int dc = countCloud.value(key) - b;
        int n;
        if (dl >= 0 && dc >= 0) {
            n = b + qMax(dl, dc);
        } else if (dl <= 0 && dc <= 0) {
            n = b + qMin(dl, dc);
        } else {
            n = b + dl + dc;
        }
        wanted.insert(key, qMax(0, n));
    };
    List out;
    QHash<QString, int> emitted;
    for (const List* side : { &local, &cloud }) {
        for (const auto& v : *side) {
            const QString key = keyOf(v);
            decide(key);
            int& done = emitted[key];
            if (done < wanted.value(key)) {
                out.append(v);
                ++done;
            }
        }
    }
    return out;
}

QString fieldTitle(const QJsonValue& field)
{
    return field.toObject().value(kTitle).toString();
}

} // namespace

QVLRecordMerge::QVLRecordMerge(const QVLVaultImage::Columns& columns)
    : m_columns(columns)
{
}

QVLRecordMerge::QVLRecordMerge(const QVLVaultImage::Columns& columns, const NoteTexts& texts)
    : m_columns(columns)
    , m_texts(texts)
{
}

QJsonArray QVLRecordMerge::mergeList(const QJsonArray* base, const QJsonArray& local, const QJsonArray& cloud)
{
    return mergeByValue(base, local, cloud);
}

QStringList QVLRecordMerge::mergeList(const QStringList* base, const QStringList& local, const QStringList& cloud)
{
    return mergeByValue(base, local, cloud);
}

QVector<int> QVLRecordMerge::matchFields(const QJsonArray& base, const QJsonArray& side)
{
    QVector<int> match(side.size(), -1);
    QVector<bool> baseTaken(base.size(), false);
    QHash<QString, QVector<int>> baseByTitle;
    for (int b = 0; b < base.size(); ++b) {
        baseByTitle[fieldTitle(base.at(b))].append(b);
    }
    // The n-th field of a title is the n-th field of that title in the base.
    QHash<QString, int> seen;
    for (int i = 0; i < side.size(); ++i) {
        const QString title = fieldTitle(side.at(i));
        const int n = seen[title]++;
        const QVector<int> candidates = baseByTitle.value(title);
        if (n < candidates.size()) {
            match[i] = candidates.at(n);
            baseTaken[candidates.at(n)] = true;
        }
    }
    // A field renamed in place: same position, same value, nothing else took either.
    for (int i = 0; i < side.size(); ++i) {
        if (match.at(i) < 0 && i < base.size() && !baseTaken.at(i)
            && side.at(i).toObject().value(kValue) == base.at(i).toObject().value(kValue)) {
            match[i] = i;
            baseTaken[i] = true;
        }
    }
    return match;
}

QJsonObject QVLRecordMerge::mergeField(const QJsonObject* base, const QJsonObject& local, const QJsonObject& cloud,
                                       bool localNewer, QStringList* notes) const
{
    QStringList keys = local.keys() + cloud.keys();
    if (base) {
        keys += base->keys();
    }
    keys.removeDuplicates();
    // The title first: a value's conflict note names the field by its merged title.
    keys.removeAll(kTitle);
    keys.prepend(kTitle);

    QJsonObject out;
    for (const QString& key : keys) {
        const QJsonValue b = base ? base->value(key) : QJsonValue(QJsonValue::Undefined);
        const QJsonValue l = local.value(key);
        const QJsonValue c = cloud.value(key);
        QJsonValue chosen;
        const bool conflict = pick(base ? &b : nullptr, l, c, localNewer, &chosen);
        if (!chosen.isUndefined()) {
            out.insert(key, chosen);
        }
        if (!conflict) {
            continue;
        }
        const QString dropped = (localNewer ? c : l).toString();
        if (dropped.isEmpty()) {
            continue;
        }
        if (key == kValue) {
            notes->append(m_texts.value.arg(out.value(kTitle).toString(), dropped));
        } else if (key == kTitle) {
            notes->append(m_texts.fieldName.arg(chosen.toString(), dropped));
        }
    }
    return out;
}

QJsonArray QVLRecordMerge::mergeFieldList(const QJsonArray* base, const QJsonArray& local, const QJsonArray& cloud,
                                          bool localNewer, QStringList* notes) const
{
    const QJsonArray baseList = base ? *base : QJsonArray();
    const QVector<int> localMatch = matchFields(baseList, local);
    const QVector<int> cloudMatch = matchFields(baseList, cloud);
    QVector<int> baseToLocal(baseList.size(), -1);
    QVector<int> baseToCloud(baseList.size(), -1);
    for (int i = 0; i < local.size(); ++i) {
        if (localMatch.at(i) >= 0) {
            baseToLocal[localMatch.at(i)] = i;
        }
    }
    for (int j = 0; j < cloud.size(); ++j) {
        if (cloudMatch.at(j) >= 0) {
            baseToCloud[cloudMatch.at(j)] = j;
        }
    }
    // Fields both sides added under one title are one field.
    QHash<QString, QVector<int>> cloudAddedByTitle;
    for (int j = 0; j < cloud.size(); ++j) {
        if (cloudMatch.at(j) < 0) {
            cloudAddedByTitle[fieldTitle(cloud.at(j))].append(j);
        }
    }

    struct Placed
    {
        QJsonObject field;
        int cloudIndex; // the cloud field it stands for, or -1
    };
    QVector<Placed> out;
    QVector<bool> cloudPlaced(cloud.size(), false);
    QHash<QString, int> localAddedSeen;
    for (int i = 0; i < local.size(); ++i) {
        const QJsonObject field = local.at(i).toObject();
        const int b = localMatch.at(i);
        if (b >= 0) {
            const int j = baseToCloud.at(b);
            const QJsonObject baseField = baseList.at(b).toObject();
            if (j >= 0) {
                out.append({ mergeField(&baseField, field, cloud.at(j).toObject(), localNewer, notes), j });
                cloudPlaced[j] = true;
            } else if (field != baseField) {
                out.append({ field, -1 }); // deleted there, changed here: kept
            }
            continue;
        }
        const QString title = fieldTitle(field);
        const int n = localAddedSeen[title]++;
        const QVector<int> twins = cloudAddedByTitle.value(title);
        if (n < twins.size()) {
            const int j = twins.at(n);
            out.append({ mergeField(nullptr, field, cloud.at(j).toObject(), localNewer, notes), j });
            cloudPlaced[j] = true;
        } else {
            out.append({ field, -1 });
        }
    }

    // The cloud's own fields: added there, or changed there and deleted here.
    for (int j = 0; j < cloud.size(); ++j) {
        if (cloudPlaced.at(j)) {
            continue;
        }
        const int b = cloudMatch.at(j);
        if (b >= 0 && (baseToLocal.at(b) >= 0 || cloud.at(j).toObject() == baseList.at(b).toObject())) {
            continue; // deleted here and left alone there
        }
        // After the field it follows in the cloud's list.
        int at = 0;
        for (int before = j - 1; before >= 0 && at == 0; --before) {
            for (int k = 0; k < out.size(); ++k) {
                if (out.at(k).cloudIndex == before) {
                    at = k + 1;
                    break;
                }
            }
        }
        out.insert(at, { cloud.at(j).toObject(), j });
    }

    QJsonArray merged;
    for (const Placed& p : out) {
        merged.append(p.field);
    }
    return merged;
}

QJsonObject QVLRecordMerge::mergeFieldsObject(const QJsonObject* base, const QJsonObject& local,
                                              const QJsonObject& cloud, bool localNewer, QStringList* notes) const
{
    QStringList keys = local.keys() + cloud.keys();
    if (base) {
        keys += base->keys();
    }
    keys.removeDuplicates();

    QJsonObject out;
    for (const QString& key : keys) {
        const QJsonValue b = base ? base->value(key) : QJsonValue(QJsonValue::Undefined);
        const QJsonValue l = local.value(key);
        const QJsonValue c = cloud.value(key);
        const bool lists = (l.isArray() || l.isUndefined()) && (c.isArray() || c.isUndefined())
            && (b.isArray() || b.isUndefined()) && (l.isArray() || c.isArray());
        if (!lists) {
            QJsonValue chosen;
            pick(base ? &b : nullptr, l, c, localNewer, &chosen);
            if (!chosen.isUndefined()) {
                out.insert(key, chosen);
            }
            continue;
        }
        const QJsonArray baseList = b.toArray();
        const QJsonArray* basePtr = base ? &baseList : nullptr;
        // The record's history: every earlier version of either side, once, newest first, capped.
        const QJsonArray merged = key == kFields ? mergeFieldList(basePtr, l.toArray(), c.toArray(), localNewer, notes)
            : key == QVLRecordHistory::kMember   ? QVLRecordHistory::merged(l.toArray(), c.toArray())
                                                 : mergeList(basePtr, l.toArray(), c.toArray());
        // A list neither side has stays missing; an emptied one stays empty.
        if (!merged.isEmpty() || (l.isArray() && c.isArray())) {
            out.insert(key, merged);
        }
    }
    return out;
}

void QVLRecordMerge::appendNotes(QJsonObject& fields, const QStringList& texts)
{
    if (texts.isEmpty()) {
        return;
    }
    QJsonArray notes = fields.value(kNote).toArray();
    QSet<QString> present;
    for (const QJsonValue& note : notes) {
        present.insert(note.toObject().value(kText).toString());
    }
    for (const QString& text : texts) {
        const QString encoded = QString::fromLatin1(text.toUtf8().toBase64());
        if (!present.contains(encoded)) {
            present.insert(encoded);
            notes.append(QJsonObject { { kText, encoded } });
        }
    }
    fields.insert(kNote, notes);
}

QVLRecordMerge::Record QVLRecordMerge::merge(const Record* base, const Record& local, const Record& cloud,
                                             int* conflicts) const
{
    const bool localNewer = local.timeStamp >= cloud.timeStamp;
    Record out = local;
    QStringList notes;

    if (pick(base ? &base->title : nullptr, local.title, cloud.title, localNewer, &out.title)) {
        const QString dropped = localNewer ? cloud.title : local.title;
        if (!dropped.isEmpty()) {
            notes << m_texts.title.arg(dropped);
        }
    }
    const QSet<int> decoded { m_columns.id, m_columns.title, m_columns.fields, m_columns.labels, m_columns.timeStamp };
    for (int i = 0; i < out.row.size(); ++i) {
        if (decoded.contains(i) || i >= cloud.row.size()) {
            continue;
        }
        const QVariant* b = base && i < base->row.size() ? &base->row.at(i) : nullptr;
        pick(b, local.row.at(i), cloud.row.at(i), localNewer, &out.row[i]);
    }
    out.labels = mergeList(base ? &base->labels : nullptr, local.labels, cloud.labels);
    out.timeStamp = qMax(local.timeStamp, cloud.timeStamp);

    const bool readable = local.fieldsReadable && cloud.fieldsReadable && (!base || base->fieldsReadable);
    if (readable) {
        out.fields = mergeFieldsObject(base ? &base->fields : nullptr, local.fields, cloud.fields, localNewer, &notes);
        out.fieldsReadable = true;
        appendNotes(out.fields, notes);
    } else if (m_columns.fields >= 0 && m_columns.fields < out.row.size()) {
        // Not readable on some side: the stored texts, as a whole.
        const QVariant* b = base && m_columns.fields < base->row.size() ? &base->row.at(m_columns.fields) : nullptr;
        pick(b, local.row.at(m_columns.fields), cloud.row.at(m_columns.fields), localNewer, &out.row[m_columns.fields]);
        out.fieldsReadable = false;
    }
    if (conflicts) {
        *conflicts += notes.size();
    }
    return out;
}
