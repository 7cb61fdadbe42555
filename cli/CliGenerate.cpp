#include "cli/CliGenerate.h"

#include "cli/CliContext.h"
#include "cli/CliGeneratorOptions.h"
#include "passtools/QVLSecretMemory.h"

#include <QJsonObject>
#include <cmath>

CliGenerate::CliGenerate()
    : CliCommand(QStringLiteral("generate"), QString(), QStringLiteral("Generate a password or a passphrase."), 0, 0)
{
}

QList<QCommandLineOption> CliGenerate::options() const
{
    return CliGeneratorOptions::options();
}

QString CliGenerate::details() const
{
    return CliGeneratorOptions::details()
        + QStringLiteral("Prints the password alone. With --json: {password, entropyBits}.\n");
}

int CliGenerate::run(CliContext& ctx, const QCommandLineParser& parser, const QStringList&)
{
    QString password;
    double bits = 0;
    const int rc = CliGeneratorOptions::generate(ctx, parser, &password, &bits);
    if (rc != CliContext::kExitOk) {
        return rc;
    }
    if (ctx.json) {
        ctx.printJson(QJsonObject { { QStringLiteral("password"), password },
                                    { QStringLiteral("entropyBits"), std::round(bits * 10) / 10 } });
    } else {
        ctx.print(password);
    }
    QVLSecretMemory::wipe(password);
    return CliContext::kExitOk;
}
