#pragma once

#include "cli/CliCommand.h"

// "protect": converts the vault file between the two kinds: protected (its
// key comes from the master password) or standard.
class CliProtect : public CliCommand
{
public:
    CliProtect();

protected:
    QString details() const override;
    int run(CliContext& ctx, const QCommandLineParser& parser, const QStringList& args) override;
};
