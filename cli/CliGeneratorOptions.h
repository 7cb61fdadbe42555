#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>

class CliContext;
class QCommandLineParser;

// The generator's options, shared by "generate" and by "add" and "edit" with
// --generate: length and character classes for a password, or a number of
// words for a passphrase from the EFF long word list. Everything comes from
// the operating system's secure random source.
class CliGeneratorOptions
{
public:
    static QList<QCommandLineOption> options();
    // The help lines for the options.
    static QString details();
    // Whether any of the options is given.
    static bool anyGiven(const QCommandLineParser& parser);

    // A password or passphrase as the options ask; an exit code (the usage
    // error told) when they are wrong.
    static int generate(CliContext& ctx, const QCommandLineParser& parser, QString* password, double* entropyBits);

    static constexpr int kDefaultLength = 20;
};
