#pragma once

#include "cli/CliCommand.h"

// "import": records from a CSV file (the program's own, or another password
// manager's with its header row), a Bitwarden JSON export or an export
// document, with labels matched by name, through the vault's own import.
// Records the vault already holds (the same title, user name, password and
// web address) are skipped unless --keep-duplicates, so that an import run
// again adds nothing twice. Everything goes in in one transaction, or
// nothing does.
class CliImport : public CliCommand
{
public:
    CliImport();

protected:
    QList<QCommandLineOption> options() const override;
    QString details() const override;
    int run(CliContext& ctx, const QCommandLineParser& parser, const QStringList& args) override;
};
