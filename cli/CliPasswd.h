#pragma once

#include "cli/CliCommand.h"

// "passwd": changes the master password. The records are encrypted again
// under the new password together with the account's hash and verify code:
// the vault opens with exactly one of the two passwords, whatever happens.
class CliPasswd : public CliCommand
{
public:
    CliPasswd();

protected:
    QString details() const override;
    int run(CliContext& ctx, const QCommandLineParser& parser, const QStringList& args) override;
};
