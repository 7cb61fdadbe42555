#include "vault/QVLImportedRecord.h"

#include "support/KAZLng.h"
#include "support/SystemUtils.h"

#include <QJsonArray>
#include <QUrl>

const QString QVLImportedRecord::kTextType = QStringLiteral("1");
const QString QVLImportedRecord::kPasswordType = QStringLiteral("2");
const QString QVLImportedRecord::kUrlType = QStringLiteral("3");
const QString QVLImportedRecord::kGenericType = QStringLiteral("6");
const QString QVLImportedRecord::kOneTimeCodeType = QStringLiteral("7");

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
