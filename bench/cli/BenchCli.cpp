// quiverlock-cli beside keepassxc-cli, in one run on the same 10,000 records,
// each command timed as a whole process (start, password from standard
// input, unlock, read, print): `ls` against `keepassxc-cli ls -R` and `show`
// against `keepassxc-cli show`. The KeePassXC database is made by
// `keepassxc-cli import` of a generated KeePass XML file, with the AES-KDF
// it picks by default. scripts/bench installs Debian's keepassxc for this.
//
// The same records are then timed in a protected vault (the standard one
// converted the way the program converts it), opened with --email: its file
// key costs one Argon2id derivation, measured here in this process.
//
// Targets: each Quiverlock command at least twice as fast as KeePassXC's on a
// standard vault, and on a protected vault no slower than KeePassXC's command
// plus one derivation.
#include "util/TestHome.h"
#include "vault/QVLData.h"
#include "vault/QVLFileKey.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRecords = 10000;
constexpr int kRuns = 7;
constexpr int kDerivations = 7;
constexpr double kTargetRatio = 2.0;
constexpr double kProtectedTargetRatio = 1.0;
const QString kEmail = QStringLiteral("bench@example.com");
const QByteArray kPassword = "bench master password";
const QString kShown = QStringLiteral("Account 05000");

int g_failures = 0;

struct Entry
{
    QString title;
    QString user;
    QString password;
    QString url;
    QString note;
};

QList<Entry> entries()
{
    QRandomGenerator rng(42);
    static const char alphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789!#%&*+-=?@";
    QList<Entry> list;
    for (int i = 0; i < kRecords; ++i) {
        QString password;
        for (int c = 0; c < 20; ++c) {
            password += QLatin1Char(alphabet[rng.bounded(int(sizeof(alphabet) - 1))]);
        }
        list << Entry { QStringLiteral("Account %1").arg(i, 5, 10, QLatin1Char('0')),
                        QStringLiteral("user%1@example.com").arg(i), password,
                        QStringLiteral("https://site%1.example.com/login").arg(i), QStringLiteral("Note %1").arg(i) };
    }
    return list;
}

// The records as the pages' editor makes them (user name, password, web address, a note).
bool makeVault(const QString& path, const QList<Entry>& list)
{
    QVLData vault(path, QStringLiteral("BenchCliVault"));
    if (!vault.createNewQVLData(kEmail, QString(), QString::fromUtf8(kPassword))) {
        return false;
    }
    QJsonArray records;
    for (const Entry& e : list) {
        const auto field = [](const char* title, const char* type, const QString& value) {
            return QJsonObject { { "Title", title }, { "Type", type }, { "value", value }, { "expiredatas", "0" } };
        };
        records << QJsonObject {
            { "Title", e.title },
            { "Labels", "" },
            { "IconBGColor", "" },
            { "Icon", "" },
            { "TimeStamp", "" },
            { "ExternSeting", "" },
            { "Fields",
              QJsonObject {
                  { "Fields",
                    QJsonArray { field("User name", "1", e.user), field("Password", "2", e.password),
                                 field("Website", "3", e.url) } },
                  { "Note",
                    QJsonArray { QJsonObject { { "Text", QString::fromLatin1(e.note.toUtf8().toBase64()) } } } } } },
        };
    }
    const bool added
        = vault.addPasswordData(QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact))) > 0;
    vault.closeDatabase();
    return added;
}

// A protected copy of the standard vault at standardPath: unlocked and
// converted as the options page converts it.
bool makeProtectedVault(const QString& standardPath, const QString& path)
{
    if (!QFile::copy(standardPath, path)) {
        return false;
    }
    QVLData vault(path, QStringLiteral("BenchCliProtectedVault"));
    const bool done = vault.unlock(kEmail, QString::fromUtf8(kPassword)) == QVLData::UnlockResult::Unlocked
        && vault.protectVault(QString::fromUtf8(kPassword)) == QVLData::ChangeResult::Done && vault.isProtected();
    vault.lock();
    return done && QVLData::fileKind(path) == QVLData::FileKind::Protected;
}

// The median time of kDerivations derivations of the file key, as unlocking
// a protected vault derives it.
double derivationMs()
{
    QVector<double> times;
    for (int i = 0; i < kDerivations; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!QVLFileKey::derive(kEmail, QString::fromUtf8(kPassword))) {
            return -1;
        }
        times << timer.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

QString xmlText(const QString& text)
{
    return text.toHtmlEscaped();
}

QByteArray uuid()
{
    return QUuid::createUuid().toRfc4122().toBase64();
}

// The same records as a KeePass 2 XML file.
QByteArray keePassXml(const QList<Entry>& list)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n<KeePassFile>\n"
                     "<Meta><Generator>bench</Generator><DatabaseName>bench</DatabaseName></Meta>\n<Root>\n"
                     "<Group><UUID>"
        + uuid() + "</UUID><Name>Root</Name>\n";
    for (const Entry& e : list) {
        const auto string = [](const char* key, const QString& value, bool protectInMemory = false) {
            return QByteArray("<String><Key>") + key + "</Key><Value"
                + (protectInMemory ? " ProtectInMemory=\"True\"" : "") + ">" + xmlText(value).toUtf8()
                + "</Value></String>";
        };
        xml += "<Entry><UUID>" + uuid() + "</UUID>" + string("Title", e.title) + string("UserName", e.user)
            + string("Password", e.password, true) + string("URL", e.url) + string("Notes", e.note) + "</Entry>\n";
    }
    return xml + "</Group>\n</Root>\n</KeePassFile>\n";
}

// Runs a program to its end with input; its wall time in milliseconds, -1 on failure.
double runOnce(const QString& program, const QStringList& args, const QByteArray& input, QByteArray* out = nullptr)
{
    QProcess p;
    QElapsedTimer timer;
    timer.start();
    p.start(program, args);
    if (!p.waitForStarted(30000)) {
        return -1;
    }
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return -1;
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    if (out) {
        *out = p.readAllStandardOutput();
    }
    return ms;
}

// The median of kRuns runs after one run that warms the file cache.
double median(const QString& program, const QStringList& args, const QByteArray& input, int* lines)
{
    QByteArray out;
    if (runOnce(program, args, input, &out) < 0) {
        return -1;
    }
    *lines = out.count('\n');
    QVector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const double ms = runOnce(program, args, input);
        if (ms < 0) {
            return -1;
        }
        times << ms;
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

void compare(const char* what, double ours, int ourLines, double theirs, int theirLines)
{
    std::printf("%-34s %9.1f ms  (%d lines)\n", qPrintable(QStringLiteral("quiverlock-cli %1").arg(what)), ours,
                ourLines);
    if (theirs < 0) {
        std::printf("%-34s %12s\n", qPrintable(QStringLiteral("keepassxc-cli %1").arg(what)), "not run");
        return;
    }
    const double ratio = theirs / ours;
    const bool ok = ratio >= kTargetRatio;
    if (!ok) {
        ++g_failures;
    }
    std::printf("%-34s %9.1f ms  (%d lines)\n", qPrintable(QStringLiteral("keepassxc-cli %1").arg(what)), theirs,
                theirLines);
    std::printf("%-34s %9.2f x   (target >= %.1f x) %s\n", "  ratio", ratio, kTargetRatio, ok ? "ok" : "MISSED");
}

// A command on the protected vault against KeePassXC's same command plus one
// derivation (the protected vault's extra work by design).
void compareProtected(const char* what, double ours, int ourLines, double theirs, double derivation)
{
    std::printf("%-34s %9.1f ms  (%d lines)\n", qPrintable(QStringLiteral("quiverlock-cli %1 (protected)").arg(what)),
                ours, ourLines);
    if (theirs < 0) {
        std::printf("%-34s %12s\n", qPrintable(QStringLiteral("keepassxc-cli %1 + derivation").arg(what)), "not run");
        return;
    }
    const double allowed = theirs + derivation;
    const double ratio = allowed / ours;
    const bool ok = ratio >= kProtectedTargetRatio;
    if (!ok) {
        ++g_failures;
    }
    std::printf("%-34s %9.1f ms  (%.1f + %.1f)\n",
                qPrintable(QStringLiteral("keepassxc-cli %1 + derivation").arg(what)), allowed, theirs, derivation);
    std::printf("%-34s %9.2f x   (target >= %.1f x) %s\n", "  ratio", ratio, kProtectedTargetRatio,
                ok ? "ok" : "MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    TestHome::isolate();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString cli = QStringLiteral(QUIVERLOCK_BIN_DIR "/quiverlock-cli");
    const QString keepassxc = QStandardPaths::findExecutable(QStringLiteral("keepassxc-cli"));
    const QList<Entry> list = entries();

    const QString vault = dir.filePath(QStringLiteral("bench.qvld"));
    if (!makeVault(vault, list)) {
        std::fprintf(stderr, "the vault could not be made\n");
        return 1;
    }
    const QString protectedVault = dir.filePath(QStringLiteral("bench-protected.qvld"));
    if (!makeProtectedVault(vault, protectedVault)) {
        std::fprintf(stderr, "the protected vault could not be made\n");
        return 1;
    }
    QString database;
    if (keepassxc.isEmpty()) {
        std::printf("keepassxc-cli is not installed (scripts/bench installs Debian's keepassxc): Quiverlock alone\n");
    } else {
        const QString xml = dir.filePath(QStringLiteral("bench.xml"));
        QFile file(xml);
        if (!file.open(QIODevice::WriteOnly) || file.write(keePassXml(list)) < 0) {
            return 1;
        }
        file.close();
        database = dir.filePath(QStringLiteral("bench.kdbx"));
        const double imported
            = runOnce(keepassxc, { "import", "-q", "-p", xml, database }, kPassword + '\n' + kPassword + '\n');
        if (imported < 0) {
            return 1;
        }
        QByteArray info;
        runOnce(keepassxc, { "db-info", "-q", database }, kPassword + '\n', &info);
        for (const QByteArray& line : info.split('\n')) {
            if (line.startsWith("KDF:") || line.startsWith("Cipher:")) {
                std::printf("KeePassXC database: %s\n", line.constData());
            }
        }
    }
    std::printf("%d records, median of %d runs of each whole process\n", kRecords, kRuns);

    const QByteArray input = kPassword + '\n';
    int ourLines = 0;
    int theirLines = 0;
    double ours = median(cli, { "ls", "--vault", vault }, input, &ourLines);
    const double theirLs
        = database.isEmpty() ? -1 : median(keepassxc, { "ls", "-R", "-q", database }, input, &theirLines);
    if (ours < 0) {
        return 1;
    }
    compare("ls", ours, ourLines, theirLs, theirLines);

    ours = median(cli, { "show", kShown, "--vault", vault }, input, &ourLines);
    const double theirShow
        = database.isEmpty() ? -1 : median(keepassxc, { "show", "-q", database, kShown }, input, &theirLines);
    if (ours < 0) {
        return 1;
    }
    compare("show", ours, ourLines, theirShow, theirLines);

    const double derivation = derivationMs();
    if (derivation < 0) {
        std::fprintf(stderr, "the key derivation failed\n");
        return 1;
    }
    std::printf("%-34s %9.1f ms  (Argon2id, 64 MiB, 10 passes; median of %d)\n", "one key derivation", derivation,
                kDerivations);
    ours = median(cli, { "ls", "--vault", protectedVault, "--email", kEmail }, input, &ourLines);
    if (ours < 0) {
        return 1;
    }
    compareProtected("ls", ours, ourLines, theirLs, derivation);
    ours = median(cli, { "show", kShown, "--vault", protectedVault, "--email", kEmail }, input, &ourLines);
    if (ours < 0) {
        return 1;
    }
    compareProtected("show", ours, ourLines, theirShow, derivation);

    ours = median(cli, { "--version" }, QByteArray(), &ourLines);
    std::printf("%-34s %9.1f ms  (start and end, no vault)\n", "quiverlock-cli --version", ours);
    return g_failures == 0 ? 0 : 1;
}
