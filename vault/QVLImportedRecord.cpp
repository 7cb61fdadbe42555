#include "vault/QVLImportedRecord.h"

#include "support/KAZLng.h"
#include "support/SystemUtils.h"
#include "vault/QVLFieldTypes.h"
#include "vault/QVLJson.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QUrl>

// References bind at compile time: no order of static initialisation to get wrong.
const QString& QVLImportedRecord::kTextType = QVLFieldTypes::kText;
const QString& QVLImportedRecord::kPasswordType = QVLFieldTypes::kPassword;
const QString& QVLImportedRecord::kUrlType = QVLFieldTypes::kUrl;
const QString& QVLImportedRecord::kGenericType = QVLFieldTypes::kGeneric;
const QString& QVLImportedRecord::kOneTimeCodeType = QVLFieldTypes::kOneTimeCode;

namespace {

const QString kDefaultColour = QStringLiteral("#008000");

QJsonObject fieldObject(const QString& title, const QString& type, const QString& value)
{
    return QJsonObject { { QStringLiteral("Title"), title },
                         { QStringLiteral("Type"), type },
                         { QStringLiteral("value"), value },
                         { QStringLiteral("expiredatas"), QStringLiteral("0") } };
}

QString hostOf(const QString& address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty()) {
        return QString();
    }
    // "example.com/login" has no scheme: read it as a web address all the same.
    QUrl url(trimmed.contains(QLatin1String("://")) ? trimmed : QStringLiteral("https://") + trimmed);
    const QString host = url.host();
    return host.isEmpty() ? trimmed : host;
}

} // namespace

QString QVLImportedRecord::effectiveTitle() const
{
    if (!title.trimmed().isEmpty()) {
        return title;
    }
    for (const QString& url : urls) {
        const QString host = hostOf(url);
        if (!host.isEmpty()) {
            return host;
        }
    }
    return title;
}

QJsonObject QVLImportedRecord::toRecord(const QString& labelIds, const Titles& titles) const
{
    QJsonArray fields;
    if (!userName.isEmpty()) {
        fields.append(fieldObject(titles.userName, kTextType, userName));
    }
    if (!password.isEmpty()) {
        fields.append(fieldObject(titles.password, kPasswordType, password));
    }
    for (const QString& url : urls) {
        if (!url.isEmpty()) {
            fields.append(fieldObject(titles.website, kUrlType, url));
        }
    }
    if (!totp.isEmpty()) {
        fields.append(fieldObject(titles.oneTimeCode, kOneTimeCodeType, totp));
    }
    for (const Field& f : extraFields) {
        if (!f.value.isEmpty()) {
            fields.append(fieldObject(f.title, f.type.isEmpty() ? kGenericType : f.type, f.value));
        }
    }
    QJsonObject body { { QStringLiteral("Fields"), fields } };
    QJsonArray noteArray;
    for (const QString& note : notes) {
        if (!note.isEmpty()) {
            noteArray.append(QJsonObject { { QStringLiteral("Text"), SystemUtils::ToBase64Utf8(note) } });
        }
    }
    if (!noteArray.isEmpty()) {
        body.insert(QStringLiteral("Note"), noteArray);
    }
    return QJsonObject { { QStringLiteral("Title"), effectiveTitle() },
                         { QStringLiteral("Deleted"), QStringLiteral("0") },
                         { QStringLiteral("Star"), star ? QStringLiteral("1") : QStringLiteral("0") },
                         { QStringLiteral("Labels"), labelIds },
                         { QStringLiteral("IconBGColor"), kDefaultColour },
                         { QStringLiteral("Icon"), QString() },
                         { QStringLiteral("TimeStamp"), time > 0 ? QString::number(time) : QString() },
                         { QStringLiteral("ExternSeting"), QString() },
                         { QStringLiteral("Fields"), body } };
}

QVLImportedRecord::Titles QVLImportedRecord::Titles::current()
{
    KAZLng& lng = KAZLng::instance();
    return { lng.translate(QStringLiteral("field.username"), QStringLiteral("User name")),
             lng.translate(QStringLiteral("field.password"), QStringLiteral("Password")),
             lng.translate(QStringLiteral("field.website"), QStringLiteral("Website")),
             lng.translate(QStringLiteral("field.otp"), QStringLiteral("One-time code")) };
}

namespace {

// The title rules of the pages (records.js).
const QRegularExpression& userTitle()
{
    static const QRegularExpression re(QStringLiteral("user|login|account|e-?mail|用户|帐号|账号|登录|邮箱"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& secretTitle()
{
    static const QRegularExpression re(QStringLiteral("pass|pwd|pin\\b|^pin|secret|密码|口令|密碼"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& urlTitle()
{
    static const QRegularExpression re(QStringLiteral("^(url|uri|website|web site|web address|login_uri|网址|网站)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

QVLImportedRecord::Roles QVLImportedRecord::rolesOf(const QJsonArray& fields)
{
    Roles roles;
    int email = -1;
    for (int i = 0; i < fields.size(); ++i) {
        const QJsonObject field = fields.at(i).toObject();
        if (QVLJson::toText(field.value(QStringLiteral("value"))).isEmpty()) {
            continue;
        }
        const QString title = QVLJson::toText(field.value(QStringLiteral("Title")));
        QString type = QVLJson::toText(field.value(QStringLiteral("Type")));
        if (type == kGenericType || type == kTextType
            || !(type.size() == 1 && type.at(0) >= QLatin1Char('1') && type.at(0) <= QLatin1Char('7'))) {
            type = secretTitle().match(title).hasMatch() ? kPasswordType
                                                         : (urlTitle().match(title).hasMatch() ? kUrlType : kTextType);
        }
        if (type == kPasswordType) {
            roles.password = roles.password < 0 ? i : roles.password;
        } else if (type == kUrlType) {
            roles.url = roles.url < 0 ? i : roles.url;
        } else if (type == kOneTimeCodeType) {
            roles.oneTimeCode = roles.oneTimeCode < 0 ? i : roles.oneTimeCode;
        } else if (type == QLatin1String("4")) {
            email = email < 0 ? i : email;
        } else if (roles.user < 0 && userTitle().match(title).hasMatch()) {
            roles.user = i;
        }
    }
    if (roles.user < 0) {
        roles.user = email;
    }
    return roles;
}
