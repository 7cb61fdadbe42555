#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>

class CliContext;
class QCommandLineParser;

// One command of the command-line tool ("ls", "show" ...): its options, its
// help, and what it does. The base parses the command's part of the command
// line (the common options included, before or after the command's own) and
// answers --help; a command only runs on a command line that parsed.
class CliCommand
{
public:
    virtual ~CliCommand();

    QString name() const { return m_name; }
    QString summary() const { return m_summary; }

    // Parses arguments (everything after the command's name) into the
    // context's common options and runs the command. An exit code.
    int execute(CliContext& ctx, const QStringList& arguments);

    QString helpText() const;

protected:
    // syntax: the arguments after the name as the help shows them ("ID|TITLE");
    // minArgs, maxArgs: how many may be given (-1: any number).
    CliCommand(const QString& name, const QString& syntax, const QString& summary, int minArgs, int maxArgs);

    // The command's own options.
    virtual QList<QCommandLineOption> options() const { return {}; }
    // Whether the command works on a vault (and so its help shows --vault and --email).
    virtual bool usesVault() const { return true; }
    // More help after the options: what the command prints, notes.
    virtual QString details() const { return QString(); }
    virtual int run(CliContext& ctx, const QCommandLineParser& parser, const QStringList& args) = 0;

    // A whole number option within [min, max]; false (with the usage error
    // told) when it is not one.
    static bool intOption(CliContext& ctx, const QCommandLineParser& parser, const QString& name, int min, int max,
                          int* value);

private:
    QList<QCommandLineOption> allOptions() const;

    QString m_name;
    QString m_syntax;
    QString m_summary;
    int m_minArgs;
    int m_maxArgs;
};
