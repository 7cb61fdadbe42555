#include "vault/QVLForeignImport.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace QVLForeignImport {

namespace {

using Role = QVLForeignFormat::Role;

const QString kSecureNoteUrl = QStringLiteral("http://sn");

bool isTrue(const QString& value)
{
    const QString v = value.trimmed().toLower();
    return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("x")
        || v == QLatin1String("*");
}

QStringList splitUrls(const QString& cell)
{
    QStringList out;
    for (const QString& part : cell.split(QRegularExpression(QStringLiteral("[,\\n]")), Qt::SkipEmptyParts)) {
        const QString url = part.trimmed();
        if (!url.isEmpty()) {
            out << url;
        }
    }
    return out;
}

QString groupLabel(const QString& group, bool dropRoot)
{
    QString path = group.trimmed();
    if (dropRoot) {
        const int slash = path.indexOf(QLatin1Char('/'));
        path = slash < 0 ? QString() : path.mid(slash + 1);
    }
    return path.trimmed();
}

void addLabel(QVLImportedRecord& record, const QString& name)
{
    const QString label = name.trimmed();
    if (!label.isEmpty() && !record.labels.contains(label)) {
        record.labels << label;
    }
}

void appendNote(QVLImportedRecord& record, const QString& note)
{
    if (!note.trimmed().isEmpty()) {
        record.notes << note;
    }
}

// Bitwarden's "fields" cell: one "name: value" per line.
void addCustomFields(QVLImportedRecord& record, const QString& cell)
{
    for (const QString& line : cell.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const int colon = line.indexOf(QLatin1String(": "));
        if (colon < 0) {
            record.extraFields.append({ QString(), QString(), line.trimmed() });
        } else {
            record.extraFields.append({ line.left(colon).trimmed(), QString(), line.mid(colon + 2) });
        }
    }
}

} // namespace

qint64 parseTime(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        return 0;
    }
    bool number = false;
    const qint64 n = t.toLongLong(&number);
    if (number) {
        // Seconds until the year 5138; milliseconds after 1973.
        return n <= 0 ? 0 : (n < 100000000000LL ? n * 1000 : n);
    }
    QDateTime time = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!time.isValid()) {
        time = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    if (!time.isValid()) {
        return 0;
    }
    if (time.timeSpec() == Qt::LocalTime && !t.endsWith(QLatin1Char('Z'))
        && !t.contains(QRegularExpression(QStringLiteral("[+-]\\d\\d:?\\d\\d$")))) {
        time.setTimeSpec(Qt::UTC);
    }
    const qint64 ms = time.toMSecsSinceEpoch();
    return ms > 0 ? ms : 0;
}

QVLImportedRecord mapRow(const QVLForeignFormat& format, const QStringList& header, const QVector<Role>& roles,
                         const QStringList& cells)
{
    QVLImportedRecord r;
    qint64 created = 0;
    qint64 modified = 0;
    for (int i = 0; i < cells.size(); ++i) {
        const QString& value = cells.at(i);
        if (value.isEmpty()) {
            continue;
        }
        const Role role = i < roles.size() ? roles.at(i) : Role::Extra;
        switch (role) {
        case Role::Title:
            r.title = value;
            break;
        case Role::UserName:
            r.userName = value;
            break;
        case Role::Password:
            r.password = value;
            break;
        case Role::Url:
            if (!(format.secureNoteUrl && value.trimmed() == kSecureNoteUrl)) {
                r.urls << splitUrls(value);
            }
            break;
        case Role::Notes:
            appendNote(r, value);
            break;
        case Role::Totp:
            if (r.totp.isEmpty()) {
                r.totp = value.trimmed();
            }
            break;
        case Role::Label:
            addLabel(r, groupLabel(value, format.dropRootGroup));
            break;
        case Role::Tags:
            for (const QString& tag : value.split(QLatin1Char(','))) {
                addLabel(r, tag);
            }
            break;
        case Role::Favourite:
            r.star = isTrue(value);
            break;
        case Role::Created:
            created = parseTime(value);
            break;
        case Role::Modified:
            modified = parseTime(value);
            break;
        case Role::CustomFields:
            addCustomFields(r, value);
            break;
        case Role::Dropped:
            break;
        case Role::Extra:
            r.extraFields.append({ i < header.size() ? header.at(i).trimmed() : QStringLiteral("Column %1").arg(i + 1),
                                   QString(), value });
            break;
        }
    }
    r.time = modified > 0 ? modified : created;
    return r;
}

bool mapRows(const QVector<QStringList>& rows, Mapped* out)
{
    if (rows.isEmpty()) {
        return false;
    }
    QVector<Role> roles;
    const QVLForeignFormat* format = QVLForeignFormat::recognise(rows.first(), &roles);
    if (!format) {
        return false;
    }
    Mapped mapped;
    mapped.format = format->name;
    mapped.records.reserve(rows.size() - 1);
    for (int i = 1; i < rows.size(); ++i) {
        mapped.records.append(mapRow(*format, rows.first(), roles, rows.at(i)));
    }
    *out = std::move(mapped);
    return true;
}

namespace {

QString text(const QJsonValue& value)
{
    if (value.isString()) {
        return value.toString();
    }
    if (value.isDouble()) {
        return QString::number(value.toDouble(), 'g', 17);
    }
    if (value.isBool()) {
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    return QString();
}

QJsonObject parseObject(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    return error.error == QJsonParseError::NoError && doc.isObject() ? doc.object() : QJsonObject();
}

// The members of a card or identity item, as fields titled by their names.
void addObjectFields(QVLImportedRecord& r, const QJsonObject& object)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString value = text(it.value());
        if (!value.isEmpty()) {
            const bool secret = it.key() == QLatin1String("code") || it.key() == QLatin1String("number")
                || it.key() == QLatin1String("ssn") || it.key() == QLatin1String("passportNumber");
            r.extraFields.append(
                { it.key(), secret ? QVLImportedRecord::kPasswordType : QVLImportedRecord::kTextType, value });
        }
    }
}

} // namespace

bool isBitwardenJson(const QString& text)
{
    const QJsonObject root = parseObject(text);
    return root.value(QStringLiteral("items")).isArray() && !root.value(QStringLiteral("encrypted")).toBool();
}

bool mapBitwardenJson(const QString& jsonText, Mapped* out)
{
    const QJsonObject root = parseObject(jsonText);
    if (!root.value(QStringLiteral("items")).isArray() || root.value(QStringLiteral("encrypted")).toBool()) {
        return false;
    }
    // Bitwarden's JSON export (bitwarden.com/help/condition-bitwarden-import/, "Condition a .json"):
    // {"encrypted":false,"folders":[{"id","name"}],"items":[{"type","name","notes","favorite","folderId",
    // "fields":[{"name","value","type"}],"login":{"uris":[{"uri"}],"username","password","totp"},
    // "card":{...},"identity":{...},"creationDate","revisionDate"}]}; organisation exports have
    // "collections" and "collectionIds" in place of folders.
    QHash<QString, QString> folders;
    for (const QString& list : { QStringLiteral("folders"), QStringLiteral("collections") }) {
        for (const QJsonValue& entry : root.value(list).toArray()) {
            const QJsonObject folder = entry.toObject();
            folders.insert(text(folder.value(QStringLiteral("id"))), text(folder.value(QStringLiteral("name"))));
        }
    }
    Mapped mapped;
    mapped.format = QStringLiteral("Bitwarden (JSON)");
    for (const QJsonValue& entry : root.value(QStringLiteral("items")).toArray()) {
        if (!entry.isObject()) {
            return false;
        }
        const QJsonObject item = entry.toObject();
        QVLImportedRecord r;
        r.title = text(item.value(QStringLiteral("name")));
        appendNote(r, text(item.value(QStringLiteral("notes"))));
        r.star = item.value(QStringLiteral("favorite")).toBool();
        addLabel(r, folders.value(text(item.value(QStringLiteral("folderId")))));
        for (const QJsonValue& id : item.value(QStringLiteral("collectionIds")).toArray()) {
            addLabel(r, folders.value(text(id)));
        }
        const QJsonObject login = item.value(QStringLiteral("login")).toObject();
        r.userName = text(login.value(QStringLiteral("username")));
        r.password = text(login.value(QStringLiteral("password")));
        r.totp = text(login.value(QStringLiteral("totp"))).trimmed();
        for (const QJsonValue& uri : login.value(QStringLiteral("uris")).toArray()) {
            const QString address = text(uri.toObject().value(QStringLiteral("uri"))).trimmed();
            if (!address.isEmpty()) {
                r.urls << address;
            }
        }
        addObjectFields(r, item.value(QStringLiteral("card")).toObject());
        addObjectFields(r, item.value(QStringLiteral("identity")).toObject());
        for (const QJsonValue& value : item.value(QStringLiteral("fields")).toArray()) {
            const QJsonObject field = value.toObject();
            // Custom field types: 0 text, 1 hidden, 2 boolean, 3 linked (no value of its own).
            const int type = field.value(QStringLiteral("type")).toInt();
            r.extraFields.append({ text(field.value(QStringLiteral("name"))),
                                   type == 1 ? QVLImportedRecord::kPasswordType : QVLImportedRecord::kTextType,
                                   text(field.value(QStringLiteral("value"))) });
        }
        const qint64 modified = parseTime(text(item.value(QStringLiteral("revisionDate"))));
        r.time = modified > 0 ? modified : parseTime(text(item.value(QStringLiteral("creationDate"))));
        mapped.records.append(r);
    }
    *out = std::move(mapped);
    return true;
}

} // namespace QVLForeignImport
