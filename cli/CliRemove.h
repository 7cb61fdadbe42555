#pragma once

#include "cli/CliCommand.h"

// "rm": moves a record to the trash, or deletes it for good with --forever.
class CliRemove : public CliCommand
{
public:
    CliRemove();

protected:
    QList<QCommandLineOption> options() const override;
    QString details() const override;
    int run(CliContext& ctx, const QCommandLineParser& parser, const QStringList& args) override;
};
