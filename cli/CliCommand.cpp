#include "cli/CliCommand.h"

#include "cli/CliContext.h"

#include <QCommandLineParser>

namespace {

const QString kVault = QStringLiteral("vault");
const QString kEmail = QStringLiteral("email");
const QString kJson = QStringLiteral("json");
const QString kQuiet = QStringLiteral("quiet");
const QString kHelp = QStringLiteral("help");

constexpr int kHelpColumn = 28;

} // namespace

CliCommand::CliCommand(const QString& name, const QString& syntax, const QString& summary, int minArgs, int maxArgs)
    : m_name(name)
    , m_syntax(syntax)
    , m_summary(summary)
    , m_minArgs(minArgs)
    , m_maxArgs(maxArgs)
{
}

CliCommand::~CliCommand() = default;

QList<QCommandLineOption> CliCommand::allOptions() const
{
    QList<QCommandLineOption> list = options();
    // Every command takes them, so that a script may give them always; the help
    // shows them where they mean something.
    QCommandLineOption vault(kVault, QStringLiteral("The vault file (default: the program's own vault)."),
                             QStringLiteral("PATH"));
    QCommandLineOption email(kEmail, QStringLiteral("The account's e-mail address."), QStringLiteral("EMAIL"));
    if (!usesVault()) {
        vault.setFlags(QCommandLineOption::HiddenFromHelp);
        email.setFlags(QCommandLineOption::HiddenFromHelp);
    }
    list << vault << email;
    list << QCommandLineOption(kJson, QStringLiteral("Print the result as JSON."))
         << QCommandLineOption({ QStringLiteral("q"), kQuiet }, QStringLiteral("Print no confirmations."))
         << QCommandLineOption({ QStringLiteral("h"), kHelp }, QStringLiteral("Show this help."));
    return list;
}

QString CliCommand::helpText() const
{
    QString text = QStringLiteral("Usage: %1 %2 [options]%3\n\n%4\n\nOptions:\n")
                       .arg(CliContext::kProgramName, m_name,
                            m_syntax.isEmpty() ? QString() : QLatin1Char(' ') + m_syntax, m_summary);
    for (const QCommandLineOption& option : allOptions()) {
        if (option.flags() & QCommandLineOption::HiddenFromHelp) {
            continue;
        }
        QStringList names;
        for (const QString& n : option.names()) {
            names << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
        }
        QString left = QStringLiteral("  ") + names.join(QStringLiteral(", "));
        if (!option.valueName().isEmpty()) {
            left += QLatin1Char(' ') + option.valueName();
        }
        if (left.size() + 2 > kHelpColumn) {
            text += left + QLatin1Char('\n') + QString(kHelpColumn, QLatin1Char(' '));
        } else {
            text += left.leftJustified(kHelpColumn);
        }
        text += option.description() + QLatin1Char('\n');
    }
    const QString more = details();
    if (!more.isEmpty()) {
        text += QLatin1Char('\n') + more;
        if (!more.endsWith(QLatin1Char('\n'))) {
            text += QLatin1Char('\n');
        }
    }
    return text;
}

int CliCommand::execute(CliContext& ctx, const QStringList& arguments)
{
    ctx.command = m_name;
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    parser.addOptions(allOptions());
    // The parser takes the first element for the program's name.
    if (!parser.parse(QStringList { CliContext::kProgramName } + arguments)) {
        return ctx.usage(parser.errorText());
    }
    if (parser.isSet(kHelp)) {
        ctx.out() << helpText();
        ctx.out().flush();
        return CliContext::kExitOk;
    }
    if (parser.isSet(kVault)) {
        ctx.vaultOption = parser.value(kVault);
    }
    if (parser.isSet(kEmail)) {
        ctx.email = parser.value(kEmail);
    }
    ctx.json = ctx.json || parser.isSet(kJson);
    ctx.quiet = ctx.quiet || parser.isSet(kQuiet);

    const QStringList args = parser.positionalArguments();
    if (args.size() < m_minArgs) {
        return ctx.usage(QStringLiteral("missing %1").arg(m_syntax));
    }
    if (m_maxArgs >= 0 && args.size() > m_maxArgs) {
        return ctx.usage(QStringLiteral("unexpected argument '%1'").arg(args.at(m_maxArgs)));
    }
    return run(ctx, parser, args);
}

bool CliCommand::intOption(CliContext& ctx, const QCommandLineParser& parser, const QString& name, int min, int max,
                           int* value)
{
    if (!parser.isSet(name)) {
        return true;
    }
    bool ok = false;
    const int n = parser.value(name).toInt(&ok);
    if (!ok || n < min || n > max) {
        ctx.usage(QStringLiteral("--%1 takes a whole number from %2 to %3").arg(name).arg(min).arg(max));
        return false;
    }
    *value = n;
    return true;
}
