#pragma once

#include "cli/CliCommand.h"

// "create": a new vault for an e-mail address and a master password, made
// as the program makes one (sample labels and records of the current
// language included).
class CliCreate : public CliCommand
{
public:
    CliCreate();

protected:
    QList<QCommandLineOption> options() const override;
    QString details() const override;
    int run(CliContext& ctx, const QCommandLineParser& parser, const QStringList& args) override;
};
