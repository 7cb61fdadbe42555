// quiverlock-cli's record commands through the built binary on a real vault:
// what ls, search, show, totp, add, edit and rm print (text and --json),
// their exit codes, the master password read from standard input, a wrong
// password or e-mail, a missing or damaged vault, a title that two records
// share, a vault that another process keeps busy, and records that match the
// ones the pages write.
#include "cli/CliProcess.h"
#include "passtools/QVLOneTimeCode.h"
#include "support/AppSettings.h"
#include "support/SettingsKeys.h"
#include "util/TestFiles.h"
#include "util/TestHome.h"
#include "vault/QVLData.h"
#include "vault/QVLFileKey.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kEmail = QStringLiteral("Alice@Example.com");
const QByteArray kPassword = "correct horse";
const QByteArray kLine = kPassword + '\n';
// The standard vault key, as the sqlcipher tool takes it.
const QByteArray kSqlKey = "PRAGMA key = '~4!K@R#W$M%Q^Z&Y*B\\T|N<V>X?';\n";
// The same tests run on a protected vault when this is set (cli.CliRecordsProtected).
const bool kProtected = qEnvironmentVariableIsSet("QUIVERLOCK_TEST_CLI_PROTECTED");
// RFC 6238's SHA-1 secret ("12345678901234567890") in Base32.
const QString kTotpUri = QStringLiteral("otpauth://totp/Example:alice@example.com?secret="
                                        "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ&issuer=Example");

} // namespace

class TestCliRecords : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void listsAndSearches_data();
    void listsAndSearches();
    void listJson();
    void showsRecord_data();
    void showsRecord();
    void showJson();
    void addsEditsAndRemoves();
    void recordsMatchThePages();
    void titleMatchingTwiceIsAnError();
    void controlCharactersNeverReachTheTerminal();
    void oneTimeCode();
    void unlockFailures_data();
    void unlockFailures();
    void busyVault();
    void terminalAsksWithoutEcho();

private:
    CliResult cli(QStringList args, const QByteArray& input = kLine)
    {
        return CliProcess::run(args << QStringLiteral("--vault") << m_vault, input);
    }
    // The vault's records as the vault lists them, read here in the test.
    QJsonArray storedRecords();

    QTemporaryDir m_dir;
    QString m_fixture;
    QString m_vault;
};

void TestCliRecords::initTestCase()
{
    // Field titles in the language the tests expect.
    AppSettings::setValue(SettingsKeys::kLng, QStringLiteral("en"));
    m_fixture = m_dir.filePath(QStringLiteral("fixture.qvld"));
    QStringList create { QStringLiteral("create"), QStringLiteral("--email"), kEmail, QStringLiteral("--vault"),
                         m_fixture };
    if (!kProtected) {
        create << QStringLiteral("--standard");
    }
    const CliResult made = CliProcess::run(create, kLine);
    QCOMPARE(made.code, 0);
    QVERIFY2(made.out.contains(QStringLiteral("Created a %1 vault for alice@example.com")
                                   .arg(kProtected ? QStringLiteral("protected") : QStringLiteral("standard"))),
             qPrintable(made.out));
    QCOMPARE(QFile::permissions(m_fixture) & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
}

void TestCliRecords::init()
{
    m_vault = m_dir.filePath(QStringLiteral("vault.qvld"));
    QFile::remove(m_vault);
    QVERIFY(QFile::copy(m_fixture, m_vault));
}

QJsonArray TestCliRecords::storedRecords()
{
    QVLData vault(m_vault, QStringLiteral("TestCliRead"));
    if (!vault.checkPassword(kEmail, QString::fromUtf8(kPassword))) {
        return QJsonArray();
    }
    const QJsonArray records = QJsonDocument::fromJson(vault.getAllPasswordData().toUtf8()).array();
    vault.closeDatabase();
    return records;
}

void TestCliRecords::listsAndSearches_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("lines");

    // The new vault's sample records, by title; the user name beside them.
    QTest::newRow("ls") << QStringList { "ls" }
                        << QStringList { "5  Sample: Credit card     JANE DOE",
                                         "1  Sample: E-mail account  jane.doe@example.com",
                                         "3  Sample: Office Wi-Fi    ExampleCorp-Staff",
                                         "2  Sample: Online banking  40021877", "4  Sample: Social network  janedoe" };
    QTest::newRow("ls by label name") << QStringList { "ls", "--label", "finance" }
                                      << QStringList { "5  Sample: Credit card     JANE DOE",
                                                       "2  Sample: Online banking  40021877" };
    QTest::newRow("ls starred") << QStringList { "ls", "--starred" } << QStringList();
    QTest::newRow("ls trash") << QStringList { "ls", "--trash" } << QStringList();
    QTest::newRow("search, any case") << QStringList { "search", "BANK" }
                                      << QStringList { "2  Sample: Online banking  40021877" };
    QTest::newRow("search, every word") << QStringList { "search", "sample", "jane" }
                                        << QStringList { "5  Sample: Credit card     JANE DOE",
                                                         "1  Sample: E-mail account  jane.doe@example.com",
                                                         "4  Sample: Social network  janedoe" };
    // Passwords are never searched.
    QTest::newRow("search a password") << QStringList { "search", "Tulip-Harbor" } << QStringList();
}

void TestCliRecords::listsAndSearches()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, lines);
    const CliResult r = cli(args);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void TestCliRecords::listJson()
{
    const CliResult r = cli({ "ls", "--json" });
    QCOMPARE(r.code, 0);
    const QJsonArray list = r.json().array();
    QCOMPARE(list.size(), 5);
    const QJsonObject mail = list.at(1).toObject();
    QCOMPARE(mail.keys(),
             QStringList({ "id", "labels", "modified", "starred", "title", "trashed", "url", "username" }));
    QCOMPARE(mail.value("id").toInt(), 1);
    QCOMPARE(mail.value("title").toString(), QStringLiteral("Sample: E-mail account"));
    QCOMPARE(mail.value("username").toString(), QStringLiteral("jane.doe@example.com"));
    QCOMPARE(mail.value("url").toString(), QStringLiteral("https://mail.example.com"));
    QCOMPARE(mail.value("labels").toArray(), QJsonArray({ "Personal" }));
    QCOMPARE(mail.value("starred").toBool(), false);
    QVERIFY(QDateTime::fromString(mail.value("modified").toString(), Qt::ISODate).isValid());
    // Nothing secret in a list.
    QVERIFY(!r.out.contains(QStringLiteral("Tulip-Harbor-42")));
}

void TestCliRecords::showsRecord_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QString mail = QStringLiteral("ID: 1\nTitle: Sample: E-mail account\nLabels: Personal\nModified: *\n"
                                        "Username: jane.doe@example.com\nPassword: %1\n"
                                        "Website: https://mail.example.com\n"
                                        "Note: This is a sample record. Edit it or move it to the trash.\n");
    QTest::newRow("by id, secret hidden")
        << QStringList { "show", "1" } << 0 << mail.arg(QStringLiteral("(hidden, -s shows it)")) << QString();
    QTest::newRow("by title, -s") << QStringList { "show", "Sample: E-mail account", "-s" } << 0
                                  << mail.arg(QStringLiteral("Tulip-Harbor-42")) << QString();
    QTest::newRow("title in another case") << QStringList { "show", "SAMPLE: e-mail ACCOUNT" } << 0
                                           << mail.arg(QStringLiteral("(hidden, -s shows it)")) << QString();
    QTest::newRow("-a password") << QStringList { "show", "1", "-a", "password" } << 0
                                 << QStringLiteral("Tulip-Harbor-42\n") << QString();
    QTest::newRow("-a by field title, twice") << QStringList { "show", "2", "-a", "Customer number", "-a", "PIN" } << 0
                                              << QStringLiteral("40021877\n5719\n") << QString();
    QTest::newRow("-a no such field") << QStringList { "show", "1", "-a", "Shoe size" } << 1 << QString()
                                      << QStringLiteral("quiverlock-cli show: record 1 has no field \"Shoe size\"\n");
    QTest::newRow("no such record") << QStringList { "show", "Nothing like it" } << 1 << QString()
                                    << QStringLiteral("quiverlock-cli show: no record matches \"Nothing like it\"\n");
    QTest::newRow("no record named") << QStringList { "show" } << 2 << QString()
                                     << QStringLiteral("quiverlock-cli show: missing ID|TITLE\n"
                                                       "Try 'quiverlock-cli show --help'.\n");
}

void TestCliRecords::showsRecord()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const CliResult r = cli(args);
    QCOMPARE(r.code, code);
    QCOMPARE(r.err, err);
    if (out.contains(QLatin1Char('*'))) {
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(QRegularExpression::escape(out).replace(
                                        QStringLiteral("\\*"), QStringLiteral(".*"))))
                     .match(r.out)
                     .hasMatch(),
                 qPrintable(r.out));
    } else {
        QCOMPARE(r.out, out);
    }
}

void TestCliRecords::showJson()
{
    const CliResult hidden = cli({ "show", "1", "--json" });
    QCOMPARE(hidden.code, 0);
    const QJsonObject record = hidden.json().object();
    QCOMPARE(record.keys(),
             QStringList({ "fields", "id", "labels", "modified", "notes", "starred", "title", "trashed" }));
    const QJsonObject password = record.value("fields").toArray().at(1).toObject();
    QCOMPARE(password.value("title").toString(), QStringLiteral("Password"));
    QCOMPARE(password.value("type").toString(), QStringLiteral("password"));
    QVERIFY(password.value("value").isNull());
    QCOMPARE(password.value("hidden").toBool(), true);
    QCOMPARE(record.value("fields").toArray().at(0).toObject().value("type").toString(), QStringLiteral("email"));
    QCOMPARE(record.value("notes").toArray().at(0).toString(),
             QStringLiteral("This is a sample record. Edit it or move it to the trash."));
    QVERIFY(!hidden.out.contains(QStringLiteral("Tulip")));

    const CliResult shown = cli({ "show", "1", "--json", "-s" });
    const QJsonObject revealed = shown.json().object().value("fields").toArray().at(1).toObject();
    QCOMPARE(revealed.value("value").toString(), QStringLiteral("Tulip-Harbor-42"));
    QCOMPARE(revealed.value("hidden").toBool(), false);

    const CliResult asked = cli({ "show", "1", "--json", "-a", "password", "-a", "url" });
    QCOMPARE(asked.json().object(),
             QJsonObject({ { "password", "Tulip-Harbor-42" }, { "url", "https://mail.example.com" } }));
}

void TestCliRecords::addsEditsAndRemoves()
{
    // The record's password is the line after the master password.
    CliResult r = cli({ "add", "GitHub", "--user", "alice", "--url", "https://github.com", "-p", "--label", "Dev",
                        "--note", "two\nlines", "--json" },
                      kLine + "s3cret-Pw\n");
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    const int id = r.json().object().value("id").toInt();
    QCOMPARE(id, 6);
    QCOMPARE(r.json().object().value("title").toString(), QStringLiteral("GitHub"));
    QCOMPARE(cli({ "show", "GitHub", "-a", "password", "-a", "username", "-a", "labels", "-a", "notes" }).out,
             QStringLiteral("s3cret-Pw\nalice\nDev\ntwo\nlines\n"));

    // A generated password, without --json: a confirmation only, no secret.
    r = cli({ "add", "Mail", "--generate", "-L", "32", "-n" });
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("Added record 7: Mail\n"));
    const QString generated = cli({ "show", "Mail", "-a", "password" }).out.trimmed();
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]{32}$")).match(generated).hasMatch(), qPrintable(generated));
    QVERIFY(cli({ "add", "Quiet", "-q" }).out.isEmpty());

    // Edit: the values go into the record's own fields.
    r = cli({ "edit", "GitHub", "--user", "bob", "--title", "GitHub work", "--label", "Work", "--star" });
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("Changed record 6: GitHub work\n"));
    const QJsonObject edited = cli({ "show", "6", "--json", "-s" }).json().object();
    QCOMPARE(edited.value("labels").toArray(), QJsonArray({ "Work" }));
    QCOMPARE(edited.value("starred").toBool(), true);
    const QJsonArray fields = edited.value("fields").toArray();
    QCOMPARE(fields.size(), 3);
    QCOMPARE(fields.at(0).toObject().value("value").toString(), QStringLiteral("bob"));
    QCOMPARE(fields.at(1).toObject().value("value").toString(), QStringLiteral("s3cret-Pw"));
    QCOMPARE(cli({ "edit", "6" }).code, 2);
    QCOMPARE(cli({ "ls", "--starred" }).out, QStringLiteral("6  GitHub work  bob\n"));

    // To the trash, back, and away for good.
    r = cli({ "rm", "GitHub work" });
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("Moved record 6 to the trash: GitHub work\n"));
    QCOMPARE(cli({ "ls", "--trash" }).out, QStringLiteral("6  GitHub work  bob\n"));
    QVERIFY(!cli({ "ls" }).out.contains(QStringLiteral("GitHub")));
    QCOMPARE(cli({ "edit", "6", "--user", "carol" }).code, 1);
    QCOMPARE(cli({ "edit", "6", "--restore" }).code, 0);
    QVERIFY(cli({ "ls" }).out.contains(QStringLiteral("6  GitHub work")));
    r = cli({ "rm", "6", "--forever", "--json" });
    QCOMPARE(r.code, 0);
    QCOMPARE(r.json().object(), QJsonObject({ { "id", 6 }, { "title", "GitHub work" }, { "deleted", true } }));
    QCOMPARE(cli({ "show", "6" }).code, 1);
    for (const QJsonValue& v : storedRecords()) {
        QVERIFY(v.toObject().value("ID").toString() != QLatin1String("6"));
    }
}

void TestCliRecords::recordsMatchThePages()
{
    QCOMPARE(cli({ "add", "Shop", "--user", "alice", "--url", "https://shop.example", "-p", "--label", "Personal" },
                 kLine + "pw-1234\n")
                 .code,
             0);
    // The same record as the main page's editor sends it for a new record.
    const QJsonObject page {
        { "ID", "" },
        { "Title", "Shop" },
        { "Deleted", "0" },
        { "Star", "0" },
        { "Labels", "1" },
        { "IconBGColor", "" },
        { "Icon", "" },
        { "TimeStamp", "" },
        { "ExternSeting", "" },
        { "Fields",
          QJsonObject {
              { "Fields",
                QJsonArray {
                    QJsonObject {
                        { "Title", "User name" }, { "Type", "1" }, { "value", "alice" }, { "expiredatas", "0" } },
                    QJsonObject {
                        { "Title", "Password" }, { "Type", "2" }, { "value", "pw-1234" }, { "expiredatas", "0" } },
                    QJsonObject { { "Title", "Website" },
                                  { "Type", "3" },
                                  { "value", "https://shop.example" },
                                  { "expiredatas", "0" } } } } } },
    };
    {
        QVLData vault(m_vault, QStringLiteral("TestCliPage"));
        QVERIFY(vault.checkPassword(kEmail, QString::fromUtf8(kPassword)));
        QVERIFY(vault.addPasswordData(QString::fromUtf8(QJsonDocument(QJsonArray { page }).toJson())) > 0);
    }
    const QJsonArray records = storedRecords();
    QCOMPARE(records.size(), 7);
    QJsonObject fromCli = records.at(5).toObject();
    QJsonObject fromPage = records.at(6).toObject();
    for (const char* key : { "ID", "TimeStamp" }) {
        fromCli.remove(key);
        fromPage.remove(key);
    }
    QCOMPARE(fromCli, fromPage);
}

void TestCliRecords::titleMatchingTwiceIsAnError()
{
    QCOMPARE(cli({ "add", "Twin", "--user", "one" }).code, 0);
    QCOMPARE(cli({ "add", "twin", "--user", "two" }).code, 0);
    // Exact titles first: "twin" names one record.
    QCOMPARE(cli({ "show", "twin", "-a", "username" }).out, QStringLiteral("two\n"));
    for (const char* command : { "show", "rm", "totp" }) {
        const CliResult r = cli({ command, "TWIN" });
        QCOMPARE(r.code, 1);
        QCOMPARE(r.out, QString());
        QCOMPARE(r.err,
                 QStringLiteral("quiverlock-cli %1: \"TWIN\" matches 2 records; name one by its ID:\n"
                                "  6  Twin\n  7  twin\n")
                     .arg(QLatin1String(command)));
    }
    QCOMPARE(cli({ "ls" }).out.count(QStringLiteral("win  ")), 2);
    QCOMPARE(cli({ "show", "7", "-a", "username" }).out, QStringLiteral("two\n"));
}

void TestCliRecords::controlCharactersNeverReachTheTerminal()
{
    // A title from an imported file that would drive the terminal (colours, a cleared screen).
    const QString title = QStringLiteral("Red\x1b[31m\x1b[2J\x07 one\nline");
    QCOMPARE(cli({ "add", title, "--user", "x\x1b]0;owned\x07" }).code, 0);
    const QString shown = QString(QChar(QChar::ReplacementCharacter));
    for (const QStringList& args :
         { QStringList { "ls" }, QStringList { "show", "6" }, QStringList { "search", "red" } }) {
        const CliResult r = cli(args);
        QCOMPARE(r.code, 0);
        QVERIFY2(!r.out.contains(QChar(0x1b)) && !r.out.contains(QChar(0x07)), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("Red") + shown + QStringLiteral("[31m")), qPrintable(r.out));
    }
    // Asked for by a script, a value comes exactly as stored; so does JSON.
    QCOMPARE(cli({ "show", "6", "-a", "title" }).out, title + QLatin1Char('\n'));
    QCOMPARE(cli({ "show", "6", "--json" }).json().object().value("title").toString(), title);
}

void TestCliRecords::oneTimeCode()
{
    QCOMPARE(cli({ "add", "Example", "--totp", kTotpUri }).code, 0);
    const QVLOneTimeCode otp = QVLOneTimeCode::parse(kTotpUri);
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const CliResult r = cli({ "totp", "Example" });
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out == otp.codeAt(before) + QLatin1Char('\n') || r.out == otp.codeAt(after) + QLatin1Char('\n'),
             qPrintable(r.out));

    const QJsonObject json = cli({ "totp", "Example", "--json" }).json().object();
    QCOMPARE(json.keys(), QStringList({ "account", "code", "digits", "issuer", "period", "remaining" }));
    QCOMPARE(json.value("digits").toInt(), 6);
    QCOMPARE(json.value("issuer").toString(), QStringLiteral("Example"));
    QVERIFY(json.value("remaining").toInt() >= 1 && json.value("remaining").toInt() <= 30);

    // The secret is a secret: hidden in show, stored as the pages' type "7".
    QVERIFY(!cli({ "show", "Example" }).out.contains(QStringLiteral("GEZDGNBV")));
    QCOMPARE(
        cli({ "show", "Example", "--json", "-s" }).json().object().value("fields").toArray().at(3).toObject(),
        QJsonObject({ { "title", "One-time code" }, { "type", "otp" }, { "value", kTotpUri }, { "hidden", false } }));

    const CliResult none = cli({ "totp", "1" });
    QCOMPARE(none.code, 1);
    QCOMPARE(none.err, QStringLiteral("quiverlock-cli totp: record 1 has no one-time code\n"));
    // A link that cannot be read is refused before it is stored.
    const CliResult bad = cli({ "add", "Bad", "--totp", "otpauth://totp/x?secret=not*base32" });
    QCOMPARE(bad.code, 2);
    QVERIFY(!cli({ "ls" }).out.contains(QStringLiteral("Bad")));
}

void TestCliRecords::unlockFailures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("file"); // "" the test's vault, "missing", "text", "random", "foreign"
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");

    // A protected vault cannot tell a wrong password from a damaged file, so its message says both.
    const QString wrong = QStringLiteral("wrong e-mail or password");
    QTest::newRow("wrong password, ls") << QStringList { "ls" } << QByteArray("correct horses\n") << "" << 3 << wrong;
    QTest::newRow("wrong password, add") << QStringList { "add", "X" } << QByteArray("nope\n") << "" << 3 << wrong;
    QTest::newRow("password in another case")
        << QStringList { "show", "1" } << QByteArray("Correct horse\n") << "" << 3 << wrong;
    QTest::newRow("wrong e-mail") << QStringList { "ls", "--email", "bob@example.com" } << kLine << "" << 3 << wrong;
    QTest::newRow("e-mail in another case is the same")
        << QStringList { "ls", "--email", "ALICE@example.COM" } << kLine << "" << 0 << QString();
    QTest::newRow("no password at all") << QStringList { "ls" } << QByteArray() << "" << 2
                                        << QStringLiteral("no master password given\n");
    QTest::newRow("missing vault") << QStringList { "ls" } << kLine << "missing" << 1 << QStringLiteral("no vault at ");
    QTest::newRow("a text file") << QStringList { "ls" } << kLine << "text" << 1
                                 << QStringLiteral(" is not a Quiverlock vault, or it is damaged\n");
    // Random bytes in whole pages look like a protected vault, which no key opens.
    QTest::newRow("random bytes") << QStringList { "show", "1" } << kLine << "random" << 3 << wrong;
    // Another program's database under the vault key is told at once, without asking for a password.
    QTest::newRow("another program's database")
        << QStringList { "ls" } << QByteArray() << "foreign" << 1 << QStringLiteral(" is not a Quiverlock vault\n");
}

void TestCliRecords::unlockFailures()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QString, file);
    QFETCH(int, code);
    QFETCH(QString, err);
    const QByteArray before = fileBytes(m_vault);
    if (file == QLatin1String("missing")) {
        QVERIFY(QFile::remove(m_vault));
    } else if (file == QLatin1String("text")) {
        QVERIFY(writeFile(m_vault, "Title,User,Password\n"));
    } else if (file == QLatin1String("random")) {
        QByteArray bytes(8192, '\0');
        for (int i = 0; i < bytes.size(); ++i) {
            bytes[i] = char(QRandomGenerator::global()->generate());
        }
        QVERIFY(writeFile(m_vault, bytes));
    } else if (file == QLatin1String("foreign")) {
        QVERIFY(QFile::remove(m_vault));
        QProcess tool;
        tool.start(QStringLiteral("sqlcipher"), { m_vault });
        QVERIFY(tool.waitForStarted());
        tool.write(kSqlKey + "CREATE TABLE notes (text TEXT);\nINSERT INTO notes VALUES ('not a vault');\n");
        tool.closeWriteChannel();
        QVERIFY(tool.waitForFinished(10000));
        QCOMPARE(tool.exitCode(), 0);
    }
    const QByteArray given = fileBytes(m_vault);
    const CliResult r = cli(args, input);
    QCOMPARE(r.code, code);
    if (code == 0) {
        return;
    }
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.startsWith(QStringLiteral("quiverlock-cli %1: ").arg(args.first())), qPrintable(r.err));
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
    // Nothing is made, changed or deleted.
    QCOMPARE(QFileInfo::exists(m_vault), file != QLatin1String("missing"));
    QCOMPARE(fileBytes(m_vault), given);
    if (file.isEmpty()) {
        QCOMPARE(fileBytes(m_vault), before);
    }
}

void TestCliRecords::busyVault()
{
    // Another process holds a write transaction on the vault.
    QProcess holder;
    holder.start(QStringLiteral("sqlcipher"), { m_vault });
    QVERIFY(holder.waitForStarted());
    QByteArray key = kSqlKey;
    if (kProtected) {
        key = "PRAGMA key = \"" + QVLFileKey::derive(kEmail, QString::fromUtf8(kPassword))->sqlKey().toLatin1()
            + "\";\n";
    }
    holder.write(key + "BEGIN IMMEDIATE;\nUPDATE tb_user SET Phone = 'held';\nSELECT 'held';\n");
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("held"));

    // Reading goes on; a write waits a few seconds, then fails clearly.
    QCOMPARE(cli({ "ls", "-q" }).code, 0);
    QElapsedTimer waited;
    waited.start();
    const CliResult r = cli({ "add", "While busy" });
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.startsWith(QStringLiteral("quiverlock-cli add: the vault is busy: another program is writing to ")),
             qPrintable(r.err));
    QVERIFY(waited.elapsed() >= 4000);

    holder.write("COMMIT;\n.quit\n");
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));
    QCOMPARE(cli({ "add", "After busy" }).code, 0);
    QVERIFY(cli({ "ls" }).out.contains(QStringLiteral("After busy")));
    QVERIFY(!cli({ "ls" }).out.contains(QStringLiteral("While busy")));
}

void TestCliRecords::terminalAsksWithoutEcho()
{
    // script(1) gives the tool a pseudo-terminal, as the user's shell does.
    const auto onTerminal = [](QProcess& term, const QString& command) {
        term.setProcessChannelMode(QProcess::MergedChannels);
        term.start(QStringLiteral("script"), { "-qefc", command, "/dev/null" });
        return term.waitForStarted();
    };
    const auto waitFor = [](QProcess& term, QByteArray& seen, const QByteArray& text) {
        QElapsedTimer timer;
        timer.start();
        while (!seen.contains(text) && timer.elapsed() < 30000) {
            term.waitForReadyRead(200);
            seen += term.readAll();
        }
        return seen.contains(text);
    };

    QProcess show;
    QVERIFY(
        onTerminal(show, QStringLiteral("'%1' show 1 -a password --vault '%2'").arg(CliProcess::program(), m_vault)));
    QByteArray seen;
    QVERIFY2(waitFor(show, seen, "Master password for alice@example.com: "), seen.constData());
    show.write(kLine);
    QVERIFY(show.waitForFinished(30000));
    seen += show.readAll();
    QCOMPARE(show.exitCode(), 0);
    QVERIFY2(seen.contains("Tulip-Harbor-42"), seen.constData());
    QVERIFY2(!seen.contains(kPassword), seen.constData());

    // A new master password is asked twice; two that differ make nothing.
    const QString fresh = m_dir.filePath(QStringLiteral("fresh.qvld"));
    QProcess create;
    QVERIFY(onTerminal(
        create,
        QStringLiteral("'%1' create --standard --email a@example.com --vault '%2'").arg(CliProcess::program(), fresh)));
    seen.clear();
    QVERIFY2(waitFor(create, seen, "New master password: "), seen.constData());
    create.write("first try 1\n");
    QVERIFY2(waitFor(create, seen, "Repeat the new master password: "), seen.constData());
    create.write("first try 2\n");
    QVERIFY(create.waitForFinished(30000));
    seen += create.readAll();
    QCOMPARE(create.exitCode(), 2);
    QVERIFY2(seen.contains("the two passwords differ"), seen.constData());
    QVERIFY(!seen.contains("first try"));
    QVERIFY(!QFileInfo::exists(fresh));
}

QUIVERLOCK_TEST_CORE_MAIN(TestCliRecords)
#include "TestCliRecords.moc"
