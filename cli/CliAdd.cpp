#include "cli/CliAdd.h"

#include "cli/CliContext.h"
#include "cli/CliRecordChanges.h"
#include "cli/CliVault.h"
#include "vault/QVLData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

CliAdd::CliAdd()
    : CliCommand(QStringLiteral("add"), QStringLiteral("TITLE"), QStringLiteral("Add a record."), 1, 1)
{
}

QList<QCommandLineOption> CliAdd::options() const
{
    return CliRecordChanges::options(false);
}

QString CliAdd::details() const
{
    return CliRecordChanges::details(false) + QStringLiteral("With --json: {id, title}.\n");
}

int CliAdd::run(CliContext& ctx, const QCommandLineParser& parser, const QStringList& args)
{
    const QString title = args.first().trimmed();
    if (title.isEmpty()) {
        return ctx.usage(QStringLiteral("the title must not be empty"));
    }
    CliRecordChanges changes;
    int rc = changes.parse(ctx, parser);
    if (rc != CliContext::kExitOk) {
        return rc;
    }
    CliVault vault(ctx);
    rc = vault.open();
    if (rc == CliContext::kExitOk) {
        rc = changes.readPassword(ctx);
    }
    if (rc == CliContext::kExitOk) {
        rc = vault.beginWrite();
    }
    QMap<QString, QString> labels;
    if (rc == CliContext::kExitOk) {
        rc = vault.loadLabels(&labels);
    }
    if (rc == CliContext::kExitOk) {
        rc = changes.resolveLabels(ctx, vault, labels);
    }
    if (rc != CliContext::kExitOk) {
        return rc;
    }

    CliRecord record;
    record.title = title;
    record.fields << CliRecord::Field { CliVault::userNameTitle(), CliRecord::kText, QString(), QJsonObject() }
                  << CliRecord::Field { CliVault::passwordTitle(), CliRecord::kPassword, QString(), QJsonObject() }
                  << CliRecord::Field { CliVault::websiteTitle(), CliRecord::kUrl, QString(), QJsonObject() };
    changes.applyTo(record);

    // A new record is never starred in the vault: the star comes with an update, as from the pages.
    const QJsonObject json = record.toVault();
    const int id = vault.data().addPasswordData(
        QString::fromUtf8(QJsonDocument(QJsonArray { json }).toJson(QJsonDocument::Compact)));
    if (id < 0) {
        return ctx.fail(CliContext::kExitFailure, QStringLiteral("the record could not be added"));
    }
    if (record.star) {
        record.id = id;
        if (!vault.data().updatePasswordData(
                QString::fromUtf8(QJsonDocument(record.toVault()).toJson(QJsonDocument::Compact)))) {
            return ctx.fail(CliContext::kExitFailure, QStringLiteral("the record could not be starred"));
        }
    }
    rc = vault.commit();
    if (rc != CliContext::kExitOk) {
        return rc;
    }
    if (ctx.json) {
        ctx.printJson(QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("title"), title } });
    } else {
        ctx.message(QStringLiteral("Added record %1: %2").arg(QString::number(id), CliContext::printable(title)));
    }
    return CliContext::kExitOk;
}
