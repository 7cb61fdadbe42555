#pragma once

#include "cli/CliCommand.h"

// "export": the vault's records into a file readable by the user alone
// (0600): the program's export document (qvle), its own CSV (csv), or the
// CSV that other password managers import (csv-managers). Every format holds
// the passwords in clear.
class CliExport : public CliCommand
{
public:
    CliExport();

protected:
    QList<QCommandLineOption> options() const override;
    QString details() const override;
    int run(CliContext& ctx, const QCommandLineParser& parser, const QStringList& args) override;
};
