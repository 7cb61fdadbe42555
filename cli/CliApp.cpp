#include "cli/CliApp.h"

#include "cli/CliAdd.h"
#include "cli/CliContext.h"
#include "cli/CliCreate.h"
#include "cli/CliEdit.h"
#include "cli/CliExport.h"
#include "cli/CliGenerate.h"
#include "cli/CliHealth.h"
#include "cli/CliImport.h"
#include "cli/CliList.h"
#include "cli/CliPasswd.h"
#include "cli/CliProtect.h"
#include "cli/CliRemove.h"
#include "cli/CliSearch.h"
#include "cli/CliShow.h"
#include "cli/CliSync.h"
#include "cli/CliTotp.h"

#include <QCoreApplication>

namespace {

// Common options that take a value: the word after them is not the command.
bool takesValue(const QString& option)
{
    return option == QLatin1String("--vault") || option == QLatin1String("--email");
}

} // namespace

CliApp::CliApp()
{
    m_commands.push_back(std::make_unique<CliCreate>());
    m_commands.push_back(std::make_unique<CliList>());
    m_commands.push_back(std::make_unique<CliSearch>());
    m_commands.push_back(std::make_unique<CliShow>());
    m_commands.push_back(std::make_unique<CliTotp>());
    m_commands.push_back(std::make_unique<CliAdd>());
    m_commands.push_back(std::make_unique<CliEdit>());
    m_commands.push_back(std::make_unique<CliRemove>());
    m_commands.push_back(std::make_unique<CliGenerate>());
    m_commands.push_back(std::make_unique<CliHealth>());
    m_commands.push_back(std::make_unique<CliExport>());
    m_commands.push_back(std::make_unique<CliImport>());
    m_commands.push_back(std::make_unique<CliPasswd>());
    m_commands.push_back(std::make_unique<CliProtect>());
    m_commands.push_back(std::make_unique<CliSync>());
}

CliApp::~CliApp() = default;

const CliCommand* CliApp::command(const QString& name) const
{
    for (const auto& c : m_commands) {
        if (c->name() == name) {
            return c.get();
        }
    }
    return nullptr;
}

QString CliApp::helpText() const
{
    QString text = QStringLiteral("Usage: %1 COMMAND [options] [arguments]\n\n"
                                  "Quiverlock's vault from the terminal.\n\nCommands:\n")
                       .arg(CliContext::kProgramName);
    for (const auto& c : m_commands) {
        text += QStringLiteral("  ") + c->name().leftJustified(10) + c->summary() + QLatin1Char('\n');
    }
    text += QStringLiteral("\nCommon options:\n"
                           "  --vault PATH    The vault file (default: the program's own vault).\n"
                           "  --email EMAIL   The account's e-mail address.\n"
                           "  --json          Print the result as JSON.\n"
                           "  -q, --quiet     Print no confirmations.\n"
                           "  -h, --help      Show help ('%1 COMMAND --help' for a command).\n"
                           "  --version       Show the version.\n\n"
                           "The master password is read from the terminal without echo, or from the first line of\n"
                           "standard input when that is not a terminal. Exit codes: 0 success, 1 the operation\n"
                           "failed, 2 usage error, 3 wrong e-mail or password.\n")
                .arg(CliContext::kProgramName);
    return text;
}

int CliApp::run(CliContext& ctx, const QStringList& arguments)
{
    // The command is the first word that is neither an option nor an option's value.
    int at = -1;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--")) {
            break;
        }
        if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            if (takesValue(a)) {
                ++i;
            }
            continue;
        }
        at = i;
        break;
    }
    QStringList rest = arguments.mid(1);
    if (at < 0) {
        if (rest.contains(QStringLiteral("--version"))) {
            ctx.print(CliContext::kProgramName + QLatin1Char(' ') + QCoreApplication::applicationVersion());
            return CliContext::kExitOk;
        }
        if (rest.contains(QStringLiteral("-h")) || rest.contains(QStringLiteral("--help"))) {
            ctx.out() << helpText();
            ctx.out().flush();
            return CliContext::kExitOk;
        }
        if (rest.isEmpty()) {
            ctx.err() << helpText();
            ctx.err().flush();
            return CliContext::kExitUsage;
        }
        return ctx.usage(QStringLiteral("no command given"));
    }
    const QString name = arguments.at(at);
    rest.removeAt(at - 1);
    if (name == QLatin1String("help")) {
        const QString topic = rest.value(at - 1);
        const CliCommand* c = command(topic);
        ctx.out() << (c ? c->helpText() : helpText());
        ctx.out().flush();
        return topic.isEmpty() || c ? CliContext::kExitOk : CliContext::kExitUsage;
    }
    for (const auto& c : m_commands) {
        if (c->name() == name) {
            return c->execute(ctx, rest);
        }
    }
    return ctx.usage(QStringLiteral("unknown command '%1'").arg(name));
}
