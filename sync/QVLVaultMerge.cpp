#include "sync/QVLVaultMerge.h"

#include "support/KAZLng.h"
#include "support/SystemUtils.h"
#include "sync/CloudDriveInfo.h"
#include "sync/QVLSyncFiles.h"
#include "vault/QVLClock.h"
#include "vault/QVLRecordCodec.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <climits>

namespace {

using Row = QVLVaultImage::Row;
using Record = QVLRecordMerge::Record;
// Label ids of one side that stand for other label ids in the merged vault.
using LabelMap = QHash<QString, QStringList>;

const QString kOutConnection = QStringLiteral("QVLVaultMerge_Out");
const char kUpdateAccount[] = "UPDATE tb_user SET CloudDriveInfo = ?, LastModifyTime = ? WHERE ID = 1";

// A text for a column that never takes NULL.
QString text(const QString& s)
{
    return s.isNull() ? QString(QLatin1String("")) : s;
}

// Rows of one image laid out in the column order of another.
class Layout
{
public:
    Layout(const QStringList& from, const QStringList& to)
        : m_identity(from == to)
    {
        for (const QString& name : to) {
            m_index.append(from.indexOf(name));
        }
    }
    Row apply(const Row& row) const
    {
        if (m_identity || row.isEmpty()) {
            return row;
        }
        Row out(m_index.size(), QVariant(QVariant::String));
        for (int i = 0; i < m_index.size(); ++i) {
            if (m_index.at(i) >= 0 && m_index.at(i) < row.size()) {
                out[i] = row.at(m_index.at(i));
            }
        }
        return out;
    }

private:
    bool m_identity;
    QVector<int> m_index;
};

QStringList labelIds(const QString& labelText)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    return labelText.split(separators, Qt::SkipEmptyParts);
}

QStringList mapLabels(const QStringList& ids, const LabelMap& map)
{
    if (map.isEmpty()) {
        return ids;
    }
    QStringList out;
    for (const QString& id : ids) {
        const auto it = map.constFind(id);
        if (it == map.constEnd()) {
            out << id;
        } else {
            out << it.value();
        }
    }
    out.removeDuplicates();
    return out;
}

// Reads and writes the parts of a row the record merge works on.
class RecordCoder
{
public:
    RecordCoder(const QString& key, const QVLVaultImage::Columns& columns, const LabelMap& labels)
        : m_key(key)
        , m_codec(key)
        , m_columns(columns)
        , m_labels(labels)
    {
    }

    QString key() const { return m_key; }

    QString title(const Row& row) const { return SystemUtils::FromBase64Utf8(row.at(m_columns.title)); }

    // The fields JSON text of a row; false when it does not decrypt.
    bool fieldsText(const Row& row, QString* json) const
    {
        const QString stored = row.at(m_columns.fields).toString();
        if (stored.isEmpty()) {
            *json = QStringLiteral("{}");
            return true;
        }
        return m_codec.decryptFields(stored, json);
    }

    Record decode(const Row& row) const
    {
        Record record;
        record.row = row;
        record.title = title(row);
        record.labels = mapLabels(labelIds(row.at(m_columns.labels).toString()), m_labels);
        record.timeStamp = row.at(m_columns.timeStamp).toLongLong();
        QString json;
        QJsonParseError error {};
        const QJsonDocument doc
            = fieldsText(row, &json) ? QJsonDocument::fromJson(json.toUtf8(), &error) : QJsonDocument();
        record.fieldsReadable = error.error == QJsonParseError::NoError && doc.isObject();
        record.fields = doc.object();
        return record;
    }

    // The row of a merged record, its fields under this coder's key.
    Row encode(const Record& record) const
    {
        Row row = record.row;
        row[m_columns.title] = text(SystemUtils::ToBase64Utf8(record.title));
        row[m_columns.labels] = text(record.labels.join(QLatin1Char(',')));
        row[m_columns.timeStamp] = record.timeStamp;
        if (record.fieldsReadable) {
            row[m_columns.fields] = record.fields.isEmpty()
                ? QString(QLatin1String(""))
                : m_codec.encryptFields(QString::fromUtf8(QJsonDocument(record.fields).toJson(QJsonDocument::Compact)));
        }
        return row;
    }

    // A row of this coder's side as the merged vault stores it: labels
    // renumbered, fields under the key of target.
    Row adopt(Row row, const RecordCoder& target) const
    {
        if (!m_labels.isEmpty()) {
            const QStringList ids = labelIds(row.at(m_columns.labels).toString());
            const QStringList mapped = mapLabels(ids, m_labels);
            if (mapped != ids) {
                row[m_columns.labels] = text(mapped.join(QLatin1Char(',')));
            }
        }
        QString json;
        if (m_key != target.m_key && fieldsText(row, &json)) {
            row[m_columns.fields]
                = json == QLatin1String("{}") ? QString(QLatin1String("")) : target.m_codec.encryptFields(json);
        }
        return row;
    }

private:
    QString m_key;
    QVLRecordCodec m_codec;
    const QVLVaultImage::Columns& m_columns;
    const LabelMap& m_labels;
};

// Labels by name, three-way. maps receive, per side, the ids that stand for
// other ids in the merged vault.
void mergeLabels(const QVLVaultImage* base, const QVLVaultImage& local, const QVLVaultImage& cloud,
                 QMap<qint64, QString>* merged, LabelMap* mapBase, LabelMap* mapLocal, LabelMap* mapCloud,
                 QVLMergeReport* report)
{
    *merged = local.labels;
    qint64 next = qMax(local.labelSequence, cloud.labelSequence) + 1;
    const auto findByName = [merged](const QString& name) {
        for (auto it = merged->begin(); it != merged->end(); ++it) {
            if (it.value() == name) {
                return it.key();
            }
        }
        return qint64(-1);
    };
    const auto addLabel = [&](qint64 id, const QString& name) {
        merged->insert(id, name);
        ++report->labelsAdded;
        return id;
    };

    if (base) {
        for (auto it = base->labels.begin(); it != base->labels.end(); ++it) {
            const qint64 id = it.key();
            const QString& baseName = it.value();
            const bool here = local.labels.contains(id);
            const bool there = cloud.labels.contains(id);
            if (!here && there && cloud.labels.value(id) != baseName) {
                merged->insert(id, cloud.labels.value(id)); // deleted here, renamed there: kept
            } else if (here && !there && local.labels.value(id) == baseName) {
                merged->remove(id); // deleted there, left alone here
            } else if (here && there) {
                const QString localName = local.labels.value(id);
                const QString cloudName = cloud.labels.value(id);
                if (localName == baseName) {
                    merged->insert(id, cloudName);
                } else if (cloudName != baseName && cloudName != localName) {
                    // Renamed differently on both sides: both names stay, on the same records.
                    qint64 other = findByName(cloudName);
                    if (other < 0) {
                        other = addLabel(next++, cloudName);
                    }
                    const QStringList both { QString::number(id), QString::number(other) };
                    mapBase->insert(QString::number(id), both);
                    mapLocal->insert(QString::number(id), both);
                    mapCloud->insert(QString::number(id), both);
                }
            }
        }
    }
    // Labels the cloud copy added keep their ids where they can: the
    // computers that have the cloud copy match labels by those ids in their
    // next merge. A label this computer added moves out of the way instead
    // (this computer takes the merged vault at once).
    const auto addedHere = [&](qint64 id) { return local.labels.contains(id) && !(base && base->labels.contains(id)); };
    const auto moveLocal = [&](qint64 from, qint64 to) {
        merged->insert(to, merged->take(from));
        mapLocal->insert(QString::number(from), { QString::number(to) });
    };
    for (auto it = cloud.labels.begin(); it != cloud.labels.end(); ++it) {
        const qint64 id = it.key();
        if (base && base->labels.contains(id)) {
            continue;
        }
        const qint64 same = findByName(it.value());
        if (same == id) {
            continue;
        }
        if (same >= 0) {
            // Added on both sides under one name.
            if (addedHere(same) && !merged->contains(id)) {
                moveLocal(same, id);
            } else {
                mapCloud->insert(QString::number(id), { QString::number(same) });
            }
            continue;
        }
        if (merged->contains(id) && addedHere(id)) {
            moveLocal(id, next++);
        }
        if (!merged->contains(id)) {
            addLabel(id, it.value());
        } else {
            const qint64 target = addLabel(next++, it.value());
            mapCloud->insert(QString::number(id), { QString::number(target) });
        }
    }
}

} // namespace

QVLRecordMerge::NoteTexts QVLVaultMerge::translatedNoteTexts()
{
    QVLRecordMerge::NoteTexts texts;
    KAZLng& lng = KAZLng::instance();
    texts.value = lng.translate(QStringLiteral("#MergeConflictValue"), texts.value);
    texts.fieldName = lng.translate(QStringLiteral("#MergeConflictFieldName"), texts.fieldName);
    texts.title = lng.translate(QStringLiteral("#MergeConflictTitle"), texts.title);
    return texts;
}

bool QVLVaultMerge::samePassword(const QVLVaultImage::Account& a, const QVLVaultImage::Account& b)
{
    if (a.verifyCode.toLower() != b.verifyCode.toLower()) {
        return false;
    }
    return a.createTime != b.createTime || a.passwordHash.toLower() == b.passwordHash.toLower();
}

void QVLVaultMerge::merge(const QVLVaultImage* base, const QVLVaultImage& local, const QVLVaultImage& cloud,
                          QVLVaultImage* merged, QVLMergeReport* report, const QVLRecordMerge::NoteTexts& texts)
{
    *merged = local;
    *report = QVLMergeReport();

    LabelMap mapBase;
    LabelMap mapLocal;
    LabelMap mapCloud;
    mergeLabels(base, local, cloud, &merged->labels, &mapBase, &mapLocal, &mapCloud, report);
    merged->labelSequence
        = merged->labels.isEmpty() ? local.labelSequence : qMax(local.labelSequence, merged->labels.lastKey());

    const QVLVaultImage::Columns& columns = local.columns;
    const RecordCoder localCoder(local.recordKey(), columns, mapLocal);
    const RecordCoder cloudCoder(cloud.recordKey(), columns, mapCloud);
    const RecordCoder baseCoder(base ? base->recordKey() : QString(), columns, mapBase);
    const Layout cloudLayout(cloud.columnNames, local.columnNames);
    const Layout baseLayout(base ? base->columnNames : local.columnNames, local.columnNames);
    const QVLRecordMerge recordMerge(columns, texts);

    // Whether a row holds the same record as the base's row. Rows under one
    // record key compare as stored; after a password change on one side its
    // records are stored anew under the new key, so the fields are compared
    // as they read: re-encrypting a record is no change of it.
    const auto sameAsBase = [&](const Row& row, const RecordCoder& coder, const Row& baseRow) {
        if (row == baseRow) {
            return true;
        }
        if (coder.key() == baseCoder.key() || row.size() != baseRow.size()) {
            return false;
        }
        for (int i = 0; i < row.size(); ++i) {
            if (i != columns.fields && row.at(i) != baseRow.at(i)) {
                return false;
            }
        }
        QString fields;
        QString baseFields;
        return coder.fieldsText(row, &fields) && baseCoder.fieldsText(baseRow, &baseFields) && fields == baseFields;
    };

    qint64 next = qMax(local.recordSequence, cloud.recordSequence) + 1;
    // A record this computer added under an id the cloud copy uses for
    // another record moves to a new id: the cloud's ids stay what they are
    // on the computers that have the cloud copy, whose next merge matches
    // their records by those ids. This computer takes the merged vault at
    // once, so the move is seen nowhere else.
    const auto moveLocalRecord = [&](const Row& localRow) {
        Row row = localCoder.adopt(localRow, localCoder);
        row[columns.id] = next;
        merged->records.insert(next++, row);
    };
    const auto mergeBoth = [&](const Row* baseRow, const Row& localRow, const Row& cloudRow, qint64 id) {
        const Record b = baseRow ? baseCoder.decode(*baseRow) : Record();
        int conflicts = 0;
        const Record m = recordMerge.merge(baseRow ? &b : nullptr, localCoder.decode(localRow),
                                           cloudCoder.decode(cloudRow), &conflicts);
        merged->records.insert(id, localCoder.encode(m));
        ++report->changedBoth;
        if (conflicts > 0) {
            report->conflicts += conflicts;
            report->conflictTitles << m.title;
        }
    };

    QSet<qint64> ids;
    for (auto it = local.records.keyBegin(); it != local.records.keyEnd(); ++it) {
        ids.insert(*it);
    }
    for (auto it = cloud.records.keyBegin(); it != cloud.records.keyEnd(); ++it) {
        ids.insert(*it);
    }
    if (base) {
        for (auto it = base->records.keyBegin(); it != base->records.keyEnd(); ++it) {
            ids.insert(*it);
        }
    }
    QList<qint64> ordered = ids.values();
    std::sort(ordered.begin(), ordered.end());

    for (const qint64 id : ordered) {
        const auto l = local.records.constFind(id);
        const auto c = cloud.records.constFind(id);
        const bool inLocal = l != local.records.constEnd();
        const bool inCloud = c != cloud.records.constEnd();
        const bool inBase = base && base->records.contains(id);
        const Row localRow = inLocal ? l.value() : Row();
        const Row cloudRow = inCloud ? cloudLayout.apply(c.value()) : Row();
        const Row baseRow = inBase ? baseLayout.apply(base->records.value(id)) : Row();

        if (inBase) {
            const bool localChanged = inLocal && !sameAsBase(localRow, localCoder, baseRow);
            const bool cloudChanged = inCloud && !sameAsBase(cloudRow, cloudCoder, baseRow);
            if (inLocal && inCloud) {
                if (!cloudChanged || localRow == cloudRow) {
                    report->changedHere += localChanged && !cloudChanged ? 1 : 0;
                    merged->records.insert(id, localCoder.adopt(localRow, localCoder));
                } else if (!localChanged) {
                    ++report->changedThere;
                    merged->records.insert(id, cloudCoder.adopt(cloudRow, localCoder));
                } else {
                    mergeBoth(&baseRow, localRow, cloudRow, id);
                }
            } else if (inLocal) {
                if (localChanged) {
                    ++report->keptDeleted; // deleted there, changed here
                    report->keptDeletedTitles << localCoder.title(localRow);
                } else {
                    ++report->deletedThere;
                    merged->records.remove(id);
                }
            } else if (inCloud) {
                if (cloudChanged) {
                    ++report->keptDeleted; // deleted here, changed there: back with its id
                    report->keptDeletedTitles << cloudCoder.title(cloudRow);
                    merged->records.insert(id, cloudCoder.adopt(cloudRow, localCoder));
                } else {
                    ++report->deletedHere;
                }
            }
            continue;
        }

        if (inLocal && inCloud) {
            if (localRow == cloudRow) {
                continue;
            }
            if (!base && localCoder.title(localRow) == cloudCoder.title(cloudRow)) {
                mergeBoth(nullptr, localRow, cloudRow, id);
                continue;
            }
            // Two records that only share an id: both kept.
            ++report->addedHere;
            ++report->addedThere;
            merged->records.insert(id, cloudCoder.adopt(cloudRow, localCoder));
            moveLocalRecord(localRow);
        } else if (inLocal) {
            ++report->addedHere;
            merged->records.insert(id, localCoder.adopt(localRow, localCoder));
        } else if (inCloud) {
            // Under the cloud's id: this computer gave it out to no record
            // that still exists (a record added and deleted before this sync).
            ++report->addedThere;
            merged->records.insert(id, cloudCoder.adopt(cloudRow, localCoder));
        }
    }
    merged->recordSequence
        = merged->records.isEmpty() ? local.recordSequence : qMax(local.recordSequence, merged->records.lastKey());

    QSet<QString> names(local.fieldNames.begin(), local.fieldNames.end());
    for (const QString& name : cloud.fieldNames) {
        if (!names.contains(name)) {
            names.insert(name);
            merged->fieldNames << name;
        }
    }
}

namespace {

QVLVaultMerge::Result mergeInto(QSqlDatabase db, const QString& basePath, const QVLVaultImage& cloud,
                                const QString& fileKey, QVLMergeReport* report, QVLVaultImage::Account* account)
{
    QVLVaultImage local;
    if (!local.read(db)) {
        return QVLVaultMerge::kFailed;
    }
    if (local.account.email.toLower() != cloud.account.email.toLower()) {
        return QVLVaultMerge::kCloudUnreadable; // another account's vault
    }
    if (!QVLVaultMerge::samePassword(local.account, cloud.account)) {
        return QVLVaultMerge::kPasswordDiffers;
    }
    QVLVaultImage base;
    const bool haveBase = base.read(basePath, fileKey) && base.account.email.toLower() == local.account.email.toLower()
        && base.columns.id >= 0;

    QVLVaultImage merged;
    QVLVaultMerge::merge(haveBase ? &base : nullptr, local, cloud, &merged, report,
                         QVLVaultMerge::translatedNoteTexts());

    const int higher = qMax(local.account.counter(), cloud.account.counter());
    if (higher == INT_MAX) {
        return QVLVaultMerge::kFailed;
    }
    const QString info = local.account.cloudDriveInfo;
    *account = local.account;
    account->lastModifyTime = QString::number(QVLClock::currentSecsSinceEpoch());
    account->cloudDriveInfo = CloudDriveInfo::settingsText(
        QString::number(higher + 1), CloudDriveInfo::valueByName(info, CloudDriveInfo::kSystemLocalName),
        CloudDriveInfo::valueByName(info, CloudDriveInfo::kCloudDriveName));

    if (!db.transaction()) {
        return QVLVaultMerge::kFailed;
    }
    bool ok = QVLVaultImage::writeChanges(db, local, merged);
    if (ok) {
        QSqlQuery query(db);
        ok = query.prepare(QLatin1String(kUpdateAccount));
        query.bindValue(0, SystemUtils::ToBase64Utf8(account->cloudDriveInfo));
        query.bindValue(1, account->lastModifyTime);
        ok = ok && query.exec();
    }
    if (!ok || !db.commit()) {
        db.rollback();
        return QVLVaultMerge::kFailed;
    }

    QSqlQuery check(db);
    if (!check.exec(QStringLiteral("PRAGMA integrity_check")) || !check.next()
        || check.value(0).toString() != QLatin1String("ok")) {
        return QVLVaultMerge::kFailed;
    }
    if (!check.exec(QStringLiteral("SELECT COUNT(*) FROM tb_password")) || !check.next()
        || check.value(0).toLongLong() != merged.records.size()) {
        return QVLVaultMerge::kFailed;
    }
    return QVLVaultMerge::kMerged;
}

} // namespace

QVLVaultMerge::Result QVLVaultMerge::mergeFiles(const QString& basePath, const QString& localPath,
                                                const QString& cloudPath, const QString& outPath,
                                                const QString& fileKey, QVLMergeReport* report,
                                                QVLVaultImage::Account* merged, const QString& cloudKey)
{
    QFile::remove(outPath);
    QVLVaultImage::Account account;
    QVLVaultImage cloud;
    if (!cloud.read(cloudPath, cloudKey.isEmpty() ? fileKey : cloudKey)) {
        return kCloudUnreadable;
    }
    if (!QVLSyncFiles::copyPrivate(localPath, outPath)) {
        return kFailed;
    }
    Result result = kFailed;
    QSqlDatabase db = QVLVaultImage::openFile(outPath, fileKey, kOutConnection);
    if (db.isValid()) {
        result = mergeInto(db, basePath, cloud, fileKey, report, &account);
        QVLVaultImage::closeFile(db);
    }
    if (merged) {
        *merged = account;
    }
    if (result != kMerged) {
        QFile::remove(outPath);
    }
    return result;
}
