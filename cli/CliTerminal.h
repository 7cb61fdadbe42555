#pragma once

#include <QString>

// Where the command-line tool reads what the user types: from the terminal,
// secrets without echo and prompts on standard error, or, when standard
// input is not a terminal (a pipe, a file), one line of standard input per
// answer, in the order the command asks. Secrets never travel on the
// command line, so they stay out of the shell's history and the process list.
class CliTerminal
{
public:
    CliTerminal();
    ~CliTerminal();

    CliTerminal(const CliTerminal&) = delete;
    CliTerminal& operator=(const CliTerminal&) = delete;

    // Standard input is a terminal: prompts are shown and secrets typed blind.
    bool isInteractive() const { return m_interactive; }

    // One secret: typed without echo after the prompt, or the next line of
    // standard input (without its line end). False at the end of input.
    bool readSecret(const QString& prompt, QString* secret);
    // One answer that may be seen (an e-mail address), echoed as typed.
    bool readLine(const QString& prompt, QString* line);

private:
    bool readInput(const QString& prompt, bool echo, QString* line);

    bool m_interactive = false;
};
