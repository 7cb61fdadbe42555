#include "vault/QVLNameLists.h"

#include "support/KAZLng.h"
#include "support/SystemUtils.h"
#include "vault/QVLConnection.h"
#include "vault/QVLEventPump.h"
#include "vault/QVLJson.h"
#include "vault/QVLLog.h"
#include "vault/QVLTransaction.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace {

const char kInsertLabel[] = "INSERT INTO tb_labels (Name) VALUES (:Name)";
const char kFindLabel[] = "SELECT ID, COUNT(*) AS count FROM tb_labels WHERE name = :name";
const char kInsertNewLabel[] = "INSERT INTO tb_labels ( Name ) VALUES(:name)";
const char kSelectLastLabel[] = "SELECT * FROM tb_labels WHERE id = (Select Max(id) From tb_labels)";
const char kRenameLabel[] = "UPDATE tb_labels SET Name = :name  WHERE ID = :id";
const char kDeleteLabel[] = "DELETE FROM tb_labels WHERE ID = :id";
const char kSelectLabels[] = "SELECT id, Name FROM tb_labels ORDER BY id";
const char kInsertField[] = "INSERT INTO tb_fields ( Name ) VALUES(?)";
const char kSelectFields[] = "SELECT id, Name FROM tb_fields ORDER BY id";

// Ids travel as given text; a null text binds as an empty one.
QString idValue(const QString& id)
{
    return id.isNull() ? QString(QLatin1String("")) : id;
}

} // namespace

QVLNameLists::QVLNameLists(QVLConnection& connection)
    : m_connection(connection)
{
}

QString QVLNameLists::listOfNames(const char* selectSql)
{
    QString out(QStringLiteral("["));
    if (m_connection.open()) {
        QSqlQuery query(m_connection.database());
        query.setForwardOnly(true);
        if (query.exec(QLatin1String(selectSql))) {
            bool first = true;
            while (query.next()) {
                if (!first) {
                    out.append(QLatin1String(",\r\n"));
                }
                first = false;
                out.append(QLatin1String("{\""));
                QVLJson::appendEscaped(out, query.value(0).toString());
                out.append(QLatin1String("\":\""));
                QVLJson::appendEscaped(out, SystemUtils::FromBase64Utf8(query.value(1)));
                out.append(QLatin1String("\"}"));
            }
        }
    }
    out.append(QLatin1Char(']'));
    return out;
}

QString QVLNameLists::getAllLabelsData()
{
    return listOfNames(kSelectLabels);
}

QString QVLNameLists::getAllFields()
{
    return listOfNames(kSelectFields);
}

int QVLNameLists::addNewLabel(const QString& name)
{
    if (!m_connection.open()) {
        return -1;
    }
    const QString encoded = SystemUtils::ToBase64Utf8(name);
    QSqlQuery query(m_connection.database());
    query.prepare(QLatin1String(kFindLabel));
    query.bindValue(QStringLiteral(":name"), encoded);
    if (query.exec() && query.next() && query.value(query.record().indexOf(QStringLiteral("count"))).toInt() == 1) {
        return query.value(0).toInt();
    }
    query.prepare(QLatin1String(kInsertNewLabel));
    query.bindValue(QStringLiteral(":name"), encoded);
    if (!query.exec()) {
        return -1;
    }
    if (query.exec(QLatin1String(kSelectLastLabel)) && query.next()) {
        const int id = query.value(query.record().indexOf(QStringLiteral("id"))).toInt();
        query.finish();
        m_connection.updateLastModifyTime();
        return id;
    }
    return -1;
}

bool QVLNameLists::renameLabel(const QString& id, const QString& newName)
{
    if (!m_connection.open()) {
        return false;
    }
    QSqlQuery query(m_connection.database());
    query.prepare(QLatin1String(kRenameLabel));
    query.bindValue(QStringLiteral(":id"), idValue(id));
    query.bindValue(QStringLiteral(":name"), SystemUtils::ToBase64Utf8(newName));
    const bool ok = query.exec();
    query.clear();
    m_connection.updateLastModifyTime();
    return ok;
}

bool QVLNameLists::deleteLabel(const QString& id)
{
    if (!m_connection.open()) {
        return false;
    }
    QSqlQuery query(m_connection.database());
    query.prepare(QLatin1String(kDeleteLabel));
    query.bindValue(QStringLiteral(":id"), idValue(id));
    const bool ok = query.exec();
    m_connection.updateLastModifyTime();
    return ok;
}

bool QVLNameLists::addFieldData(const QString& name)
{
    if (!m_connection.open()) {
        return false;
    }
    QSqlQuery query(m_connection.database());
    query.prepare(QLatin1String(kInsertField));
    query.addBindValue(SystemUtils::ToBase64Utf8(name));
    const bool ok = query.exec() && query.numRowsAffected() == 1;
    m_connection.updateLastModifyTime();
    return ok;
}

bool QVLNameLists::initLabelsTable()
{
    QVL_LOG_DEBUG("QVLData::initLabelsTable", "Init Labels Table.");
    if (!m_connection.CreateLabelsTable()) {
        return false;
    }
    const QStringList names = KAZLng::instance()
                                  .translate(QStringLiteral("SampleLabelType"), QString())
                                  .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QVLTransaction transaction(m_connection.database());
    bool ok = transaction.isActive();
    QSqlQuery query(m_connection.database());
    ok = ok && query.prepare(QLatin1String(kInsertLabel));
    for (const QString& name : names) {
        if (!ok) {
            break;
        }
        query.bindValue(QStringLiteral(":Name"), SystemUtils::ToBase64Utf8(name));
        ok = query.exec();
        QVLEventPump::processNow();
    }
    query.finish();
    if (ok && transaction.commit()) {
        QVL_LOG_DEBUG("QVLData::initLabelsTable", "Init Labels Table commit.");
        return true;
    }
    transaction.rollback();
    QVL_LOG_DEBUG("QVLData::initLabelsTable", "Init Labels Table rollback.");
    return false;
}

bool QVLNameLists::initFieldsTable()
{
    QVL_LOG_DEBUG("QVLData::initFieldsTable", "Init Fields Table.");
    QVLEventPump::processNow();
    return m_connection.CreateFieldsTable();
}
