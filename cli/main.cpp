#include "cli/CliApp.h"
#include "cli/CliContext.h"
#include "cli/CliTerminal.h"
#include "support/AppConstants.h"
#include "support/KAZLog.h"
#include "support/SystemUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>

namespace {

// Qt's diagnostics are the program's, not the user's: they stay out of the
// tool's output unless QUIVERLOCK_CLI_DEBUG asks for them.
void messageHandler(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    static const bool debug = qEnvironmentVariableIsSet("QUIVERLOCK_CLI_DEBUG");
    if (debug || type == QtCriticalMsg || type == QtFatalMsg) {
        fprintf(stderr, "%s: %s\n", "quiverlock-cli", text.toLocal8Bit().constData());
    }
}

// Texts, file names and the password's 8-bit form are UTF-8 as in the
// program, also where the environment sets the plain "C" locale (cron, a
// bare container): Qt would switch to C.UTF-8 itself, with a warning.
void useUtf8Locale()
{
    setlocale(LC_ALL, "");
    if (strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        setenv("LC_CTYPE", "C.UTF-8", 1);
        setlocale(LC_ALL, "");
    }
}

} // namespace

int main(int argc, char** argv)
{
    useUtf8Locale();
    qInstallMessageHandler(messageHandler);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(AppConstants::kProductName);
    QCoreApplication::setOrganizationName(AppConstants::kMakerName);
    QCoreApplication::setApplicationVersion(SystemUtils::GetFileVersion(QCoreApplication::applicationFilePath()));

    // The log (off unless the maker's settings turn it on) goes where the program's goes.
    const QString logDir = QDir::toNativeSeparators(SystemUtils::GetDocumentsDataPath() + QStringLiteral("log/"));
    KAZLog::instance().setLogPath(logDir.toLocal8Bit().constData());

    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setCodec("UTF-8");
    err.setCodec("UTF-8");
    CliTerminal terminal;
    CliContext ctx(out, err, terminal);
    CliApp cli;
    const int code = cli.run(ctx, QCoreApplication::arguments());
    out.flush();
    err.flush();
    return code;
}
