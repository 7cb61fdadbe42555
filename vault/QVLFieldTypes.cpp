#include "vault/QVLFieldTypes.h"

#include "vault/QVLJson.h"

#include <QJsonArray>
#include <QRegularExpression>

const QString QVLFieldTypes::kText = QStringLiteral("1");
const QString QVLFieldTypes::kPassword = QStringLiteral("2");
const QString QVLFieldTypes::kUrl = QStringLiteral("3");
const QString QVLFieldTypes::kEmail = QStringLiteral("4");
const QString QVLFieldTypes::kNumber = QStringLiteral("5");
const QString QVLFieldTypes::kGeneric = QStringLiteral("6");
const QString QVLFieldTypes::kOneTimeCode = QStringLiteral("7");

namespace {

QJsonArray fieldList(const QJsonObject& fields)
{
    return fields.value(QStringLiteral("Fields")).toArray();
}

QString member(const QJsonObject& field, const char* name)
{
    return QVLJson::toText(field.value(QLatin1String(name)));
}

} // namespace

QString QVLFieldTypes::effectiveType(const QString& type, const QString& title)
{
    static const QRegularExpression known(QStringLiteral("^[1-57]$"));
    static const QRegularExpression secretTitle(QStringLiteral("pass|pwd|pin\\b|^pin|secret|密码|口令|密碼"),
                                                QRegularExpression::CaseInsensitiveOption);
    if (type != kGeneric && known.match(type).hasMatch()) {
        return type;
    }
    return secretTitle.match(title).hasMatch() ? kPassword : kText;
}

bool QVLFieldTypes::isPassword(const QJsonObject& field)
{
    return effectiveType(member(field, "Type"), member(field, "Title")) == kPassword;
}

QString QVLFieldTypes::firstPassword(const QJsonObject& fields)
{
    for (const QJsonValue& v : fieldList(fields)) {
        const QJsonObject field = v.toObject();
        const QString value = member(field, "value");
        if (!value.isEmpty() && isPassword(field)) {
            return value;
        }
    }
    return QString();
}

bool QVLFieldTypes::hasFields(const QJsonObject& fields)
{
    return !fieldList(fields).isEmpty();
}

QStringList QVLFieldTypes::userInputs(const QJsonObject& fields)
{
    QStringList inputs;
    for (const QJsonValue& v : fieldList(fields)) {
        const QJsonObject field = v.toObject();
        const QString type = effectiveType(member(field, "Type"), member(field, "Title"));
        const QString value = member(field, "value");
        if (!value.isEmpty() && (type == kText || type == kEmail || type == kUrl)) {
            inputs << value;
        }
    }
    return inputs;
}
