#include "cli/CliPasswd.h"

#include "cli/CliContext.h"
#include "cli/CliVault.h"
#include "passtools/QVLSecretMemory.h"
#include "vault/QVLData.h"

#include <QJsonObject>

CliPasswd::CliPasswd()
    : CliCommand(QStringLiteral("passwd"), QString(), QStringLiteral("Change the master password."), 0, 0)
{
}

QString CliPasswd::details() const
{
    return QStringLiteral("Asks for the current master password, then for the new one (twice on a terminal). From\n"
                          "standard input: the current password on the first line, the new one on the second.\n"
                          "Backups and cloud copies made before keep the password they were made with.\n"
                          "With --json: {changed}.\n");
}

int CliPasswd::run(CliContext& ctx, const QCommandLineParser&, const QStringList&)
{
    CliVault vault(ctx);
    int rc = vault.open();
    QString password;
    if (rc == CliContext::kExitOk) {
        rc = CliVault::readNewPassword(ctx, &password);
    }
    // The change runs its own transaction; a vault busy now is told clearly.
    if (rc == CliContext::kExitOk) {
        rc = vault.beginWrite();
        vault.rollback();
    }
    if (rc != CliContext::kExitOk) {
        return rc;
    }
    const bool changed = vault.data().resetPassword(password);
    QVLSecretMemory::wipe(password);
    if (!changed) {
        return ctx.fail(CliContext::kExitFailure,
                        QStringLiteral("the master password could not be changed; the vault keeps the current one"));
    }
    if (ctx.json) {
        ctx.printJson(QJsonObject { { QStringLiteral("changed"), true } });
    } else {
        ctx.message(QStringLiteral("Changed the master password. Backups and cloud copies made before keep the old "
                                   "one; 'sync upload' sends the vault with the new one."));
    }
    return CliContext::kExitOk;
}
