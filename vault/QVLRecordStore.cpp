#include "vault/QVLRecordStore.h"

#include "support/KAZLng.h"
#include "vault/QVLClock.h"
#include "vault/QVLConnection.h"
#include "vault/QVLEventPump.h"
#include "vault/QVLInteraction.h"
#include "vault/QVLJson.h"
#include "vault/QVLListReader.h"
#include "vault/QVLListText.h"
#include "vault/QVLLog.h"
#include "vault/QVLPassword.h"
#include "vault/QVLRecordCodec.h"
#include "vault/QVLRecordHistory.h"
#include "vault/QVLTransaction.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVector>

namespace {

const char kSelectLastPassword[] = "SELECT * FROM tb_password WHERE id = (Select Max(id) From tb_password)";
const char kDeletePassword[] = "DELETE FROM tb_password WHERE ID = :id";
const char kEmptyTrash[] = "DELETE FROM tb_password WHERE Deleted = 1";
const char kSelectAllFields[] = "SELECT id, Fields FROM tb_password ORDER BY id";
const char kUpdateFields[] = "UPDATE tb_password SET Fields = :Fields  WHERE ID = :id";
const char kSelectStoredFields[] = "SELECT Fields, TimeStamp FROM tb_password WHERE id = :id";
const char kSelectOne[] = "SELECT * FROM tb_password WHERE id = :id";
const char kCountKeyedContent[] = "SELECT (SELECT COUNT(*) FROM tb_user WHERE Password IS NOT NULL AND Password <> '')"
                                  " + (SELECT COUNT(*) FROM tb_password)";

QByteArray logText(const QString& text)
{
    return text.toLocal8Bit();
}

QVLRecordCodec currentCodec()
{
    return QVLRecordCodec(QVLPassword::instance().key());
}

// The fields object an update of record id stores: the new one with the
// record's history carried on (QVLRecordHistory). A record whose stored fields
// cannot be read keeps what the update brings.
QJsonObject fieldsWithHistory(const QSqlDatabase& db, const QVLRecordCodec& codec, qint64 id,
                              const QJsonObject& incoming)
{
    QSqlQuery query(db);
    query.prepare(QLatin1String(kSelectStoredFields));
    query.bindValue(QStringLiteral(":id"), id);
    if (!query.exec() || !query.next()) {
        return QVLRecordHistory::normalised(incoming);
    }
    const QString stored = query.value(0).toString();
    const QString storedTimeStamp = query.value(1).toString();
    query.finish();
    QJsonObject before;
    if (!stored.isEmpty()) {
        QString json;
        const QJsonDocument doc
            = codec.decryptFields(stored, &json) ? QJsonDocument::fromJson(json.toUtf8()) : QJsonDocument();
        if (!doc.isObject()) {
            return QVLRecordHistory::normalised(incoming);
        }
        before = doc.object();
    }
    return QVLRecordHistory::updated(before, storedTimeStamp, incoming, QVLClock::currentMSecsSinceEpoch());
}

} // namespace

QVLRecordStore::QVLRecordStore(QVLConnection& connection)
    : m_connection(connection)
{
}

QVLRecordStore::~QVLRecordStore() = default;

QVLRecordStore::Rekeying::Rekeying(QVLRecordStore& store)
    : m_store(store)
    , m_wasRekeying(store.m_rekeying)
{
    m_store.m_rekeying = true;
}

QVLRecordStore::Rekeying::~Rekeying()
{
    m_store.m_rekeying = m_wasRekeying;
}

QString QVLRecordStore::getAllPasswordData()
{
    QString out(QStringLiteral("["));
    if (!m_connection.open()) {
        return out + QLatin1Char(']');
    }
    QSqlQuery query(m_connection.database());
    query.setForwardOnly(true);
    if (!query.exec(QLatin1String(QVLRecordCodec::kSelectAll))) {
        return out + QLatin1Char(']');
    }
    const QVLRecordCodec::Columns columns(query.record());
    const QVLRecordCodec codec = currentCodec();
    bool first = true;
    while (query.next()) {
        if (!first) {
            out.append(QLatin1String(",\r\n"));
        }
        first = false;
        codec.appendRecordText(out, query, columns);
    }
    out.append(QLatin1Char(']'));
    return out;
}

QString QVLRecordStore::getPasswordList()
{
    const QString empty = QStringLiteral("{\"Records\":[],\"Icons\":[],\"Order\":[]}");
    if (!m_connection.open()) {
        return empty;
    }
    QSqlQuery query(m_connection.database());
    query.setForwardOnly(true);
    // The text is at most about as long as the file is large (fields shrink
    // from Base64 to JSON, repeated icons go): room for that much is taken
    // once, so the text is never copied while it grows.
    qint64 fileBytes = 1;
    for (const char* pragma : { "PRAGMA page_count", "PRAGMA page_size" }) {
        fileBytes *= query.exec(QLatin1String(pragma)) && query.next() ? query.value(0).toLongLong() : 0;
    }
    if (!query.exec(QLatin1String(QVLRecordCodec::kSelectAll))) {
        return empty;
    }
    const QVLRecordCodec::Columns columns(query.record());
    QVLListText text(currentCodec(), fileBytes);
    while (query.next()) {
        text.add(query, columns);
    }
    return text.takeLast();
}

QString QVLRecordStore::getPasswordListPart(bool first)
{
    if (first) {
        const bool stale
            = m_listReader && (m_listReader->partsTaken() > 0 || m_listReaderMark != m_connection.changeMark());
        if (stale) {
            stopListReading();
        }
        if (!m_listReader) {
            startListReading();
        }
    }
    if (!m_listReader) {
        return first ? getPasswordList() : QString();
    }
    QString part = m_listReader->takePart();
    if (m_listReader->isOver()) {
        stopListReading();
    }
    if (part.isNull() && first) {
        return getPasswordList(); // the reader's connection did not open
    }
    return part;
}

void QVLRecordStore::startListReading()
{
    stopListReading();
    if (!m_connection.open()) {
        return;
    }
    m_listReaderMark = m_connection.changeMark();
    m_listReader = std::make_unique<QVLListReader>(m_connection.path(), QVLConnection::keyText(m_connection.fileKey()),
                                                   QVLPassword::instance().key());
}

void QVLRecordStore::stopListReading()
{
    m_listReader.reset();
}

QString QVLRecordStore::getPasswordData(const QString& id)
{
    if (!m_connection.open()) {
        return QString();
    }
    QSqlQuery query(m_connection.database());
    query.setForwardOnly(true);
    query.prepare(QLatin1String(kSelectOne));
    query.bindValue(QStringLiteral(":id"), id.toLongLong());
    if (!query.exec() || !query.next()) {
        return QString();
    }
    QString out;
    currentCodec().appendRecordText(out, query, QVLRecordCodec::Columns(query.record()));
    return out;
}

int QVLRecordStore::InsertDataToDatabase(QSqlQuery& query, const QString& dataJson)
{
    if (m_rekeying) {
        return -1;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(dataJson.toUtf8(), &error);
    const bool parsed = error.error == QJsonParseError::NoError && doc.isArray();
    QVL_LOG_DEBUG("QVLData::InsertDataToDatabase",
                  parsed ? "InsertDataToDatabase:Parser=OK" : "InsertDataToDatabase:Parser=Fail");
    if (!parsed) {
        return -1;
    }
    const QJsonArray records = doc.array();
    if (records.isEmpty() || !query.prepare(QLatin1String(QVLRecordCodec::kInsert))) {
        return -1;
    }
    const QVLRecordCodec codec = currentCodec();
    int result = -1;
    for (int i = 0; i < records.size(); ++i) {
        const bool last = i == records.size() - 1;
        if (!records.at(i).isObject()) {
            continue; // not a record
        }
        const QVLRecordCodec::Row row = codec.toRow(records.at(i).toObject());
        if (!row.valid) {
            QVL_LOG_DEBUG("QVLData::InsertDataToDatabase", "InsertDataToDatabase: fields nested too deep, not stored");
            continue;
        }
        codec.bindInsert(query, row);
        if (query.exec()) {
            QVL_LOG_DEBUG("QVLData::InsertDataToDatabase", "InsertDataToDatabase:query->exec() == true");
            if (last && query.exec(QLatin1String(kSelectLastPassword)) && query.next()) {
                QVL_LOG_DEBUG("QVLData::InsertDataToDatabase", "InsertDataToDatabase:LastSampleData");
                result = query.value(query.record().indexOf(QStringLiteral("id"))).toInt();
            }
        } else {
            QVL_LOG_DEBUG("QVLData::InsertDataToDatabase", logText(query.lastError().text()).constData());
        }
        QVLEventPump::tick();
    }
    query.finish();
    return result;
}

int QVLRecordStore::addPasswordData(const QString& dataJson)
{
    if (!m_connection.open() || recordWritesLocked()) {
        return -1;
    }
    // One transaction for the whole list (joined when the caller runs one).
    QVLTransaction transaction(m_connection.database());
    int result = -1;
    {
        QSqlQuery query(m_connection.database());
        result = InsertDataToDatabase(query, dataJson);
    }
    m_connection.updateLastModifyTime();
    if (transaction.isActive() && !transaction.commit()) {
        return -1;
    }
    return result;
}

bool QVLRecordStore::updatePasswordData(const QString& dataJson)
{
    QVLInteraction::Busy busy;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(dataJson.toUtf8(), &error);
    QVLEventPump::processNow();
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qDebug() << "updatePasswordData:"
                 << (error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not an object"));
        return false;
    }
    if (m_rekeying || !m_connection.open() || recordWritesLocked()) {
        return false;
    }
    const QVLRecordCodec codec = currentCodec();
    QJsonObject record = doc.object();
    const QJsonValue fields = record.value(QStringLiteral("Fields"));
    if (fields.isObject()) {
        record.insert(QStringLiteral("Fields"),
                      fieldsWithHistory(m_connection.database(), codec,
                                        QVLJson::toText(record.value(QStringLiteral("ID"))).toLongLong(),
                                        fields.toObject()));
    }
    const QVLRecordCodec::Row row = codec.toRow(record);
    if (!row.valid) {
        return false;
    }
    QSqlQuery query(m_connection.database());
    query.prepare(QLatin1String(row.hasFields ? QVLRecordCodec::kUpdate : QVLRecordCodec::kUpdateKeepFields));
    codec.bindUpdate(query, row);
    const bool ok = query.exec();
    if (!ok) {
        qDebug() << "updatePasswordData:" << query.lastError().text();
    }
    query.clear();
    m_connection.updateLastModifyTime();
    return ok;
}

bool QVLRecordStore::deletePasswordData(const QString& id)
{
    if (!m_connection.open()) {
        return false;
    }
    QSqlQuery query(m_connection.database());
    query.prepare(QLatin1String(kDeletePassword));
    query.bindValue(QStringLiteral(":id"), id.isNull() ? QString(QLatin1String("")) : id);
    const bool ok = query.exec();
    m_connection.updateLastModifyTime();
    return ok;
}

bool QVLRecordStore::emptyTrash()
{
    if (!m_connection.open()) {
        return false;
    }
    QSqlQuery query(m_connection.database());
    const bool ok = query.exec(QLatin1String(kEmptyTrash));
    m_connection.updateLastModifyTime();
    return ok;
}

QString QVLRecordStore::samplesFilePath()
{
    const QString lngFile = KAZLng::instance().getLngFilePath();
    return lngFile.left(lngFile.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral("samples.data");
}

bool QVLRecordStore::initPasswordTable()
{
    if (!m_connection.CreatePasswordTable()) {
        QVL_LOG_DEBUG("QVLData::initPasswordTable", "Init Password Table fail.");
        return false;
    }
    QVLEventPump::processNow();
    if (!m_connection.open()) {
        return false;
    }
    QVLTransaction transaction(m_connection.database());
    const QString samples = samplesFilePath();
    QVL_LOG_DEBUG("QVLData::initPasswordTable",
                  logText(QStringLiteral("Init Password Table by samples :") + samples).constData());

    bool ok = false;
    QFile file(samples);
    if (transaction.isActive() && file.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromUtf8(file.readAll());
        QSqlQuery query(m_connection.database());
        ok = InsertDataToDatabase(query, text) != -1;
        query.finish();
        if (ok) {
            ok = m_connection.updateLastModifyTime();
        }
    }
    if (ok && transaction.commit()) {
        QVL_LOG_DEBUG("QVLData::initPasswordTable", "Init Password Table commit.");
        return true;
    }
    transaction.rollback();
    QVL_LOG_DEBUG("QVLData::initPasswordTable", "Init Password Table rollback.");
    return false;
}

bool QVLRecordStore::recordWritesLocked()
{
    if (!QVLPassword::instance().key().isEmpty() || !m_connection.open()) {
        return false;
    }
    // Without a key the fields would be stored in clear: only a vault with
    // neither an account nor records may take them (nothing to encrypt with).
    QSqlQuery query(m_connection.database());
    if (query.exec(QLatin1String(kCountKeyedContent)) && query.next()) {
        return query.value(0).toLongLong() > 0;
    }
    return false;
}

bool QVLRecordStore::reencrypt(const QString& oldKey, const QString& newKey)
{
    struct Stored
    {
        qint64 id;
        QString fields;
    };
    QVector<Stored> rows;
    {
        QSqlQuery select(m_connection.database());
        select.setForwardOnly(true);
        if (!select.exec(QLatin1String(kSelectAllFields))) {
            return false;
        }
        while (select.next()) {
            rows.append({ select.value(0).toLongLong(), select.value(1).toString() });
        }
        if (select.lastError().isValid()) {
            return false;
        }
    }
    // One codec per key serves every record.
    const QVLRecordCodec oldCodec(oldKey);
    const QVLRecordCodec newCodec(newKey);
    QSqlQuery update(m_connection.database());
    if (!update.prepare(QLatin1String(kUpdateFields))) {
        return false;
    }
    for (const Stored& row : rows) {
        if (row.fields.isEmpty()) {
            continue; // nothing stored, nothing to re-encrypt
        }
        QString json;
        if (!oldCodec.decryptFields(row.fields, &json)) {
            continue; // not a cipher text of ours: kept as it is
        }
        update.bindValue(QStringLiteral(":Fields"), newCodec.encryptFields(json));
        update.bindValue(QStringLiteral(":id"), row.id);
        if (!update.exec()) {
            return false;
        }
        QVLEventPump::tick();
    }
    return true;
}
