#include "vault/QVLRecordCodec.h"

#include "support/SystemUtils.h"
#include "vault/QVLClock.h"
#include "vault/QVLJson.h"
#include "vault/QVLRecordHistory.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QSqlRecord>

const char QVLRecordCodec::kInsert[]
    = "INSERT INTO tb_password (Title, TimeStamp, Icon, IconBGColor, ExternSeting, Labels, Fields)  VALUES (:Title, "
      ":TimeStamp, :Icon, :IconBGColor, :ExternSeting, :Labels, :Fields)";
const char QVLRecordCodec::kUpdate[]
    = "UPDATE tb_password  SET Title = :Title, Deleted = :Deleted, Star = :Star,  TimeStamp = :TimeStamp, Icon = "
      ":Icon, "
      " IconBGColor = :IconBGColor, ExternSeting = :ExternSeting,  Labels = :Labels, Fields = :Fields  WHERE ID = :Id";
const char QVLRecordCodec::kUpdateKeepFields[]
    = "UPDATE tb_password  SET Title = :Title, Deleted = :Deleted, Star = :Star,  TimeStamp = :TimeStamp, Icon = "
      ":Icon, "
      " IconBGColor = :IconBGColor, ExternSeting = :ExternSeting,  Labels = :Labels  WHERE ID = :Id";
const char QVLRecordCodec::kSelectAll[] = "SELECT * FROM tb_password ORDER BY id";
const char QVLRecordCodec::kSelectAllButIcon[]
    = "SELECT id, Title, Deleted, Star, TimeStamp, IconBGColor, ExternSeting, Labels, Fields FROM tb_password ORDER "
      "BY id";
const char QVLRecordCodec::kSelectTitles[] = "SELECT id, Title FROM tb_password";
const char QVLRecordCodec::kSelectOne[] = "SELECT * FROM tb_password WHERE id = :id";

namespace {

// Text columns never receive NULL from the vault: an empty text stays an empty text.
QString textValue(const QString& text)
{
    return text.isNull() ? QString(QLatin1String("")) : text;
}

int flagValue(const QJsonValue& value)
{
    if (value.isBool()) {
        return value.toBool() ? 1 : 0;
    }
    return QVLJson::toText(value).toInt();
}

} // namespace

QVLRecordCodec::Columns::Columns(const QSqlRecord& record)
    : id(record.indexOf(QStringLiteral("id")))
    , title(record.indexOf(QStringLiteral("Title")))
    , deleted(record.indexOf(QStringLiteral("Deleted")))
    , star(record.indexOf(QStringLiteral("Star")))
    , labels(record.indexOf(QStringLiteral("Labels")))
    , iconBGColor(record.indexOf(QStringLiteral("IconBGColor")))
    , icon(record.indexOf(QStringLiteral("Icon")))
    , timeStamp(record.indexOf(QStringLiteral("TimeStamp")))
    , externSeting(record.indexOf(QStringLiteral("ExternSeting")))
    , fields(record.indexOf(QStringLiteral("Fields")))
{
}

QVLRecordCodec::QVLRecordCodec(const QString& key)
    : m_key(key)
    , m_cipher(key.toLocal8Bit())
{
}

QVLRecordCodec::Row QVLRecordCodec::toRow(const QJsonObject& record) const
{
    const auto text = [&record](const char* key) { return QVLJson::toText(record.value(QLatin1String(key))); };
    Row row;
    row.id = text("ID").toLongLong();
    row.title = textValue(SystemUtils::ToBase64Utf8(text("Title")));
    row.deleted = flagValue(record.value(QStringLiteral("Deleted")));
    row.star = flagValue(record.value(QStringLiteral("Star")));
    const QString timeStamp = text("TimeStamp");
    row.timeStamp = timeStamp.isEmpty() ? QVariant(QVLClock::currentMSecsSinceEpoch()) : QVariant(timeStamp);
    row.icon = textValue(text("Icon"));
    row.iconBGColor = textValue(text("IconBGColor"));
    row.externSeting = textValue(SystemUtils::ToBase64Utf8(text("ExternSeting")));
    row.labels = textValue(text("Labels"));
    const QJsonValue fields = record.value(QStringLiteral("Fields"));
    row.hasFields = fields.isObject();
    row.fields = QString(QLatin1String(""));
    const QJsonObject body = QVLRecordHistory::normalised(fields.toObject());
    if (row.hasFields && !body.isEmpty()) {
        const QString json = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
        if (QVLJson::nestingDepth(json) > QVLJson::kMaxWriteDepth) {
            row.valid = false;
            return row;
        }
        row.fields = encryptFields(json);
    }
    return row;
}

void QVLRecordCodec::bindInsert(QSqlQuery& query, const Row& row) const
{
    query.bindValue(QStringLiteral(":Title"), row.title);
    query.bindValue(QStringLiteral(":TimeStamp"), row.timeStamp);
    query.bindValue(QStringLiteral(":Icon"), row.icon);
    query.bindValue(QStringLiteral(":IconBGColor"), row.iconBGColor);
    query.bindValue(QStringLiteral(":ExternSeting"), row.externSeting);
    query.bindValue(QStringLiteral(":Labels"), row.labels);
    query.bindValue(QStringLiteral(":Fields"), row.fields);
}

void QVLRecordCodec::bindUpdate(QSqlQuery& query, const Row& row) const
{
    query.bindValue(QStringLiteral(":Title"), row.title);
    query.bindValue(QStringLiteral(":Deleted"), row.deleted);
    query.bindValue(QStringLiteral(":Star"), row.star);
    query.bindValue(QStringLiteral(":TimeStamp"), row.timeStamp);
    query.bindValue(QStringLiteral(":Icon"), row.icon);
    query.bindValue(QStringLiteral(":IconBGColor"), row.iconBGColor);
    query.bindValue(QStringLiteral(":ExternSeting"), row.externSeting);
    query.bindValue(QStringLiteral(":Labels"), row.labels);
    if (row.hasFields) {
        query.bindValue(QStringLiteral(":Fields"), row.fields);
    }
    query.bindValue(QStringLiteral(":Id"), row.id);
}

void QVLRecordCodec::appendRecordText(QString& out, const QSqlQuery& query, const Columns& columns) const
{
    appendText(out, query, columns, -1);
}

QString QVLRecordCodec::appendRecordTextIconAt(QString& out, const QSqlQuery& query, const Columns& columns,
                                               int iconIndex) const
{
    return appendText(out, query, columns, qMax(iconIndex, 0));
}

QString QVLRecordCodec::appendText(QString& out, const QSqlQuery& query, const Columns& columns, int iconIndex) const
{
    const auto appendPair = [&out](const char* name, const QString& value) {
        out.append(QLatin1String(name));
        QVLJson::appendEscaped(out, value);
    };
    const QString title = SystemUtils::FromBase64Utf8(query.value(columns.title));
    appendPair("{\"ID\":\"", query.value(columns.id).toString());
    appendPair("\",\"Title\":\"", title);
    appendPair("\",\"Deleted\":\"", query.value(columns.deleted).toString());
    appendPair("\",\"Star\":\"", query.value(columns.star).toString());
    appendPair("\",\"Labels\":\"", query.value(columns.labels).toString());
    appendPair("\",\"IconBGColor\":\"", query.value(columns.iconBGColor).toString());
    if (iconIndex < 0) {
        appendPair("\",\"Icon\":\"", query.value(columns.icon).toString());
        out.append(QLatin1String("\",\"TimeStamp\":\""));
    } else {
        out.append(QLatin1String("\",\"Icon\":"));
        out.append(QString::number(iconIndex));
        out.append(QLatin1String(",\"TimeStamp\":\""));
    }
    QVLJson::appendEscaped(out, query.value(columns.timeStamp).toString());
    appendPair("\",\"ExternSeting\":\"", SystemUtils::FromBase64Utf8(query.value(columns.externSeting)));
    out.append(QLatin1String("\",\"Fields\":"));

    const QString stored = query.value(columns.fields).toString();
    QString plain;
    if (stored.isEmpty()) {
        out.append(QLatin1String("{}"));
    } else if (decrypt(stored, &plain) && QVLJson::isObjectText(plain)) {
        out.append(plain);
    } else {
        out.append(QLatin1Char('"'));
        QVLJson::appendEscaped(out, stored);
        out.append(QLatin1Char('"'));
    }
    out.append(QLatin1Char('}'));
    return title;
}

QVLRecordCodec::Record QVLRecordCodec::readRecord(const QSqlQuery& query, const Columns& columns) const
{
    const auto text = [&query](int column) { return column < 0 ? QString() : query.value(column).toString(); };
    const auto base64Text
        = [&query](int column) { return column < 0 ? QString() : SystemUtils::FromBase64Utf8(query.value(column)); };
    Record r;
    r.id = text(columns.id);
    r.title = base64Text(columns.title);
    r.deleted = text(columns.deleted);
    r.star = text(columns.star);
    r.labels = text(columns.labels);
    r.iconBGColor = text(columns.iconBGColor);
    r.icon = text(columns.icon);
    r.timeStamp = text(columns.timeStamp);
    r.externSeting = base64Text(columns.externSeting);
    const QString stored = text(columns.fields);
    r.fields = QJsonObject();
    if (!stored.isEmpty()) {
        QString plain;
        const QJsonDocument doc = decrypt(stored, &plain) ? QJsonDocument::fromJson(plain.toUtf8()) : QJsonDocument();
        r.fields = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(stored);
    }
    return r;
}

QString QVLRecordCodec::encryptFields(const QString& json) const
{
    return m_key.isEmpty() ? json : m_cipher.encryptString(json);
}

bool QVLRecordCodec::decryptFields(const QString& stored, QString* json) const
{
    return decrypt(stored, json);
}

bool QVLRecordCodec::decrypt(const QString& stored, QString* json) const
{
    if (m_key.isEmpty()) {
        *json = stored;
        return true;
    }
    // A stored column is Base64, all ASCII: its 8-bit form needs no codec.
    bool ascii = true;
    for (const QChar c : stored) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    const QByteArray bytes
        = m_cipher.decryptBytes(QByteArray::fromBase64(ascii ? stored.toLatin1() : stored.toLocal8Bit()));
    if (bytes.isEmpty()) {
        return false;
    }
    const int zero = bytes.indexOf('\0');
    *json = QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
    return true;
}
