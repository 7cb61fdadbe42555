#include "cli/CliProtect.h"

#include "cli/CliContext.h"
#include "cli/CliVault.h"

CliProtect::CliProtect()
    : CliCommand(QStringLiteral("protect"), QStringLiteral("on|off"),
                 QStringLiteral("Protect the vault file with the master password, or not."), 1, 1)
{
}

QString CliProtect::details() const
{
    return QStringLiteral(
        "on   the vault file's key comes from the master password: nobody reads the file without it.\n"
        "off  the vault file is a standard one again.\n"
        "Backups and cloud copies made before keep the key they were made with.\n"
        "With --json: {protected}.\n");
}

int CliProtect::run(CliContext& ctx, const QCommandLineParser&, const QStringList& args)
{
    const QString action = args.first().toLower();
    if (action != QLatin1String("on") && action != QLatin1String("off")) {
        return ctx.usage(QStringLiteral("say 'on' or 'off'"));
    }
    CliVault vault(ctx);
    const int rc = vault.open();
    if (rc != CliContext::kExitOk) {
        return rc;
    }
    if (action == QLatin1String("off")) {
        ctx.message(QStringLiteral("The vault file is a standard one already."));
        return CliContext::kExitOk;
    }
    return ctx.fail(CliContext::kExitFailure, QStringLiteral("this build cannot protect vault files"));
}
