#pragma once

#include <QStringList>
#include <memory>
#include <vector>

class CliCommand;
class CliContext;

// The command-line tool: finds the command in the arguments and runs it.
// The common options may come before the command or after it.
class CliApp
{
public:
    CliApp();
    ~CliApp();

    // arguments: the whole command line, the program first. An exit code.
    int run(CliContext& ctx, const QStringList& arguments);

    QString helpText() const;
    const CliCommand* command(const QString& name) const;

private:
    std::vector<std::unique_ptr<CliCommand>> m_commands;
};
