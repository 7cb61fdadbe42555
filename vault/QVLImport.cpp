#include "vault/QVLImport.h"

#include "support/KAZLng.h"
#include "vault/QVLData.h"
#include "vault/QVLForeignFormat.h"
#include "vault/QVLImport_CSV.h"
#include "vault/QVLImport_JSON.h"
#include "vault/QVLImport_QVLE.h"
#include "vault/QVLImportedRecord.h"
#include "vault/QVLInteraction.h"
#include "vault/QVLJson.h"
#include "vault/QVLTextFile.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlQuery>

const QString QVLImport::kNoError;
const QString QVLImport::kErrorMissing = QStringLiteral("missing");
const QString QVLImport::kErrorNotRegular = QStringLiteral("notRegular");
const QString QVLImport::kErrorUnreadable = QStringLiteral("unreadable");
const QString QVLImport::kErrorTooLarge = QStringLiteral("tooLarge");
const QString QVLImport::kErrorEncoding = QStringLiteral("encoding");
const QString QVLImport::kErrorTooDeep = QStringLiteral("tooDeep");

namespace {

qint64 recordCount(QVLData* vault)
{
    QSqlQuery query(vault->database());
    if (query.exec(QStringLiteral("SELECT COUNT(*) FROM tb_password")) && query.next()) {
        return query.value(0).toLongLong();
    }
    return -1;
}

const QString kCsv = QStringLiteral("CSV");
const QString kQvle = QStringLiteral("QVLE");
const QString kJson = QStringLiteral("JSON");
const QChar kKeySeparator(0x1f);

struct Values
{
    QString user;
    QString password;
    QString url;
};

// The user name, password and first web address of a record object.
Values valuesOf(const QJsonObject& record)
{
    const QJsonArray fields
        = record.value(QStringLiteral("Fields")).toObject().value(QStringLiteral("Fields")).toArray();
    const QVLImportedRecord::Roles roles = QVLImportedRecord::rolesOf(fields);
    const auto value = [&fields](int i) {
        return i < 0 ? QString() : QVLJson::toText(fields.at(i).toObject().value(QStringLiteral("value")));
    };
    return { value(roles.user), value(roles.password), value(roles.url) };
}

} // namespace

QVLImport::QVLImport(const QString& path, QVLData* vault)
    : m_path(path)
    , m_vault(vault ? vault : &QVLData::instance())
{
}

QVLImport::~QVLImport() = default;

QVLImport::Outcome QVLImport::run(QVLData& vault, const QString& path, const QString& type, bool keepDuplicates,
                                  QString* error)
{
    QVLInteraction::Busy busy;
    Outcome outcome;
    if (error) {
        error->clear();
    }
    if (type != kQvle && type != kCsv && type != kJson) {
        return outcome;
    }
    if (vault.recordWritesLocked()) {
        return outcome;
    }
    const auto finish = [&outcome, error](QVLImport& importer, bool ok) {
        outcome.ok = ok;
        if (error && !ok) {
            *error = importer.error();
        }
        outcome.added = ok ? importer.added() : 0;
        outcome.skipped = ok ? importer.skipped() : 0;
        outcome.format = importer.format();
        return outcome;
    };
    if (type == kQvle) {
        QVLImport_QVLE importer(path, &vault);
        importer.setKeepDuplicates(keepDuplicates);
        return finish(importer, importer.Import());
    }
    if (type == kJson) {
        QVLImport_JSON importer(path, &vault);
        importer.setKeepDuplicates(keepDuplicates);
        return finish(importer, importer.Import());
    }
    QVLImport_CSV importer(path, &vault);
    importer.setKeepDuplicates(keepDuplicates);
    return finish(importer, importer.Import());
}

bool QVLImport::importFile(QVLData& vault, const QString& path, const QString& type, QString* error)
{
    return run(vault, path, type, false, error).ok;
}

QString QVLImport::preview(const QString& path, const QString& type, int max)
{
    QVector<Pending> records;
    QString format;
    bool ok = false;
    QString text;
    if (QVLImport(path).readFile(&text)) {
        if (type == kCsv) {
            ok = QVLImport_CSV::pendingRecords(
                text, KAZLng::instance().translate(QStringLiteral("#NoteTitle"), QString()), &records, &format);
        } else if (type == kJson) {
            ok = QVLImport_JSON::pendingRecords(text, &records, &format);
        } else if (type == kQvle) {
            ok = QVLImport_QVLE::pendingRecords(text, &records, &format);
        }
    }
    QJsonArray list;
    for (int i = 0; ok && i < records.size() && i < max; ++i) {
        const QJsonObject& record = records.at(i).record;
        const Values values = valuesOf(record);
        list.append(QJsonObject { { QStringLiteral("title"), QVLJson::toText(record.value(QStringLiteral("Title"))) },
                                  { QStringLiteral("user"), values.user },
                                  { QStringLiteral("url"), values.url },
                                  { QStringLiteral("labels"), QJsonArray::fromStringList(records.at(i).labels) },
                                  { QStringLiteral("star"), records.at(i).star } });
    }
    const QJsonObject result { { QStringLiteral("ok"), ok },
                               { QStringLiteral("format"), format },
                               { QStringLiteral("count"), ok ? records.size() : 0 },
                               { QStringLiteral("records"), list } };
    return QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact));
}

QStringList QVLImport::formatNames()
{
    return QVLForeignFormat::names();
}

QStringList QVLImport::duplicateKeys(const QJsonObject& record)
{
    const QString title = QVLJson::toText(record.value(QStringLiteral("Title"))).trimmed();
    const Values v = valuesOf(record);
    QString content = QStringLiteral("c") + kKeySeparator + title;
    const QJsonObject body = record.value(QStringLiteral("Fields")).toObject();
    for (const QJsonValue& entry : body.value(QStringLiteral("Fields")).toArray()) {
        const QJsonObject field = entry.toObject();
        content += kKeySeparator + QVLJson::toText(field.value(QStringLiteral("Title"))) + kKeySeparator
            + QVLJson::toText(field.value(QStringLiteral("value")));
    }
    for (const QJsonValue& note : body.value(QStringLiteral("Note")).toArray()) {
        content += kKeySeparator + QVLJson::toText(note.toObject().value(QStringLiteral("Text")));
    }
    // A record with no user name, password or web address (a note) is known
    // by its content alone: two notes of one title are not the same record.
    if (v.user.trimmed().isEmpty() && v.password.isEmpty() && v.url.trimmed().isEmpty()) {
        return { content };
    }
    return { QStringLiteral("v") + kKeySeparator + title + kKeySeparator + v.user.trimmed() + kKeySeparator + v.password
                 + kKeySeparator + v.url.trimmed(),
             content };
}

bool QVLImport::seenBefore(QSet<QString>& known, const QJsonObject& record)
{
    const QStringList keys = duplicateKeys(record);
    for (const QString& key : keys) {
        if (known.contains(key)) {
            return true;
        }
    }
    for (const QString& key : keys) {
        known.insert(key);
    }
    return false;
}

QSet<QString> QVLImport::knownKeys()
{
    QSet<QString> keys;
    for (const QJsonValue& entry : QJsonDocument::fromJson(m_vault->getAllPasswordData().toUtf8()).array()) {
        const QJsonObject record = entry.toObject();
        if (QVLJson::toText(record.value(QStringLiteral("Deleted"))) != QLatin1String("1")) {
            for (const QString& key : duplicateKeys(record)) {
                keys.insert(key);
            }
        }
    }
    return keys;
}

bool QVLImport::writeRecords(const QVector<Pending>& records)
{
    if (!beginRecords()) {
        return false;
    }
    for (const Pending& pending : records) {
        if (!addPending(pending)) {
            return false;
        }
    }
    return finishRecords();
}

bool QVLImport::addPending(const Pending& pending)
{
    if (!m_keepDuplicates && seenBefore(m_known, pending.record)) {
        ++m_skipped;
        return true;
    }
    QStringList ids;
    for (const QString& name : pending.labels) {
        auto it = m_labelIds.find(name);
        if (it == m_labelIds.end()) {
            const int id = m_vault->addNewLabel(name);
            if (id == -1) {
                return false;
            }
            it = m_labelIds.insert(name, QString::number(id));
        }
        if (!ids.contains(*it)) {
            ids << *it;
        }
    }
    if (pending.star) {
        m_starred << m_added + m_inBatch;
    }
    if (pending.labels.isEmpty()) {
        return addRecord(QString::fromUtf8(QJsonDocument(pending.record).toJson(QJsonDocument::Compact)));
    }
    QJsonObject record = pending.record;
    record.insert(QStringLiteral("Labels"), ids.join(QLatin1Char(',')));
    return addRecord(QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
}

bool QVLImport::setStars()
{
    if (m_starred.isEmpty()) {
        return true;
    }
    // The add keeps new records unstarred; inside this transaction the new
    // ids are the last m_added ones, in the order they were added.
    QSqlQuery query(m_vault->database());
    if (!query.exec(QStringLiteral("SELECT MAX(id) FROM tb_password")) || !query.next()) {
        return false;
    }
    const qint64 first = query.value(0).toLongLong() - m_added + 1;
    query.finish();
    // A few statements of many ids each (numbers this code made, no outside text).
    for (int from = 0; from < m_starred.size(); from += 500) {
        QStringList ids;
        for (int i = from; i < m_starred.size() && i < from + 500; ++i) {
            ids << QString::number(first + m_starred.at(i));
        }
        if (!query.exec(
                QStringLiteral("UPDATE tb_password SET Star = 1 WHERE id IN (%1)").arg(ids.join(QLatin1Char(','))))) {
            return false;
        }
    }
    return true;
}

bool QVLImport::readFile(QString* text)
{
    switch (QVLTextFile::read(m_path, text)) {
    case QVLTextFile::Error::None:
        return true;
    case QVLTextFile::Error::Missing:
        setError(kErrorMissing);
        break;
    case QVLTextFile::Error::NotRegular:
        setError(kErrorNotRegular);
        break;
    case QVLTextFile::Error::Unreadable:
        setError(kErrorUnreadable);
        break;
    case QVLTextFile::Error::TooLarge:
        setError(kErrorTooLarge);
        break;
    case QVLTextFile::Error::Encoding:
        setError(kErrorEncoding);
        break;
    }
    return false;
}

bool QVLImport::insertRecords(const QString& recordsJson, int count)
{
    if (count <= 0 || !m_vault->openDatabase()) {
        return false;
    }
    const qint64 before = recordCount(m_vault);
    if (before < 0 || m_vault->addPasswordData(recordsJson) == -1) {
        return false;
    }
    return recordCount(m_vault) == before + count;
}

bool QVLImport::beginRecords()
{
    m_batch.clear();
    m_inBatch = 0;
    m_added = 0;
    m_skipped = 0;
    m_labelIds.clear();
    m_starred.clear();
    m_known.clear();
    if (!m_keepDuplicates) {
        m_known = knownKeys();
    }
    m_countBefore = m_vault->openDatabase() ? recordCount(m_vault) : -1;
    return m_countBefore >= 0;
}

bool QVLImport::addRecord(const QString& recordJson)
{
    m_batch.append(m_inBatch == 0 ? QLatin1Char('[') : QLatin1Char(','));
    m_batch.append(recordJson);
    ++m_inBatch;
    return m_inBatch < kBatchRecords || flushBatch();
}

bool QVLImport::flushBatch()
{
    if (m_inBatch == 0) {
        return true;
    }
    m_batch.append(QLatin1Char(']'));
    const bool ok = m_vault->addPasswordData(m_batch) != -1;
    m_added += m_inBatch;
    m_batch.clear();
    m_inBatch = 0;
    return ok;
}

bool QVLImport::finishRecords()
{
    if (!flushBatch()) {
        return false;
    }
    if (m_added == 0) {
        // Nothing to add is a success only when every record was held already.
        return m_skipped > 0;
    }
    return recordCount(m_vault) == m_countBefore + m_added && setStars();
}
