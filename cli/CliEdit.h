#pragma once

#include "cli/CliCommand.h"

// "edit": changes a record's title, values, labels, note or star, and can
// take it out of the trash.
class CliEdit : public CliCommand
{
public:
    CliEdit();

protected:
    QList<QCommandLineOption> options() const override;
    QString details() const override;
    int run(CliContext& ctx, const QCommandLineParser& parser, const QStringList& args) override;
};
