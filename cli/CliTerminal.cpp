#include "cli/CliTerminal.h"

#include "passtools/QVLSecretMemory.h"

#include <QByteArray>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <termios.h>
#include <unistd.h>

namespace {

// The terminal's settings while echo is off, so that an interrupt (Ctrl+C)
// puts them back before the process ends.
struct termios g_saved;
volatile sig_atomic_t g_echoOff = 0;

void restoreTerminal()
{
    if (g_echoOff) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
        g_echoOff = 0;
    }
}

void restoreAndRaise(int signalNumber)
{
    restoreTerminal();
    // The line the user was typing ends, so the shell's prompt starts afresh.
    const char newline = '\n';
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, &newline, 1);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

// Echo off for the length of a scope.
class EchoOff
{
public:
    EchoOff()
    {
        if (tcgetattr(STDIN_FILENO, &g_saved) != 0) {
            return;
        }
        struct termios quiet = g_saved;
        quiet.c_lflag &= tcflag_t(~(ECHO | ECHOE | ECHOK | ECHONL));
        quiet.c_lflag |= ICANON;
        signal(SIGINT, restoreAndRaise);
        signal(SIGTERM, restoreAndRaise);
        signal(SIGQUIT, restoreAndRaise);
        signal(SIGHUP, restoreAndRaise);
        g_echoOff = 1;
        if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) != 0) {
            g_echoOff = 0;
        }
    }
    ~EchoOff()
    {
        restoreTerminal();
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        signal(SIGQUIT, SIG_DFL);
        signal(SIGHUP, SIG_DFL);
    }
};

} // namespace

CliTerminal::CliTerminal()
    : m_interactive(isatty(STDIN_FILENO) == 1)
{
}

CliTerminal::~CliTerminal()
{
    restoreTerminal();
}

bool CliTerminal::readSecret(const QString& prompt, QString* secret)
{
    return readInput(prompt, false, secret);
}

bool CliTerminal::readLine(const QString& prompt, QString* line)
{
    return readInput(prompt, true, line);
}

bool CliTerminal::readInput(const QString& prompt, bool echo, QString* line)
{
    // Byte by byte from the descriptor: nothing beyond this line is taken
    // from standard input, so the next question gets the next line.
    QByteArray bytes;
    // Room for any line typed, so that no shorter copy is left behind in freed memory.
    bytes.reserve(4096);
    bool gotAny = false;
    {
        // Echo goes off before the prompt shows, so nothing typed after it is echoed.
        std::unique_ptr<EchoOff> echoOff;
        if (m_interactive && !echo) {
            echoOff = std::make_unique<EchoOff>();
        }
        if (m_interactive) {
            const QByteArray text = prompt.toLocal8Bit();
            fwrite(text.constData(), 1, size_t(text.size()), stderr);
            fflush(stderr);
        }
        char c = 0;
        for (;;) {
            const ssize_t n = read(STDIN_FILENO, &c, 1);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            gotAny = true;
            if (c == '\n') {
                break;
            }
            bytes.append(c);
        }
        c = 0;
    }
    if (m_interactive && !echo) {
        // The Enter that was not echoed.
        fputc('\n', stderr);
        fflush(stderr);
    }
    if (bytes.endsWith('\r')) {
        bytes.chop(1);
    }
    *line = QString::fromUtf8(bytes);
    QVLSecretMemory::wipe(bytes);
    return gotAny;
}
