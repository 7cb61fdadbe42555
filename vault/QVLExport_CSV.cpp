#include "vault/QVLExport_CSV.h"

#include "support/KAZLng.h"
#include "support/SystemUtils.h"
#include "vault/QVLCsv.h"
#include "vault/QVLData.h"
#include "vault/QVLEventPump.h"
#include "vault/QVLJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const char kNoteTitleKey[] = "#NoteTitle";
const char kHiddenLabels[] = "-4";

// One line of a record (its "Fields" object as the record list gives it).
void appendLine(QString& out, const QJsonObject& record, const QString& noteTitle)
{
    const int lineStart = out.size();
    QVLCsv::appendCell(out, QVLJson::toText(record.value(QStringLiteral("Title"))));
    const QJsonObject body = record.value(QStringLiteral("Fields")).toObject();
    if (!body.isEmpty()) {
        for (const QJsonValue& entry : body.value(QStringLiteral("Fields")).toArray()) {
            const QJsonObject field = entry.toObject();
            QVLCsv::appendCell(out, QVLJson::toText(field.value(QStringLiteral("Title"))));
            QVLCsv::appendCell(out, QVLJson::toText(field.value(QStringLiteral("value"))));
        }
        for (const QJsonValue& entry : body.value(QStringLiteral("Note")).toArray()) {
            QVLCsv::appendCell(out, noteTitle);
            QVLCsv::appendCell(
                out, SystemUtils::FromBase64Utf8(QVLJson::toText(entry.toObject().value(QStringLiteral("Text")))));
        }
        if (out.size() > lineStart && out.endsWith(QLatin1Char(','))) {
            out[out.size() - 1] = QLatin1Char(' ');
        }
    }
    out.append(QLatin1String("\r\n"));
}

} // namespace

QVLExport_CSV::QVLExport_CSV(const QString& path, QVLData* vault)
    : QVLExport(path, vault)
{
}

QVLExport_CSV::~QVLExport_CSV() = default;

QString QVLExport_CSV::csvText(const QString& records, const QString& noteTitle)
{
    QString out;
    for (const QJsonValue& entry : QJsonDocument::fromJson(records.toUtf8()).array()) {
        const QJsonObject record = entry.toObject();
        if (QVLJson::toText(record.value(QStringLiteral("Labels"))) == QLatin1String(kHiddenLabels)) {
            continue;
        }
        appendLine(out, record, noteTitle);
        QVLEventPump::tick();
    }
    return out;
}

QString QVLExport_CSV::text()
{
    const QString noteTitle = KAZLng::instance().translate(QLatin1String(kNoteTitleKey), QString());
    return csvText(vault()->getAllPasswordData(), noteTitle);
}
