#pragma once

#include "cli/CliCommand.h"

// "add": a new record, made as the pages make one: a user name, a password
// and a web address field (and a one-time code field when given).
class CliAdd : public CliCommand
{
public:
    CliAdd();

protected:
    QList<QCommandLineOption> options() const override;
    QString details() const override;
    int run(CliContext& ctx, const QCommandLineParser& parser, const QStringList& args) override;
};
