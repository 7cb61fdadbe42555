#include "cli/CliEdit.h"

#include "cli/CliContext.h"
#include "cli/CliRecordChanges.h"
#include "cli/CliVault.h"
#include "vault/QVLData.h"

#include <QJsonDocument>
#include <QJsonObject>

CliEdit::CliEdit()
    : CliCommand(QStringLiteral("edit"), QStringLiteral("ID|TITLE"), QStringLiteral("Change a record."), 1, 1)
{
}

QList<QCommandLineOption> CliEdit::options() const
{
    return CliRecordChanges::options(true);
}

QString CliEdit::details() const
{
    return CliRecordChanges::details(true) + QStringLiteral("With --json: {id, title}.\n");
}

int CliEdit::run(CliContext& ctx, const QCommandLineParser& parser, const QStringList& args)
{
    CliRecordChanges changes;
    int rc = changes.parse(ctx, parser);
    if (rc != CliContext::kExitOk) {
        return rc;
    }
    if (changes.isEmpty()) {
        return ctx.usage(QStringLiteral("nothing to change"));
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
    CliRecord record;
    if (rc == CliContext::kExitOk) {
        rc = vault.find(args.first(), &record);
    }
    if (rc != CliContext::kExitOk) {
        return rc;
    }
    if (!record.readable) {
        return ctx.fail(CliContext::kExitFailure,
                        QStringLiteral("record %1 cannot be read: its fields do not decrypt").arg(record.id));
    }
    if (record.deleted && !changes.restores()) {
        return ctx.fail(CliContext::kExitFailure,
                        QStringLiteral("record %1 is in the trash (--restore takes it out)").arg(record.id));
    }
    rc = changes.resolveLabels(ctx, vault, labels);
    if (rc != CliContext::kExitOk) {
        return rc;
    }
    // As the pages' editor does: generic fields take the type they are shown as.
    record.settleGenericTypes();
    changes.applyTo(record);
    if (!vault.data().updatePasswordData(
            QString::fromUtf8(QJsonDocument(record.toVault()).toJson(QJsonDocument::Compact)))) {
        return ctx.fail(CliContext::kExitFailure, QStringLiteral("the record could not be changed"));
    }
    rc = vault.commit();
    if (rc != CliContext::kExitOk) {
        return rc;
    }
    if (ctx.json) {
        ctx.printJson(QJsonObject { { QStringLiteral("id"), record.id }, { QStringLiteral("title"), record.title } });
    } else {
        ctx.message(QStringLiteral("Changed record %1: %2")
                        .arg(QString::number(record.id), CliContext::printable(record.title)));
    }
    return CliContext::kExitOk;
}
