#pragma once

#include "cli/CliCommand.h"

// "health": the password health check of the records outside the trash:
// weak passwords (with zxcvbn's words for why), reused ones, old ones and
// records without a password. Nothing leaves the machine.
class CliHealth : public CliCommand
{
public:
    CliHealth();

protected:
    QString details() const override;
    int run(CliContext& ctx, const QCommandLineParser& parser, const QStringList& args) override;
};
