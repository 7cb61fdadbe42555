#include "cli/CliShow.h"

#include "cli/CliContext.h"
#include "cli/CliList.h"
#include "cli/CliVault.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonObject>

namespace {

const QString kShowSecrets = QStringLiteral("show-secrets");
const QString kAttribute = QStringLiteral("attribute");
const QString kHidden = QStringLiteral("(hidden, -s shows it)");

// A value over several lines: the lines after the first are indented.
QString indented(const QString& text)
{
    return CliContext::printable(text, true).replace(QLatin1Char('\n'), QLatin1String("\n  "));
}

} // namespace

CliShow::CliShow()
    : CliCommand(QStringLiteral("show"), QStringLiteral("ID|TITLE"), QStringLiteral("Show a record."), 1, 1)
{
}

QList<QCommandLineOption> CliShow::options() const
{
    return {
        QCommandLineOption({ QStringLiteral("s"), kShowSecrets },
                           QStringLiteral("Show passwords and one-time code secrets too.")),
        QCommandLineOption(
            { QStringLiteral("a"), kAttribute },
            QStringLiteral("Print only the value of this field (may be given more than once), secret or not."),
            QStringLiteral("FIELD")),
    };
}

QString CliShow::details() const
{
    return QStringLiteral("The record is named by its ID or its title (exactly, then whatever its case; records\n"
                          "outside the trash first). A title that several records have is an error listing them.\n"
                          "FIELD is a field's title, or one of title, id, labels, notes, username, password,\n"
                          "url, email, otp.\n"
                          "With --json: {id, title, labels, starred, trashed, modified, fields: [{title, type,\n"
                          "value, hidden}], notes}, a hidden value being null; with -a, an object of FIELD: value.\n");
}

bool CliShow::attributeValue(const CliRecord& record, const QMap<QString, QString>& labels, const QString& name,
                             QString* value)
{
    int field = record.fieldTitled(name);
    if (field < 0) {
        const QString key = name.trimmed().toLower();
        if (key == QLatin1String("title")) {
            *value = record.title;
            return true;
        }
        if (key == QLatin1String("id")) {
            *value = QString::number(record.id);
            return true;
        }
        if (key == QLatin1String("labels") || key == QLatin1String("label")) {
            *value = CliList::labelNames(record.labelIds, labels).join(QStringLiteral(", "));
            return true;
        }
        if (key == QLatin1String("notes") || key == QLatin1String("note")) {
            *value = record.notes.join(QLatin1Char('\n'));
            return true;
        }
        if (key == QLatin1String("username") || key == QLatin1String("user")) {
            field = record.userNameField(CliVault::userNameTitle());
        } else if (key == QLatin1String("password")) {
            field = record.firstFieldOfType(CliRecord::kPassword, false);
        } else if (key == QLatin1String("url")) {
            field = record.firstFieldOfType(CliRecord::kUrl, false);
        } else if (key == QLatin1String("email")) {
            field = record.firstFieldOfType(CliRecord::kEmail, false);
        } else if (key == QLatin1String("otp") || key == QLatin1String("totp")) {
            field = record.firstFieldOfType(CliRecord::kOneTimeCode, false);
        }
    }
    if (field < 0) {
        return false;
    }
    *value = record.fields.at(field).value;
    return true;
}

int CliShow::run(CliContext& ctx, const QCommandLineParser& parser, const QStringList& args)
{
    CliVault vault(ctx);
    QMap<QString, QString> labels;
    CliRecord record;
    int rc = vault.open();
    if (rc == CliContext::kExitOk) {
        rc = vault.readOne(args.first(), &record, &labels);
    }
    if (rc != CliContext::kExitOk) {
        return rc;
    }
    if (!record.readable) {
        return ctx.fail(CliContext::kExitFailure,
                        QStringLiteral("record %1 cannot be read: its fields do not decrypt").arg(record.id));
    }

    const QStringList asked = parser.values(kAttribute);
    if (!asked.isEmpty()) {
        QJsonObject values;
        QStringList lines;
        for (const QString& name : asked) {
            QString value;
            if (!attributeValue(record, labels, name, &value)) {
                return ctx.fail(CliContext::kExitFailure,
                                QStringLiteral("record %1 has no field \"%2\"")
                                    .arg(QString::number(record.id), CliContext::printable(name)));
            }
            values.insert(name, value);
            lines << value;
        }
        if (ctx.json) {
            ctx.printJson(values);
        } else {
            for (const QString& line : lines) {
                ctx.print(line);
            }
        }
        return CliContext::kExitOk;
    }

    const bool secrets = parser.isSet(kShowSecrets);
    if (ctx.json) {
        QJsonObject out = CliList::summary(CliList::row(record), labels);
        out.remove(QStringLiteral("username"));
        out.remove(QStringLiteral("url"));
        QJsonArray fields;
        for (const CliRecord::Field& f : record.fields) {
            const bool hidden = CliRecord::isSecret(f) && !secrets;
            fields << QJsonObject { { QStringLiteral("title"), f.title },
                                    { QStringLiteral("type"), CliRecord::typeName(CliRecord::effectiveType(f)) },
                                    { QStringLiteral("value"), hidden ? QJsonValue() : QJsonValue(f.value) },
                                    { QStringLiteral("hidden"), hidden } };
        }
        out.insert(QStringLiteral("fields"), fields);
        out.insert(QStringLiteral("notes"), QJsonArray::fromStringList(record.notes));
        ctx.printJson(out);
        return CliContext::kExitOk;
    }

    QStringList lines;
    lines << QStringLiteral("ID: %1").arg(record.id) << QStringLiteral("Title: %1").arg(indented(record.title));
    const QStringList names = CliList::labelNames(record.labelIds, labels);
    if (!names.isEmpty()) {
        lines << QStringLiteral("Labels: %1").arg(CliContext::printable(names.join(QStringLiteral(", "))));
    }
    if (record.star) {
        lines << QStringLiteral("Starred: yes");
    }
    if (record.deleted) {
        lines << QStringLiteral("In the trash: yes");
    }
    const QString modified = CliList::isoTime(record.timeStamp);
    if (!modified.isEmpty()) {
        lines << QStringLiteral("Modified: %1").arg(modified);
    }
    for (const CliRecord::Field& f : record.fields) {
        const bool hidden = CliRecord::isSecret(f) && !secrets && !f.value.isEmpty();
        lines << QStringLiteral("%1: %2").arg(CliContext::printable(f.title), hidden ? kHidden : indented(f.value));
    }
    for (const QString& note : record.notes) {
        lines << QStringLiteral("Note: %1").arg(indented(note));
    }
    ctx.print(lines.join(QLatin1Char('\n')));
    return CliContext::kExitOk;
}
