#include "cli/CliRecord.h"

#include "support/SystemUtils.h"

#include <QJsonArray>
#include <QRegularExpression>

const QString CliRecord::kText = QStringLiteral("1");
const QString CliRecord::kPassword = QStringLiteral("2");
const QString CliRecord::kUrl = QStringLiteral("3");
const QString CliRecord::kEmail = QStringLiteral("4");
const QString CliRecord::kNumber = QStringLiteral("5");
const QString CliRecord::kGeneric = QStringLiteral("6");
const QString CliRecord::kOneTimeCode = QStringLiteral("7");

namespace {

const QString kFieldsKey = QStringLiteral("Fields");
const QString kNoteKey = QStringLiteral("Note");
const QString kTextKey = QStringLiteral("Text");
const QString kTitleKey = QStringLiteral("Title");
const QString kTypeKey = QStringLiteral("Type");
const QString kValueKey = QStringLiteral("value");
const QString kExpireKey = QStringLiteral("expiredatas");

// A value of the record text as text: the vault sends texts, older files numbers.
QString text(const QJsonValue& value)
{
    if (value.isString()) {
        return value.toString();
    }
    if (value.isDouble()) {
        return QString::number(qint64(value.toDouble()));
    }
    return QString();
}

// Titles that name a password, as the pages read a generic field's title.
const QRegularExpression& secretTitle()
{
    static const QRegularExpression re(QString::fromUtf8("pass|pwd|pin\\b|^pin|secret|密码|口令|密碼"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Field titles that name a user name, compared in lower case.
const QStringList& userNameTitles()
{
    static const QStringList titles {
        QStringLiteral("user name"),  QStringLiteral("username"), QStringLiteral("user"),   QStringLiteral("login"),
        QStringLiteral("login name"), QStringLiteral("account"),  QStringLiteral("e-mail"), QStringLiteral("email"),
        QString::fromUtf8("用户名"),  QString::fromUtf8("账号"),  QString::fromUtf8("帳號")
    };
    return titles;
}

} // namespace

CliRecord CliRecord::fromVault(const QJsonObject& record)
{
    QVLRecordCodec::Record r;
    r.id = text(record.value(QStringLiteral("ID")));
    r.title = text(record.value(QStringLiteral("Title")));
    r.deleted = text(record.value(QStringLiteral("Deleted")));
    r.star = text(record.value(QStringLiteral("Star")));
    r.labels = text(record.value(QStringLiteral("Labels")));
    r.iconBGColor = text(record.value(QStringLiteral("IconBGColor")));
    r.icon = text(record.value(QStringLiteral("Icon")));
    r.timeStamp = text(record.value(QStringLiteral("TimeStamp")));
    r.externSeting = text(record.value(QStringLiteral("ExternSeting")));
    r.fields = record.value(kFieldsKey);
    return fromCodec(r);
}

CliRecord CliRecord::fromCodec(const QVLRecordCodec::Record& record)
{
    CliRecord r;
    r.id = record.id.toLongLong();
    r.title = record.title;
    r.deleted = record.deleted == QLatin1String("1");
    r.star = record.star == QLatin1String("1");
    // Label ids are separated by commas (semicolons and blanks are read too).
    int start = 0;
    for (int i = 0; i <= record.labels.size(); ++i) {
        const bool end = i == record.labels.size();
        const QChar c = end ? QChar() : record.labels.at(i);
        if (end || c == QLatin1Char(',') || c == QLatin1Char(';') || c.isSpace()) {
            if (i > start) {
                const QString id = record.labels.mid(start, i - start);
                if (!r.labelIds.contains(id)) {
                    r.labelIds << id;
                }
            }
            start = i + 1;
        }
    }
    r.iconBGColor = record.iconBGColor;
    r.icon = record.icon;
    r.timeStamp = record.timeStamp.toLongLong();
    r.externSeting = record.externSeting;

    const QJsonValue& body = record.fields;
    if (body.isObject()) {
        r.rawBody = body.toObject();
        const QJsonArray list = r.rawBody.value(kFieldsKey).toArray();
        r.fields.reserve(list.size());
        for (const QJsonValue& f : list) {
            const QJsonObject o = f.toObject();
            Field field { text(o.value(kTitleKey)), text(o.value(kTypeKey)), text(o.value(kValueKey)), o };
            if (field.type.isEmpty()) {
                field.type = kText;
            }
            r.fields << field;
        }
        for (const QJsonValue& n : r.rawBody.value(kNoteKey).toArray()) {
            r.notes << SystemUtils::FromBase64Utf8(text(n.toObject().value(kTextKey)));
        }
    } else {
        // An empty column comes as an empty object or text; anything else did not decrypt.
        r.readable = body.isUndefined() || body.isNull() || (body.isString() && body.toString().isEmpty());
    }
    return r;
}

QJsonObject CliRecord::toVault() const
{
    QJsonArray fieldList;
    for (const Field& f : fields) {
        QJsonObject o = f.raw;
        o.insert(kTitleKey, f.title);
        o.insert(kTypeKey, f.type);
        o.insert(kValueKey, f.value);
        if (!o.value(kExpireKey).isString() || o.value(kExpireKey).toString().isEmpty()) {
            o.insert(kExpireKey, QStringLiteral("0"));
        }
        fieldList << o;
    }
    QJsonArray noteList;
    for (const QString& note : notes) {
        if (!note.isEmpty()) {
            noteList << QJsonObject { { kTextKey, SystemUtils::ToBase64Utf8(note) } };
        }
    }
    QJsonObject body = rawBody;
    body.insert(kFieldsKey, fieldList);
    if (noteList.isEmpty()) {
        body.remove(kNoteKey);
    } else {
        body.insert(kNoteKey, noteList);
    }
    return QJsonObject {
        { QStringLiteral("ID"), id > 0 ? QString::number(id) : QString() },
        { QStringLiteral("Title"), title },
        { QStringLiteral("Deleted"), deleted ? QStringLiteral("1") : QStringLiteral("0") },
        { QStringLiteral("Star"), star ? QStringLiteral("1") : QStringLiteral("0") },
        { QStringLiteral("Labels"), labelIds.join(QLatin1Char(',')) },
        { QStringLiteral("IconBGColor"), iconBGColor },
        { QStringLiteral("Icon"), icon },
        { QStringLiteral("TimeStamp"), QString() },
        { QStringLiteral("ExternSeting"), externSeting },
        { kFieldsKey, body },
    };
}

QString CliRecord::effectiveType(const Field& field)
{
    static const QStringList known { kText, kPassword, kUrl, kEmail, kNumber, kOneTimeCode };
    if (known.contains(field.type)) {
        return field.type;
    }
    return secretTitle().match(field.title).hasMatch() ? kPassword : kText;
}

bool CliRecord::isSecret(const Field& field)
{
    const QString type = effectiveType(field);
    return type == kPassword || type == kOneTimeCode;
}

QString CliRecord::typeName(const QString& type)
{
    static const QStringList names { QStringLiteral("text"),  QStringLiteral("password"), QStringLiteral("url"),
                                     QStringLiteral("email"), QStringLiteral("number"),   QStringLiteral("generic"),
                                     QStringLiteral("otp") };
    bool ok = false;
    const int code = type.toInt(&ok);
    return ok && code >= 1 && code <= names.size() ? names.at(code - 1) : type;
}

int CliRecord::firstFieldOfType(const QString& type, bool withValue) const
{
    for (int i = 0; i < fields.size(); ++i) {
        if ((!withValue || !fields.at(i).value.isEmpty()) && effectiveType(fields.at(i)) == type) {
            return i;
        }
    }
    return -1;
}

int CliRecord::userNameField(const QString& userNameTitle) const
{
    const QStringView own = QStringView(userNameTitle).trimmed();
    for (int i = 0; i < fields.size(); ++i) {
        const Field& f = fields.at(i);
        const QStringView t = QStringView(f.title).trimmed();
        if (t.isEmpty() || isSecret(f)) {
            continue;
        }
        if (t.compare(own, Qt::CaseInsensitive) == 0) {
            return i;
        }
        for (const QString& name : userNameTitles()) {
            if (t.compare(name, Qt::CaseInsensitive) == 0) {
                return i;
            }
        }
    }
    for (int i = 0; i < fields.size(); ++i) {
        if (effectiveType(fields.at(i)) == kEmail) {
            return i;
        }
    }
    return -1;
}

int CliRecord::fieldTitled(const QString& wanted) const
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).title.trimmed().compare(wanted.trimmed(), Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

QString CliRecord::userName(const QString& userNameTitle) const
{
    const int i = userNameField(userNameTitle);
    return i < 0 ? QString() : fields.at(i).value;
}

QString CliRecord::url() const
{
    const int i = firstFieldOfType(kUrl);
    return i < 0 ? QString() : fields.at(i).value;
}

QString CliRecord::password() const
{
    const int i = firstFieldOfType(kPassword);
    return i < 0 ? QString() : fields.at(i).value;
}

QString CliRecord::subtitle(const QString& userNameTitle) const
{
    const QString user = userName(userNameTitle);
    if (!user.isEmpty()) {
        return user;
    }
    for (const Field& f : fields) {
        if (!f.value.isEmpty() && !isSecret(f) && effectiveType(f) != kUrl) {
            return f.value;
        }
    }
    return url();
}

bool CliRecord::matches(const QStringList& lowerWords) const
{
    QString haystack = title.toLower();
    for (const Field& f : fields) {
        if (!isSecret(f)) {
            haystack += QLatin1Char('\n') + f.value.toLower();
        }
    }
    for (const QString& word : lowerWords) {
        if (!haystack.contains(word)) {
            return false;
        }
    }
    return true;
}

void CliRecord::settleGenericTypes()
{
    for (Field& f : fields) {
        f.type = effectiveType(f);
    }
}
