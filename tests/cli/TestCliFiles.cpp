// quiverlock-cli's file commands through the built binary: create, export in
// its three formats (files only the user can read), import with records
// added and skipped, and the master-password change.
#include "cli/CliProcess.h"
#include "support/AppSettings.h"
#include "support/SettingsKeys.h"
#include "util/TestFiles.h"
#include "util/TestHome.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kEmail = QStringLiteral("alice@example.com");
const QByteArray kPassword = "correct horse";
const QByteArray kLine = kPassword + '\n';
const QFileDevice::Permissions kUserOnly = QFileDevice::ReadUser | QFileDevice::WriteUser;

QFileDevice::Permissions modeOf(const QString& path)
{
    return QFile::permissions(path) & 0x0777;
}

} // namespace

class TestCliFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void create_data();
    void create();
    void exportFormats_data();
    void exportFormats();
    void exportRefusals_data();
    void exportRefusals();
    void importAddsAndSkips();
    void importOtherManagersCsv();
    void importFailuresChangeNothing_data();
    void importFailuresChangeNothing();
    void changesMasterPassword();
    void protectedVaults();

private:
    CliResult cli(QStringList args, const QByteArray& input = kLine, const QString& vault = QString())
    {
        return CliProcess::run(args << QStringLiteral("--vault") << (vault.isEmpty() ? m_vault : vault), input);
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // A new standard vault made by the tool.
    QString newVault(const QString& name);

    QTemporaryDir m_dir;
    QString m_fixture;
    QString m_vault;
};

QString TestCliFiles::newVault(const QString& name)
{
    const QString file = path(name);
    QFile::remove(file);
    const CliResult r = CliProcess::run({ "create", "--standard", "--email", kEmail, "--vault", file, "-q" }, kLine);
    return r.code == 0 ? file : QString();
}

void TestCliFiles::initTestCase()
{
    AppSettings::setValue(SettingsKeys::kLng, QStringLiteral("en"));
    m_fixture = newVault(QStringLiteral("fixture.qvld"));
    QVERIFY(!m_fixture.isEmpty());
}

void TestCliFiles::init()
{
    m_vault = path(QStringLiteral("vault.qvld"));
    QFile::remove(m_vault);
    QVERIFY(QFile::copy(m_fixture, m_vault));
}

void TestCliFiles::create_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");

    QTest::newRow("json") << QStringList { "--json" } << kLine << 0 << QString();
    QTest::newRow("no e-mail") << QStringList { "--no-email" } << kLine << 2 << "--email is needed";
    QTest::newRow("not an e-mail") << QStringList { "--email", "alice" } << kLine << 2
                                   << "'alice' is not an e-mail address";
    QTest::newRow("short password") << QStringList() << QByteArray("1234567\n") << 2
                                    << "the master password needs at least 8 characters";
    QTest::newRow("no password") << QStringList() << QByteArray() << 2 << "no new master password given";
    QTest::newRow("file exists") << QStringList { "--exists" } << kLine << 1 << " exists already";
    QTest::newRow("no folder") << QStringList { "--no-folder" } << kLine << 1 << "no folder ";
}

void TestCliFiles::create()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, code);
    QFETCH(QString, err);
    QString file = path(QStringLiteral("new.qvld"));
    QFile::remove(file);
    QStringList command { "create", "--standard" };
    if (!args.contains(QStringLiteral("--no-email")) && !args.contains(QStringLiteral("--email"))) {
        command << "--email"
                << "Alice@Example.com";
    }
    if (args.contains(QStringLiteral("--exists"))) {
        file = m_vault;
    }
    if (args.contains(QStringLiteral("--no-folder"))) {
        file = path(QStringLiteral("nowhere/new.qvld"));
    }
    for (const QString& a : args) {
        if (!a.startsWith(QStringLiteral("--no-")) && a != QLatin1String("--exists")) {
            command << a;
        }
    }
    const QByteArray before = fileBytes(file);
    const CliResult r = CliProcess::run(command << "--vault" << file, input);
    QCOMPARE(r.code, code);
    if (code != 0) {
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
        QCOMPARE(fileBytes(file), before);
        return;
    }
    QCOMPARE(r.json().object(),
             QJsonObject({ { "file", file }, { "email", "alice@example.com" }, { "protected", false } }));
    QCOMPARE(modeOf(file), kUserOnly);
    QCOMPARE(cli({ "ls", "--json" }, kLine, file).json().array().size(), 5);
}

void TestCliFiles::exportFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<int>("records");

    QTest::newRow("qvle") << "qvle" << QByteArray("\xEF\xBB\xBF{ \r\n\"Labels\": \r\n [{\"1\":\"Personal\"}") << 6;
    QTest::newRow("csv") << "csv" << QByteArray("\xEF\xBB\xBF\"Sample: E-mail account\",\"Username\",") << 6;
    QTest::newRow("csv-managers") << "csv-managers"
                                  << QByteArray("\"folder\",\"favorite\",\"type\",\"name\",\"notes\",\"fields\","
                                                "\"login_uri\",\"login_username\",\"login_password\",\"login_totp\"\r\n"
                                                "\"Personal\",\"\",\"login\",\"Sample: E-mail account\",")
                                  << 5;
}

void TestCliFiles::exportFormats()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, start);
    QFETCH(int, records);
    // One record in the trash: the export document keeps it, the others' CSV does not.
    QCOMPARE(cli({ "add", "Old \"quoted\", one", "--user", "x" }).code, 0);
    QCOMPARE(cli({ "rm", "6" }).code, 0);

    // An existing file others may read is replaced by one only the user can.
    const QString out = path(QStringLiteral("export.") + format);
    QVERIFY(writeFile(out, "old"));
    QVERIFY(QFile::setPermissions(out, QFile::permissions(out) | QFileDevice::ReadOther));
    const CliResult r = cli({ "export", "--format", format, "-o", out, "--json" });
    QCOMPARE(r.code, 0);
    QCOMPARE(r.json().object(), QJsonObject({ { "file", out }, { "format", format }, { "records", records } }));
    QCOMPARE(modeOf(out), kUserOnly);
    const QByteArray bytes = fileBytes(out);
    QVERIFY2(bytes.startsWith(start), bytes.left(start.size() + 40).constData());
    if (format == QLatin1String("csv-managers")) {
        // RFC 4180: quotes doubled, a line per record after the header.
        QVERIFY(!bytes.contains("Old \"\"quoted\"\", one"));
        QCOMPARE(bytes.count("\r\n\""), records);
        QVERIFY2(bytes.contains("\"Sample: Online banking\",\"Call 0800 555 0100 if the card is lost.\","
                                "\"Customer number: 40021877\nPIN: 5719\",\"https://bank.example.com\",\"\","
                                "\"8!kQ2vz#Lm\",\"\"\r\n"),
                 bytes.constData());
    } else {
        QVERIFY(bytes.contains("Old \\\"quoted\\\", one") || bytes.contains("Old \"\"quoted\"\", one"));
    }
    QCOMPARE(cli({ "export", "-f", format, "-o", out }).out,
             QStringLiteral("Exported %1 record(s) to %2\n").arg(records).arg(out));
}

void TestCliFiles::exportRefusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");

    QTest::newRow("no format") << QStringList { "-o", "x.qvle" } << 2 << "--format is needed";
    QTest::newRow("unknown format") << QStringList { "-f", "xml", "-o", "x.xml" } << 2 << "unknown format 'xml'";
    QTest::newRow("no file") << QStringList { "-f", "csv" } << 2 << "--output (-o) is needed";
    QTest::newRow("no folder") << QStringList { "-f", "csv", "-o", "nowhere/x.csv" } << 1 << "no folder ";
    QTest::newRow("the vault itself") << QStringList { "-f", "csv", "-o", "vault.qvld" } << 1
                                      << "the export would replace the vault file itself";
    QTest::newRow("wrong password") << QStringList { "-f", "csv", "-o", "x.csv", "--wrong" } << 3
                                    << "wrong e-mail or password";
}

void TestCliFiles::exportRefusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, err);
    QStringList command { "export" };
    for (int i = 0; i < args.size(); ++i) {
        const bool isFile = i > 0 && args.at(i - 1) == QLatin1String("-o");
        if (args.at(i) != QLatin1String("--wrong")) {
            command << (isFile ? path(args.at(i)) : args.at(i));
        }
    }
    const QByteArray vault = fileBytes(m_vault);
    const CliResult r = cli(command, args.contains(QStringLiteral("--wrong")) ? QByteArray("nope\n") : kLine);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
    QCOMPARE(fileBytes(m_vault), vault);
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("x.csv"))));
}

void TestCliFiles::importAddsAndSkips()
{
    QCOMPARE(cli({ "add", "Extra", "--label", "Brand new", "--user", "x" }).code, 0);
    const QString document = path(QStringLiteral("all.qvle"));
    QCOMPARE(cli({ "export", "-f", "qvle", "-o", document }).code, 0);

    // Into a new vault: every record, and the label it lacked, with the records' label ids mapped.
    const QString other = newVault(QStringLiteral("other.qvld"));
    CliResult r = cli({ "import", document, "--json" }, kLine, other);
    QCOMPARE(r.code, 0);
    QCOMPARE(
        r.json().object(),
        QJsonObject({ { "added", 1 }, { "skipped", 5 }, { "labelsAdded", 1 }, { "format", "Quiverlock (.qvle)" } }));
    QCOMPARE(cli({ "show", "Extra", "-a", "labels" }, kLine, other).out, QStringLiteral("Brand new\n"));

    // Again: nothing twice.
    r = cli({ "import", document }, kLine, other);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("Added 0 record(s), skipped 6 the vault holds already (Quiverlock (.qvle)).\n"));
    r = cli({ "import", document, "--keep-duplicates", "--json" }, kLine, other);
    QCOMPARE(
        r.json().object(),
        QJsonObject({ { "added", 6 }, { "skipped", 0 }, { "labelsAdded", 0 }, { "format", "Quiverlock (.qvle)" } }));
    QCOMPARE(cli({ "ls", "--json" }, kLine, other).json().array().size(), 12);

    // The program's own CSV comes back as it went.
    const QString csv = path(QStringLiteral("all.csv"));
    QCOMPARE(cli({ "export", "-f", "csv", "-o", csv }).code, 0);
    const QString third = newVault(QStringLiteral("third.qvld"));
    QCOMPARE(cli({ "rm", "--forever", "1" }, kLine, third).code, 0);
    r = cli({ "import", csv }, kLine, third);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("Added 2 record(s), skipped 4 the vault holds already (Quiverlock (CSV)).\n"));
    QCOMPARE(cli({ "show", "Sample: E-mail account", "-a", "password" }, kLine, third).out,
             QStringLiteral("Tulip-Harbor-42\n"));
}

void TestCliFiles::importOtherManagersCsv()
{
    const QString csv = path(QStringLiteral("bitwarden.csv"));
    QVERIFY(writeFile(csv,
                      "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,login_password,"
                      "login_totp\n,,login,Forum,\"line one\nline two\",,0,https://forum.example,carol,"
                      "\"p,w\"\"1\",\n"));
    const CliResult r = cli({ "import", csv });
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("Added 1 record(s) (Bitwarden (CSV)).\n"));
    QCOMPARE(cli({ "show", "Forum", "-a", "username", "-a", "password", "-a", "url", "-a", "notes" }).out,
             QStringLiteral("carol\np,w\"1\nhttps://forum.example\nline one\nline two\n"));
}

void TestCliFiles::importFailuresChangeNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");

    QTest::newRow("not an export document")
        << "broken.qvle" << QByteArray("{\"Labels\": [") << QStringList() << 1 << "is not an export document";
    QTest::newRow("records not objects") << "odd.qvle" << QByteArray("{\"Passwords\": [1, 2]}") << QStringList() << 1
                                         << "is not an export document";
    QTest::newRow("unknown suffix") << "records.txt" << QByteArray("a,b\n") << QStringList() << 2
                                    << "say with --type whether";
    QTest::newRow("unknown type") << "records.csv" << QByteArray("a,b\n") << QStringList { "--type", "xml" } << 2
                                  << "unknown type 'xml'";
    QTest::newRow("missing file") << "" << QByteArray() << QStringList() << 1 << "no file ";
    QTest::newRow("wrong password") << "records.csv" << QByteArray("a,b\n") << QStringList { "--wrong" } << 3
                                    << "wrong e-mail or password";
}

void TestCliFiles::importFailuresChangeNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, err);
    const QString file = path(name.isEmpty() ? QStringLiteral("missing.csv") : name);
    if (!name.isEmpty()) {
        QVERIFY(writeFile(file, content));
    }
    const bool wrong = args.removeAll(QStringLiteral("--wrong")) > 0;
    const QByteArray before = fileBytes(m_vault);
    const CliResult r = cli(QStringList { "import", file } + args, wrong ? QByteArray("nope\n") : kLine);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
    QCOMPARE(fileBytes(m_vault), before);
}

void TestCliFiles::changesMasterPassword()
{
    const CliResult tooShort = cli({ "passwd" }, kLine + "short\n");
    QCOMPARE(tooShort.code, 2);
    QCOMPARE(cli({ "passwd" }, "wrong password\nnew password\n").code, 3);

    const CliResult r = cli({ "passwd", "--json" }, kLine + "new password\n");
    QCOMPARE(r.code, 0);
    QCOMPARE(r.json().object(), QJsonObject({ { "changed", true } }));
    QCOMPARE(cli({ "ls" }).code, 3);
    QCOMPARE(cli({ "show", "1", "-a", "password" }, "new password\n").out, QStringLiteral("Tulip-Harbor-42\n"));
    QCOMPARE(cli({ "ls", "--json" }, "new password\n").json().array().size(), 5);
}

QUIVERLOCK_TEST_CORE_MAIN(TestCliFiles)

// A vault made without --standard is protected: the tool opens it with the
// e-mail address and master password only, and converts it either way.
void TestCliFiles::protectedVaults()
{
    const QString file = path(QStringLiteral("protected.qvld"));
    QFile::remove(file);
    const CliResult made = CliProcess::run({ "create", "--email", kEmail, "--vault", file, "--json" }, kLine);
    QCOMPARE(made.code, 0);
    QCOMPARE(made.json().object().value(QStringLiteral("protected")).toBool(), true);
    QCOMPARE(modeOf(file), kUserOnly);

    // The file names no account: the e-mail must be given (or be the one last unlocked).
    AppSettings::open()->remove(SettingsKeys::kLastEmail);
    const CliResult noEmail = cli({ "ls" }, kLine, file);
    QCOMPARE(noEmail.code, 2);
    QVERIFY2(noEmail.err.contains(QStringLiteral("--email")), qPrintable(noEmail.err));
    const QByteArray before = fileBytes(file);
    QCOMPARE(cli({ "ls", "--email", kEmail }, "wrong password\n", file).code, 3);
    QCOMPARE(cli({ "ls", "--email", "bob@example.com" }, kLine, file).code, 3);
    QCOMPARE(fileBytes(file), before);
    QCOMPARE(cli({ "ls", "--json", "--email", kEmail }, kLine, file).json().array().size(), 5);

    // Off: a standard vault again, same records, the account named by the file.
    QCOMPARE(cli({ "protect", "off", "--json", "--email", kEmail }, kLine, file).json().object(),
             QJsonObject({ { "protected", false } }));
    QCOMPARE(cli({ "ls", "--json" }, kLine, file).json().array().size(), 5);
    // On again.
    const CliResult on = cli({ "protect", "on" }, kLine, file);
    QCOMPARE(on.code, 0);
    QVERIFY2(on.out.contains(QStringLiteral("now protected")), qPrintable(on.out));
    QCOMPARE(cli({ "ls", "--json", "--email", kEmail }, kLine, file).json().array().size(), 5);
    QCOMPARE(modeOf(file), kUserOnly);
}

#include "TestCliFiles.moc"
