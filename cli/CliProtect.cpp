#include "cli/CliProtect.h"

#include "cli/CliContext.h"
#include "cli/CliVault.h"
#include "vault/QVLData.h"

#include <QJsonObject>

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
    const bool on = action == QLatin1String("on");
    const bool isProtected = vault.kind() == CliVault::Kind::Protected;
    if (on != isProtected) {
        // A complete copy under the new key, checked, then renamed into place.
        const QVLData::ChangeResult result = on ? vault.data().protectVault(vault.masterPassword())
                                                : vault.data().unprotectVault(vault.masterPassword());
        if (result == QVLData::ChangeResult::WrongPassword) {
            return ctx.fail(CliContext::kExitWrongPassword, QStringLiteral("wrong master password"));
        }
        if (result != QVLData::ChangeResult::Done) {
            return ctx.fail(CliContext::kExitFailure,
                            QStringLiteral("the vault file could not be converted; it is as it was"));
        }
    }
    if (ctx.json) {
        ctx.printJson(QJsonObject { { QStringLiteral("protected"), on } });
    } else if (on == isProtected) {
        ctx.message(on ? QStringLiteral("The vault file is protected already.")
                       : QStringLiteral("The vault file is a standard one already."));
    } else {
        ctx.message(on ? QStringLiteral("The vault file is now protected by the master password. Older backups and "
                                        "cloud copies keep the key they were made with: upload a fresh copy.")
                       : QStringLiteral("The vault file is a standard one now."));
    }
    return CliContext::kExitOk;
}
