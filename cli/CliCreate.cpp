#include "cli/CliCreate.h"

#include "cli/CliContext.h"
#include "cli/CliVault.h"
#include "passtools/QVLSecretMemory.h"
#include "vault/QVLData.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kStandard = QStringLiteral("standard");

} // namespace

CliCreate::CliCreate()
    : CliCommand(QStringLiteral("create"), QString(), QStringLiteral("Create a new vault."), 0, 0)
{
}

QList<QCommandLineOption> CliCreate::options() const
{
    return { QCommandLineOption(kStandard, QStringLiteral("A standard vault file instead of a protected one.")) };
}

QString CliCreate::details() const
{
    return QStringLiteral("--email is needed. The master password (at least 8 characters) is asked twice on a\n"
                          "terminal, else read from one line of standard input. The vault gets the sample labels\n"
                          "and records of the program's language, as a vault made by the program does.\n"
                          "With --json: {file, email, protected}.\n");
}

int CliCreate::run(CliContext& ctx, const QCommandLineParser& parser, const QStringList&)
{
    const QString email = ctx.email.trimmed();
    if (email.isEmpty()) {
        return ctx.usage(QStringLiteral("--email is needed"));
    }
    if (!CliVault::isValidEmail(email)) {
        return ctx.usage(QStringLiteral("'%1' is not an e-mail address").arg(email));
    }
    const bool standard = parser.isSet(kStandard);
    const QString path = ctx.vaultPath();
    if (QFileInfo::exists(path)) {
        return ctx.fail(CliContext::kExitFailure,
                        QStringLiteral("%1 exists already").arg(QDir::toNativeSeparators(path)));
    }
    if (!QFileInfo(path).dir().exists()) {
        return ctx.fail(CliContext::kExitFailure,
                        QStringLiteral("no folder %1").arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
    }
    QString password;
    int rc = CliVault::readNewPassword(ctx, &password);
    if (rc != CliContext::kExitOk) {
        return rc;
    }
    // The file is made here, readable by the user alone, so the database never is anyone else's.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        QVLSecretMemory::wipe(password);
        return ctx.fail(CliContext::kExitFailure,
                        QStringLiteral("%1 cannot be created").arg(QDir::toNativeSeparators(path)));
    }
    ::close(fd);
    bool created = false;
    {
        QVLData vault(path);
        if (standard) {
            created = vault.createNewQVLData(email, QString(), password);
        } else {
            // A protected vault is made only where no file is; the vault makes it user-only itself.
            QFile::remove(path);
            created = vault.createProtectedQVLData(email, QString(), password);
        }
        vault.closeDatabase();
    }
    QVLSecretMemory::wipe(password);
    if (!created) {
        // A vault half made is no vault: nothing is left behind.
        QFile::remove(path);
        return ctx.fail(CliContext::kExitFailure,
                        QStringLiteral("the vault could not be created at %1").arg(QDir::toNativeSeparators(path)));
    }
    if (ctx.json) {
        ctx.printJson(QJsonObject { { QStringLiteral("file"), path },
                                    { QStringLiteral("email"), email.toLower() },
                                    { QStringLiteral("protected"), !standard } });
    } else {
        ctx.message(QStringLiteral("Created a %1 vault for %2 at %3")
                        .arg(standard ? QStringLiteral("standard") : QStringLiteral("protected"), email.toLower(),
                             QDir::toNativeSeparators(path)));
    }
    return CliContext::kExitOk;
}
