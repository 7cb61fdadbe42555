#include "util/TestVault.h"

#include "support/AppSettings.h"
#include "support/SystemUtils.h"
#include "util/TestHome.h"
#include "vault/QVLData.h"
#include "vault/QVLPassword.h"

#include <QJsonDocument>
#include <QUuid>

namespace TestVault {

QString uniqueEmail()
{
    return QStringLiteral("user.%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128));
}

QJsonObject field(const QString& title, const QString& value, const QString& type)
{
    return QJsonObject { { "Title", title }, { "Type", type }, { "value", value }, { "expiredatas", "0" } };
}

QJsonObject record(const QString& title, const QJsonArray& fields)
{
    return QJsonObject { { "Title", title }, { "Fields", QJsonObject { { "Fields", fields } } } };
}

QString recordsText(const QJsonArray& records)
{
    return QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact));
}

void freshHome()
{
    QVLData::instance().closeDatabase();
    QVLPassword::instance().clearKey();
    TestHome::instance().reset();
    AppSettings::open()->clear();
    SystemUtils::EnsurePath(SystemUtils::GetDocumentsDataPath());
}

bool create(QVLData& vault, const QJsonArray& records, const QString& email, const QString& password)
{
    if (!vault.createNewQVLData(email, QString(), password)) {
        return false;
    }
    return records.isEmpty() || vault.addPasswordData(recordsText(records)) > 0;
}

QJsonArray records(QVLData& vault)
{
    return QJsonDocument::fromJson(vault.getAllPasswordData().toUtf8()).array();
}

QJsonObject findRecord(const QString& title, QVLData& vault)
{
    const QJsonArray all = records(vault);
    for (const QJsonValue& v : all) {
        if (v.toObject().value(QStringLiteral("Title")).toString() == title) {
            return v.toObject();
        }
    }
    return QJsonObject();
}

QString fieldValue(const QJsonObject& record, const QString& fieldTitle)
{
    const QJsonArray fields
        = record.value(QStringLiteral("Fields")).toObject().value(QStringLiteral("Fields")).toArray();
    for (const QJsonValue& v : fields) {
        if (v.toObject().value(QStringLiteral("Title")).toString() == fieldTitle) {
            return v.toObject().value(QStringLiteral("value")).toString();
        }
    }
    return QString();
}

} // namespace TestVault
