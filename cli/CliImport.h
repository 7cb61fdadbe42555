#pragma once

#include "cli/CliCommand.h"

// "import": records from a CSV file (the program's own, or one of another
// password manager with a header row) or from an export document, with its
// labels matched by name. Records the vault already holds (the same title,
// field titles and values, and notes) are skipped unless --keep-duplicates,
// so that an import run again adds nothing twice. Everything goes in in one
// transaction, or nothing does.
class CliImport : public CliCommand
{
public:
    CliImport();

    // What makes two records the same for the import: title, fields (titles
    // and values, in order) and notes.
    static QString duplicateKey(const class CliRecord& record);

protected:
    QList<QCommandLineOption> options() const override;
    QString details() const override;
    int run(CliContext& ctx, const QCommandLineParser& parser, const QStringList& args) override;
};
