#pragma once

#include <QJsonValue>
#include <QString>
#include <QTextStream>

class CliTerminal;

// What every command of the command-line tool shares: the common options,
// where results, messages and errors go, the terminal, and the exit codes.
// Results go to standard output (JSON with --json); messages that only
// confirm go there too unless -q; errors always go to standard error.
class CliContext
{
public:
    // Exit codes of the tool.
    enum ExitCode {
        kExitOk = 0,
        kExitFailure = 1, // the operation failed (missing or busy vault, no such record ...)
        kExitUsage = 2, // the command line is wrong
        kExitWrongPassword = 3, // wrong e-mail or master password
    };

    static const QString kProgramName; // "quiverlock-cli"

    CliContext(QTextStream& out, QTextStream& err, CliTerminal& terminal);

    // ---- The common options ----
    QString command; // the command being run ("ls", "sync" ...)
    QString vaultOption; // --vault, as given
    QString email; // --email, as given
    bool json = false; // --json
    bool quiet = false; // -q

    // Text from a vault or a file made safe to print on a terminal: control
    // characters (escape sequences could drive the terminal) become U+FFFD,
    // tabs and, unless kept, line breaks become blanks.
    static QString printable(const QString& text, bool keepLineBreaks = false);

    // The vault file: --vault made absolute, else the program's own vault.
    QString vaultPath() const;

    QTextStream& out() { return m_out; }
    QTextStream& err() { return m_err; }
    CliTerminal& terminal() { return m_terminal; }

    // One line of result text.
    void print(const QString& line);
    // A confirmation ("Added record 12."): left out with -q and with --json.
    void message(const QString& line);
    // The result as one line of JSON.
    void printJson(const QJsonValue& value);
    // "quiverlock-cli ls: <text>" on standard error; returns code.
    int fail(int code, const QString& text);
    // A usage error with the hint where help is.
    int usage(const QString& text);

private:
    QTextStream& m_out;
    QTextStream& m_err;
    CliTerminal& m_terminal;
};
