// quiverlock-cli sync through the built binary, two vault files playing two
// computers, against the folder store and the real local S3 server: verdicts,
// uploads and downloads that never overwrite the other side's changes unasked,
// a download onto a computer without a vault, and a store that cannot be reached.
#include "cli/CliProcess.h"
#include "support/AppSettings.h"
#include "support/SettingsKeys.h"
#include "util/TestHome.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

namespace {

const char kS3EndpointVariable[] = "QUIVERLOCK_S3_ENDPOINT";
const QByteArray kPassword = "correct horse";
const QByteArray kLine = kPassword + '\n';

// The engine's times are whole seconds, shared by two processes through the
// wall clock: a change meant to be newer than an upload starts a second later.
void waitForNextSecond()
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    while (QDateTime::currentSecsSinceEpoch() == now) {
        QTest::qWait(20);
    }
}

} // namespace

class TestCliSync : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void syncsTwoComputers_data();
    void syncsTwoComputers();
    void bothChangedMerges();
    void downloadWhereNoVaultIs();
    void unreachableStore();

private:
    bool useStore(const QString& store);
    CliResult cli(const QString& vault, QStringList args, const QByteArray& input = kLine)
    {
        return CliProcess::run(args << QStringLiteral("--vault") << vault, input);
    }
    QString verdict(const QString& vault)
    {
        return cli(vault, { "sync", "verify", "--json" }).json().object().value("verdict").toString();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_email;
    QString m_here;
    QString m_there;
};

void TestCliSync::init()
{
    AppSettings::open()->remove(SettingsKeys::kCloudGroup);
    qunsetenv("QUIVERLOCK_CLOUD_SECRET");
    m_dir = std::make_unique<QTemporaryDir>();
    // Every test has an account (and so a cloud object) of its own.
    m_email = QStringLiteral("user.%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128));
    m_here = m_dir->filePath(QStringLiteral("here.qvld"));
    m_there = m_dir->filePath(QStringLiteral("there.qvld"));
    QCOMPARE(CliProcess::run({ "create", "--standard", "--email", m_email, "--vault", m_here }, kLine).code, 0);
}

void TestCliSync::cleanup()
{
    m_dir.reset();
}

bool TestCliSync::useStore(const QString& store)
{
    if (store == QLatin1String("folder")) {
        AppSettings::setValue(SettingsKeys::kCloudFolder, m_dir->filePath(QStringLiteral("cloud")));
        return true;
    }
    const QString endpoint = qEnvironmentVariable(kS3EndpointVariable);
    if (endpoint.isEmpty()) {
        return false;
    }
    AppSettings::setValue(SettingsKeys::kCloudEndpoint, endpoint);
    AppSettings::setValue(SettingsKeys::kCloudAccessKeyId, QStringLiteral("S3RVER"));
    qputenv("QUIVERLOCK_CLOUD_SECRET", "S3RVER");
    return true;
}

void TestCliSync::syncsTwoComputers_data()
{
    QTest::addColumn<QString>("store");
    QTest::newRow("folder") << "folder";
    QTest::newRow("s3") << "s3";
}

void TestCliSync::syncsTwoComputers()
{
    QFETCH(QString, store);
    if (!useStore(store)) {
        QSKIP("QUIVERLOCK_S3_ENDPOINT is not set: run scripts/test, or start the local S3 server "
              "(node tests/sync/s3server/start.js <dir> <port>) and export the variable");
    }
    QCOMPARE(verdict(m_here), QStringLiteral("no-cloud-copy"));
    CliResult r = cli(m_here, { "sync", "download" });
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("the cloud has no copy of this vault")), qPrintable(r.err));

    r = cli(m_here, { "sync", "upload" });
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("Uploaded the vault.\n"));
    QCOMPARE(verdict(m_here), QStringLiteral("in-sync"));
    QCOMPARE(cli(m_here, { "sync", "verify" }).out, QStringLiteral("The vault and the cloud copy are the same.\n"));

    // The second computer has no vault yet: it takes the account's.
    r = CliProcess::run({ "sync", "download", "--email", m_email, "--vault", m_there }, kLine);
    QCOMPARE(r.code, 0);
    QCOMPARE(cli(m_there, { "ls" }).out, cli(m_here, { "ls" }).out);
    QCOMPARE(QFile::permissions(m_there) & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);

    // There: a new record, sent up.
    QCOMPARE(cli(m_there, { "add", "From there" }).code, 0);
    QCOMPARE(cli(m_there, { "sync", "upload", "--json" }).json().object(), QJsonObject({ { "uploaded", true } }));

    // Here the cloud is newer: an upload would lose the record, so it is refused.
    QCOMPARE(verdict(m_here), QStringLiteral("cloud-newer"));
    r = cli(m_here, { "sync", "upload" });
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("the cloud copy has changes this vault lacks")), qPrintable(r.err));
    QCOMPARE(cli(m_here, { "sync", "download" }).code, 0);
    QVERIFY(cli(m_here, { "ls" }).out.contains(QStringLiteral("From there")));
    QCOMPARE(verdict(m_here), QStringLiteral("in-sync"));

    // Here a change: a download would lose it, so it is refused; --force takes the cloud copy all the same.
    waitForNextSecond();
    QCOMPARE(cli(m_here, { "add", "From here" }).code, 0);
    QCOMPARE(verdict(m_here), QStringLiteral("local-newer"));
    r = cli(m_here, { "sync", "download" });
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("this vault has changes the cloud copy lacks")), qPrintable(r.err));
    QVERIFY(cli(m_here, { "ls" }).out.contains(QStringLiteral("From here")));
    QCOMPARE(cli(m_here, { "sync", "download", "--force" }).code, 0);
    QVERIFY(!cli(m_here, { "ls" }).out.contains(QStringLiteral("From here")));

    QCOMPARE(cli(m_here, { "sync", "verify", "--force" }).code, 2);
    QCOMPARE(cli(m_here, { "sync", "sideways" }).code, 2);
    QCOMPARE(cli(m_here, { "sync", "verify" }, "wrong password\n").code, 3);
}

void TestCliSync::bothChangedMerges()
{
    QVERIFY(useStore(QStringLiteral("folder")));
    QCOMPARE(cli(m_here, { "sync", "upload" }).code, 0);
    QCOMPARE(CliProcess::run({ "sync", "download", "--email", m_email, "--vault", m_there }, kLine).code, 0);
    QCOMPARE(cli(m_there, { "add", "From there" }).code, 0);
    QCOMPARE(cli(m_there, { "sync", "upload" }).code, 0);
    QCOMPARE(cli(m_here, { "add", "From here" }).code, 0);

    // Neither transfer keeps both changes: both are refused, and verify says why.
    const QJsonObject v = cli(m_here, { "sync", "verify", "--json" }).json().object();
    QCOMPARE(v.value("verdict").toString(), QStringLiteral("cloud-newer"));
    QCOMPARE(v.value("bothChanged").toBool(), true);
    QVERIFY(cli(m_here, { "sync", "verify" }).out.contains(QStringLiteral("'sync merge'")));
    for (const char* action : { "upload", "download" }) {
        const CliResult r = cli(m_here, { "sync", action });
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("both changed since the last sync")), qPrintable(r.err));
    }

    const CliResult merged = cli(m_here, { "sync", "merge", "--json" });
    QCOMPARE(merged.code, 0);
    const QJsonObject report = merged.json().object().value("report").toObject();
    QCOMPARE(merged.json().object().value("merged").toBool(), true);
    QCOMPARE(report.value("addedHere").toInt(), 1);
    QCOMPARE(report.value("addedThere").toInt(), 1);
    QCOMPARE(verdict(m_here), QStringLiteral("in-sync"));
    QCOMPARE(cli(m_here, { "sync", "merge" }).out,
             QStringLiteral("Nothing to merge: the vault and the cloud copy are the same.\n"));
    QCOMPARE(cli(m_there, { "sync", "download" }).code, 0);
    const QString list = cli(m_there, { "ls" }).out;
    QVERIFY(list.contains(QStringLiteral("From here")) && list.contains(QStringLiteral("From there")));
    QCOMPARE(list, cli(m_here, { "ls" }).out);
}

void TestCliSync::downloadWhereNoVaultIs()
{
    QVERIFY(useStore(QStringLiteral("folder")));
    CliResult r = CliProcess::run({ "sync", "download", "--email", m_email, "--vault", m_there }, kLine);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("the cloud holds no vault for ")), qPrintable(r.err));
    QCOMPARE(cli(m_here, { "sync", "upload" }).code, 0);

    r = CliProcess::run({ "sync", "download", "--vault", m_there }, kLine);
    QCOMPARE(r.code, 2);
    // The cloud's verify code weighs only the first bytes of a password: the vault itself decides.
    for (const QByteArray& wrong : { QByteArray("corrupt horse\n"), QByteArray("correct horses\n") }) {
        r = CliProcess::run({ "sync", "download", "--email", m_email, "--vault", m_there }, wrong);
        QCOMPARE(r.code, 3);
        QCOMPARE(r.err, QStringLiteral("quiverlock-cli sync: wrong e-mail or password\n"));
        QVERIFY(!QFileInfo::exists(m_there));
    }
    r = CliProcess::run({ "sync", "download", "--email", m_email.toUpper(), "--vault", m_there, "--json" }, kLine);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.json().object(), QJsonObject({ { "downloaded", true } }));
    QCOMPARE(cli(m_there, { "ls", "--json" }).json(), cli(m_here, { "ls", "--json" }).json());
}

void TestCliSync::unreachableStore()
{
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    AppSettings::setValue(SettingsKeys::kCloudEndpoint, QStringLiteral("http://127.0.0.1:%1").arg(port));
    AppSettings::setValue(SettingsKeys::kCloudAccessKeyId, QStringLiteral("S3RVER"));
    qputenv("QUIVERLOCK_CLOUD_SECRET", "S3RVER");
    for (const char* action : { "verify", "upload", "download" }) {
        const CliResult r = cli(m_here, { "sync", action });
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err, QStringLiteral("quiverlock-cli sync: the cloud store cannot be reached\n"));
    }
    QCOMPARE(cli(m_here, { "ls", "--json" }).json().array().size(), 5);
}

QUIVERLOCK_TEST_CORE_MAIN(TestCliSync)
#include "TestCliSync.moc"
