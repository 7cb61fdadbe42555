#include "cli/CliRemove.h"

#include "cli/CliContext.h"
#include "cli/CliVault.h"
#include "vault/QVLData.h"

#include <QCommandLineParser>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kForever = QStringLiteral("forever");

} // namespace

CliRemove::CliRemove()
    : CliCommand(QStringLiteral("rm"), QStringLiteral("ID|TITLE"), QStringLiteral("Move a record to the trash."), 1, 1)
{
}

QList<QCommandLineOption> CliRemove::options() const
{
    return { QCommandLineOption(kForever, QStringLiteral("Delete the record for good instead.")) };
}

QString CliRemove::details() const
{
    return QStringLiteral("'edit --restore' takes a record out of the trash.\n"
                          "With --json: {id, title, trashed} or, with --forever, {id, title, deleted}.\n");
}

int CliRemove::run(CliContext& ctx, const QCommandLineParser& parser, const QStringList& args)
{
    CliVault vault(ctx);
    int rc = vault.open();
    if (rc == CliContext::kExitOk) {
        rc = vault.beginWrite();
    }
    CliRecord record;
    if (rc == CliContext::kExitOk) {
        rc = vault.find(args.first(), &record);
    }
    if (rc != CliContext::kExitOk) {
        return rc;
    }
    const bool forGood = parser.isSet(kForever);
    const QString id = QString::number(record.id);
    if (forGood) {
        if (!vault.data().deletePasswordData(id)) {
            return ctx.fail(CliContext::kExitFailure, QStringLiteral("record %1 could not be deleted").arg(id));
        }
    } else if (!record.deleted) {
        record.deleted = true;
        QJsonObject json = record.toVault();
        if (!record.readable) {
            // Fields that do not decrypt stay as stored: an update without fields keeps them.
            json.remove(QStringLiteral("Fields"));
        }
        if (!vault.data().updatePasswordData(QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)))) {
            return ctx.fail(CliContext::kExitFailure,
                            QStringLiteral("record %1 could not be moved to the trash").arg(id));
        }
    }
    rc = vault.commit();
    if (rc != CliContext::kExitOk) {
        return rc;
    }
    if (ctx.json) {
        ctx.printJson(QJsonObject { { QStringLiteral("id"), record.id },
                                    { QStringLiteral("title"), record.title },
                                    { forGood ? QStringLiteral("deleted") : QStringLiteral("trashed"), true } });
    } else if (forGood) {
        ctx.message(QStringLiteral("Deleted record %1: %2").arg(id, CliContext::printable(record.title)));
    } else {
        ctx.message(QStringLiteral("Moved record %1 to the trash: %2").arg(id, CliContext::printable(record.title)));
    }
    return CliContext::kExitOk;
}
