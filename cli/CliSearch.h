#pragma once

#include "cli/CliCommand.h"

// "search": the records outside the trash whose title or values that are not
// secret hold every word of the query, as the program's search finds them.
class CliSearch : public CliCommand
{
public:
    CliSearch();

protected:
    QString details() const override;
    int run(CliContext& ctx, const QCommandLineParser& parser, const QStringList& args) override;
};
