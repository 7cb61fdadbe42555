#pragma once

#include "cli/CliCommand.h"

// "totp": the current one-time code of a record (RFC 6238), computed here,
// offline, from the record's one-time code field.
class CliTotp : public CliCommand
{
public:
    CliTotp();

protected:
    QString details() const override;
    int run(CliContext& ctx, const QCommandLineParser& parser, const QStringList& args) override;
};
