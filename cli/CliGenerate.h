#pragma once

#include "cli/CliCommand.h"

// "generate": a random password or passphrase, printed; no vault needed.
class CliGenerate : public CliCommand
{
public:
    CliGenerate();

protected:
    QList<QCommandLineOption> options() const override;
    bool usesVault() const override { return false; }
    QString details() const override;
    int run(CliContext& ctx, const QCommandLineParser& parser, const QStringList& args) override;
};
