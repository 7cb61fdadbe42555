#include "vault/QVLExport_Managers.h"

#include "support/SystemUtils.h"
#include "vault/QVLData.h"
#include "vault/QVLEventPump.h"
#include "vault/QVLImportedRecord.h"
#include "vault/QVLJson.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

void appendRow(QString& out, const QStringList& cells)
{
    for (int i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            out.append(QLatin1Char(','));
        }
        QString cell = cells.at(i);
        cell.replace(QLatin1Char('"'), QLatin1String("\"\""));
        out.append(QLatin1Char('"') + cell + QLatin1Char('"'));
    }
    out.append(QLatin1String("\r\n"));
}

QString member(const QJsonObject& object, const char* key)
{
    return QVLJson::toText(object.value(QLatin1String(key)));
}

} // namespace

QVLExport_Managers::QVLExport_Managers(const QString& path, QVLData* vault)
    : QVLExport(path, vault)
{
}

QVLExport_Managers::~QVLExport_Managers() = default;

const QStringList& QVLExport_Managers::header()
{
    static const QStringList names { "folder", "favorite",  "type",           "name",           "notes",
                                     "fields", "login_uri", "login_username", "login_password", "login_totp" };
    return names;
}

QString QVLExport_Managers::csvText(const QString& records, const QString& labels, int* written)
{
    QHash<QString, QString> labelNames;
    for (const QJsonValue& entry : QJsonDocument::fromJson(labels.toUtf8()).array()) {
        const QJsonObject label = entry.toObject();
        if (!label.isEmpty()) {
            labelNames.insert(label.begin().key(), QVLJson::toText(label.begin().value()));
        }
    }
    QString out;
    appendRow(out, header());
    int rows = 0;
    for (const QJsonValue& entry : QJsonDocument::fromJson(records.toUtf8()).array()) {
        const QJsonObject record = entry.toObject();
        if (member(record, "Deleted") == QLatin1String("1")) {
            continue;
        }
        const QJsonObject body = record.value(QStringLiteral("Fields")).toObject();
        const QJsonArray fields = body.value(QStringLiteral("Fields")).toArray();
        const QVLImportedRecord::Roles roles = QVLImportedRecord::rolesOf(fields);
        const auto value = [&fields](int i) { return i < 0 ? QString() : member(fields.at(i).toObject(), "value"); };

        QStringList urls;
        QStringList others;
        for (int i = 0; i < fields.size(); ++i) {
            const QJsonObject field = fields.at(i).toObject();
            const QString v = member(field, "value");
            if (v.isEmpty() || i == roles.user || i == roles.password || i == roles.oneTimeCode) {
                continue;
            }
            if (i == roles.url || member(field, "Type") == QVLImportedRecord::kUrlType) {
                urls << v;
            } else {
                others << member(field, "Title") + QStringLiteral(": ") + v;
            }
        }
        QStringList notes;
        for (const QJsonValue& note : body.value(QStringLiteral("Note")).toArray()) {
            const QString n = SystemUtils::FromBase64Utf8(member(note.toObject(), "Text"));
            if (!n.isEmpty()) {
                notes << n;
            }
        }
        QString folder;
        for (const QString& id :
             member(record, "Labels").split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts)) {
            if (labelNames.contains(id)) {
                folder = labelNames.value(id);
                break;
            }
        }
        const bool login = roles.user >= 0 || roles.password >= 0 || !urls.isEmpty() || roles.oneTimeCode >= 0;
        appendRow(out,
                  { folder, member(record, "Star") == QLatin1String("1") ? QStringLiteral("1") : QString(),
                    login ? QStringLiteral("login") : QStringLiteral("note"), member(record, "Title"),
                    notes.join(QStringLiteral("\n\n")), others.join(QLatin1Char('\n')), urls.join(QLatin1Char(',')),
                    value(roles.user), value(roles.password), value(roles.oneTimeCode) });
        ++rows;
        QVLEventPump::tick();
    }
    if (written) {
        *written = rows;
    }
    return out;
}

QString QVLExport_Managers::text()
{
    return csvText(vault()->getAllPasswordData(), vault()->getAllLabelsData());
}
