// quiverlock-cli's command line through the built binary: help for every
// command, usage errors (exit 2), the generator, the manual page and the bash
// completion knowing every option the tool has, and the tool linking no GUI
// library.
#include "cli/CliProcess.h"
#include "util/TestFiles.h"
#include "util/TestHome.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

const QStringList kCommands { "create",   "ls",     "search", "show",   "totp",   "add",     "edit", "rm",
                              "generate", "health", "export", "import", "passwd", "protect", "sync" };

// The long options a help text lists.
QSet<QString> longOptions(const QString& help)
{
    QSet<QString> options;
    static const QRegularExpression re(QStringLiteral("^  (?:-\\w, )?(--[a-z-]+)"),
                                       QRegularExpression::MultilineOption);
    auto it = re.globalMatch(help);
    while (it.hasNext()) {
        options.insert(it.next().captured(1));
    }
    return options;
}

} // namespace

class TestCliUsage : public QObject
{
    Q_OBJECT
private slots:
    void helpForEveryCommand_data();
    void helpForEveryCommand();
    void usageErrors_data();
    void usageErrors();
    void generates_data();
    void generates();
    void manualPageAndCompletionKnowEveryOption();
    void completionCompletes_data();
    void completionCompletes();
    void linksNoGuiLibrary();
};

void TestCliUsage::helpForEveryCommand_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("start");
    QTest::newRow("--help") << QStringList { "--help" } << "Usage: quiverlock-cli COMMAND [options] [arguments]\n";
    QTest::newRow("help") << QStringList { "help" } << "Usage: quiverlock-cli COMMAND [options] [arguments]\n";
    for (const QString& c : kCommands) {
        QTest::newRow(qPrintable(c)) << QStringList { c, "--help" } << "Usage: quiverlock-cli " + c + " [options]";
        QTest::newRow(qPrintable("help " + c))
            << QStringList { "help", c } << "Usage: quiverlock-cli " + c + " [options]";
    }
}

void TestCliUsage::helpForEveryCommand()
{
    QFETCH(QStringList, args);
    QFETCH(QString, start);
    // Help needs no vault and reads no password.
    const CliResult r = CliProcess::run(args);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    QVERIFY2(r.out.startsWith(start), qPrintable(r.out));
    QVERIFY(r.out.contains(QStringLiteral("--json")));
}

void TestCliUsage::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("err");

    QTest::newRow("nothing") << QStringList() << "Usage: quiverlock-cli COMMAND";
    QTest::newRow("unknown command") << QStringList { "list" } << "quiverlock-cli: unknown command 'list'\n";
    QTest::newRow("options only") << QStringList { "--json" } << "quiverlock-cli: no command given\n";
    QTest::newRow("unknown option") << QStringList { "ls", "--bogus" }
                                    << "quiverlock-cli ls: Unknown option 'bogus'.\nTry 'quiverlock-cli ls --help'.\n";
    QTest::newRow("option without value") << QStringList { "ls", "--label" } << "Missing value after '--label'.";
    QTest::newRow("one argument too many") << QStringList { "ls", "Work" } << "unexpected argument 'Work'";
    QTest::newRow("missing title") << QStringList { "add" } << "missing TITLE";
    QTest::newRow("empty title") << QStringList { "add", "  " } << "the title must not be empty";
    QTest::newRow("generate and prompt") << QStringList { "add", "X", "-g", "-p" }
                                         << "--generate and --password-prompt exclude each other";
    QTest::newRow("generator options alone")
        << QStringList { "add", "X", "-L", "12" } << "the generator's options need --generate";
    QTest::newRow("star and unstar") << QStringList { "edit", "1", "--star", "--unstar" }
                                     << "--star and --unstar exclude each other";
    QTest::newRow("too short") << QStringList { "generate", "-L", "3" }
                               << "--length takes a whole number from 4 to 128";
    QTest::newRow("not a number") << QStringList { "generate", "-L", "ten" } << "--length takes a whole number";
    QTest::newRow("too few words") << QStringList { "generate", "--words", "2" }
                                   << "--words takes a whole number from 3 to 20";
    QTest::newRow("separator without words")
        << QStringList { "generate", "--separator", "." } << "--separator is for passphrases: give --words too";
    QTest::newRow("length with words") << QStringList { "generate", "--words", "5", "-L", "9" }
                                       << "--length is for passwords, not passphrases";
    QTest::newRow("no sync action") << QStringList { "sync" } << "missing verify|upload|download|merge";
    QTest::newRow("protect what") << QStringList { "protect", "maybe" } << "say 'on' or 'off'";
    QTest::newRow("empty search") << QStringList { "search", " " } << "the query is empty";
}

void TestCliUsage::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, err);
    // Usage is checked before any password is read or any vault is opened.
    const CliResult r = CliProcess::run(
        args.isEmpty() ? args
                       : QStringList { QStringLiteral("--vault"), QStringLiteral("/nonexistent/v.qvld") } + args);
    QCOMPARE(r.code, 2);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
}

void TestCliUsage::generates_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("pattern");

    QTest::newRow("default") << QStringList() << "[A-Za-z0-9?&!@%*\\-/+#$=]{20}";
    QTest::newRow("digits") << QStringList { "-n", "-L", "12" } << "[0-9]{12}";
    QTest::newRow("compact flags") << QStringList { "-lUn", "-L8" }
                                   << "(?=.*[a-z])(?=.*[A-Z])(?=.*[0-9])[A-Za-z0-9]{8}";
    QTest::newRow("longest") << QStringList { "--length", "128", "-s" } << "[?&!@%*\\-/+#$=]{128}";
    QTest::newRow("no look-alikes") << QStringList { "-L", "128", "--exclude-similar" } << "[^Il1O0]{128}";
    QTest::newRow("passphrase") << QStringList { "--words", "4" } << "[a-z]+(-[a-z]+){3}";
    QTest::newRow("shaped passphrase") << QStringList { "--words", "3", "--separator", ".", "--capitalize", "--digit" }
                                       << "(?=.*[0-9])[A-Z][a-z]*[0-9]?(\\.[A-Z][a-z]*[0-9]?){2}";
}

void TestCliUsage::generates()
{
    QFETCH(QStringList, args);
    QFETCH(QString, pattern);
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
    const CliResult first = CliProcess::run(QStringList { "generate" } + args);
    QCOMPARE(first.code, 0);
    QVERIFY(first.out.endsWith(QLatin1Char('\n')));
    QVERIFY2(re.match(first.out.trimmed()).hasMatch(), qPrintable(first.out));
    const CliResult json = CliProcess::run(QStringList { "generate", "--json" } + args);
    const QJsonObject o = json.json().object();
    QCOMPARE(o.keys(), QStringList({ "entropyBits", "password" }));
    QVERIFY2(re.match(o.value("password").toString()).hasMatch(), qPrintable(json.out));
    QVERIFY(o.value("entropyBits").toDouble() > 20);
    QVERIFY(o.value("password").toString() != first.out.trimmed());
}

void TestCliUsage::manualPageAndCompletionKnowEveryOption()
{
    QString man = QString::fromUtf8(fileBytes(QStringLiteral(QUIVERLOCK_SOURCE_DIR "/docs/man/quiverlock-cli.1")));
    man.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    const QString completion = QStringLiteral(QUIVERLOCK_SOURCE_DIR "/cli/quiverlock-cli.bash");
    for (const QString& command : kCommands) {
        QVERIFY2(man.contains(QStringLiteral(".SS \"") + command), qPrintable(command));
        const QSet<QString> options = longOptions(CliProcess::run({ command, "--help" }).out);
        QVERIFY(options.contains(QStringLiteral("--json")));
        QProcess bash;
        bash.start(QStringLiteral("bash"),
                   { QStringLiteral("-c"),
                     QStringLiteral("source '%1' && _quiverlock_cli_options %2").arg(completion, command) });
        QVERIFY(bash.waitForFinished(10000));
        QCOMPARE(bash.exitCode(), 0);
        const QStringList completed = QString::fromUtf8(bash.readAllStandardOutput())
                                          .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        QSet<QString> completedLong;
        for (const QString& word : completed) {
            if (word.startsWith(QStringLiteral("--"))) {
                completedLong.insert(word);
            }
        }
        QCOMPARE(completedLong, options);
        for (const QString& option : options) {
            QVERIFY2(man.contains(option), qPrintable(command + QLatin1Char(' ') + option));
        }
    }
    // The page renders without a warning.
    QProcess render;
    render.setProcessChannelMode(QProcess::SeparateChannels);
    render.start(QStringLiteral("man"),
                 { QStringLiteral("--warnings"), QStringLiteral("-E"), QStringLiteral("UTF-8"), QStringLiteral("-l"),
                   QStringLiteral("-Tutf8"), QStringLiteral("-Z"),
                   QStringLiteral(QUIVERLOCK_SOURCE_DIR "/docs/man/quiverlock-cli.1") });
    QVERIFY(render.waitForFinished(30000));
    QCOMPARE(render.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(render.readAllStandardError()), QString());
}

void TestCliUsage::completionCompletes_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("words");
    QTest::newRow("commands") << "s"
                              << "search show sync";
    QTest::newRow("after a common option") << "--vault v.qvld ex"
                                           << "export";
    QTest::newRow("sync actions") << "sync d"
                                  << "download";
    QTest::newRow("protect") << "protect o"
                             << "on off";
    QTest::newRow("formats") << "export -f c"
                             << "csv csv-managers";
    QTest::newRow("show options") << "show --s"
                                  << "--show-secrets";
    QTest::newRow("nothing for a record") << "show "
                                          << "";
}

void TestCliUsage::completionCompletes()
{
    QFETCH(QString, line);
    QFETCH(QString, words);
    const QString script
        = QStringLiteral("source '%1'; COMP_WORDS=(quiverlock-cli %2); [[ '%2' == *' ' ]] && COMP_WORDS+=(''); "
                         "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _quiverlock_cli; echo \"${COMPREPLY[*]}\"")
              .arg(QStringLiteral(QUIVERLOCK_SOURCE_DIR "/cli/quiverlock-cli.bash"), line);
    QProcess bash;
    bash.start(QStringLiteral("bash"), { QStringLiteral("-c"), script });
    QVERIFY(bash.waitForFinished(10000));
    QCOMPARE(QString::fromUtf8(bash.readAllStandardOutput()).trimmed(), words);
}

void TestCliUsage::linksNoGuiLibrary()
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), { CliProcess::program() });
    QVERIFY(ldd.waitForFinished(10000));
    QCOMPARE(ldd.exitCode(), 0);
    const QString libraries = QString::fromUtf8(ldd.readAllStandardOutput());
    QVERIFY(libraries.contains(QStringLiteral("libQt5Core.so")));
    for (const char* gui : { "libQt5Gui", "libQt5Widgets", "libQt5WebKit", "libQt5PrintSupport" }) {
        QVERIFY2(!libraries.contains(QLatin1String(gui)), gui);
    }
}

QUIVERLOCK_TEST_CORE_MAIN(TestCliUsage)
#include "TestCliUsage.moc"
