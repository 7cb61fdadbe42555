// Figures for the vault store: cipher throughput, the cost of letting the
// event loop run, and the record operations on a vault of 10,000 records.
#include "support/AppSettings.h"
#include "support/SettingsKeys.h"
#include "util/TestHome.h"
#include "util/TestVault.h"
#include "vault/KAZAES.h"
#include "vault/QVLData.h"
#include "vault/QVLEventPump.h"
#include "vault/QVLHealthCheck.h"
#include "vault/QVLPassword.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTimer>
#include <cstdio>

namespace {

constexpr int kRecords = 10000;

int g_failures = 0;

void report(const char* what, double value, const char* unit, double target, bool lowerIsBetter)
{
    const bool ok = lowerIsBetter ? value < target : value > target;
    if (!ok) {
        ++g_failures;
    }
    std::printf("%-46s %10.1f %-5s (target %s %.0f %s) %s\n", what, value, unit, lowerIsBetter ? "<" : ">", target,
                unit, ok ? "ok" : "MISSED");
}

void info(const char* what, double value, const char* unit)
{
    std::printf("%-46s %10.3f %s\n", what, value, unit);
}

QString randomText(QRandomGenerator& rng, int n)
{
    static const char alphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789!#%&*+-=?@";
    QString s;
    for (int i = 0; i < n; ++i) {
        s += QLatin1Char(alphabet[rng.bounded(int(sizeof(alphabet) - 1))]);
    }
    return s;
}

QString recordsJson(int count, double* averageFieldBytes)
{
    QRandomGenerator rng(42);
    QJsonArray records;
    qint64 fieldBytes = 0;
    for (int i = 0; i < count; ++i) {
        const auto field = [](const QString& title, const QString& value) {
            return QJsonObject { { "Title", title }, { "Type", "6" }, { "value", value }, { "expiredatas", "0" } };
        };
        const QJsonObject fields {
            { "Fields",
              QJsonArray { field("Username", QStringLiteral("user%1@example.com").arg(i)),
                           field("Password", randomText(rng, 20)),
                           field("Website", QStringLiteral("https://site%1.example.com/login").arg(i)) } },
            { "Note",
              QJsonArray { QJsonObject { { "Text", QString::fromLatin1(randomText(rng, 12).toUtf8().toBase64()) } } } }
        };
        fieldBytes += QJsonDocument(fields).toJson(QJsonDocument::Compact).size();
        records.append(QJsonObject { { "Title", QStringLiteral("Account %1").arg(i) },
                                     { "Labels", QString::number(1 + i % 4) },
                                     { "IconBGColor", "#1565C0" },
                                     { "Icon", "" },
                                     { "TimeStamp", "" },
                                     { "ExternSeting", "" },
                                     { "Fields", fields } });
    }
    *averageFieldBytes = double(fieldBytes) / count;
    return QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact));
}

void benchCipher()
{
    const KAZLIB::KAZAES aes(QByteArray("3f2a"));
    QByteArray plain(64 * 1024 * 1024, Qt::Uninitialized);
    for (int i = 0; i < plain.size(); ++i) {
        plain[i] = char(i * 131);
    }
    QElapsedTimer t;
    t.start();
    const QByteArray cipher = aes.encryptBytes(plain);
    const double encMs = t.nsecsElapsed() / 1e6;
    t.start();
    const QByteArray back = aes.decryptBytes(cipher);
    const double decMs = t.nsecsElapsed() / 1e6;
    if (back != plain) {
        std::printf("cipher round trip FAILED\n");
        ++g_failures;
    }
    const double mb = plain.size() / 1e6;
    report("KAZAES encryptBytes (64 MB)", mb / (encMs / 1000), "MB/s", 100, false);
    report("KAZAES decryptBytes (64 MB)", mb / (decMs / 1000), "MB/s", 100, false);

    // Strings of record size, one cipher object each (as the program builds them).
    const QString text = QString(300, QLatin1Char('x'));
    const QString key = QStringLiteral("0123456789abcdef0123456789abcdef");
    constexpr int n = 20000;
    t.start();
    for (int i = 0; i < n; ++i) {
        QVLPassword::decrypt(QVLPassword::encrypt(text, key), key);
    }
    info("encrypt+decrypt of a 300-byte string", t.nsecsElapsed() / 1e3 / n, "us");
}

void benchEventLoop()
{
    // What one event-loop pass costs against the work of one 16-byte block.
    constexpr int passes = 100000;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < passes; ++i) {
        QCoreApplication::processEvents();
    }
    const double passNs = double(t.nsecsElapsed()) / passes;

    const KAZLIB::KAZAES aes(QByteArray("3f2a"));
    uchar block[16] = {};
    constexpr int blocks = 4000000;
    t.start();
    for (int i = 0; i < blocks; ++i) {
        aes.encryptBlock(block, block);
    }
    const double blockNs = double(t.nsecsElapsed()) / blocks;
    info("processEvents(), one pass (idle queue)", passNs, "ns");
    info("encryptBlock, one 16-byte block", blockNs, "ns");
    info("  -> a pass per block would cost (x work)", passNs / blockNs, "");

    // With a repainting widget and a timer the pass costs more still.
    QTimer busy;
    busy.start(0);
    t.start();
    for (int i = 0; i < 10000; ++i) {
        QCoreApplication::processEvents();
    }
    info("processEvents() with a 0 ms timer pending", double(t.nsecsElapsed()) / 10000, "ns");
    busy.stop();
}

void benchVault(const QString& folder)
{
    double averageFieldBytes = 0;
    const QString json = recordsJson(kRecords, &averageFieldBytes);
    info("average fields bytes per record", averageFieldBytes, "bytes");

    QVLData vault(folder + QStringLiteral("/Bench.qvld"));
    if (!TestVault::create(vault)) {
        std::printf("vault creation FAILED\n");
        ++g_failures;
        return;
    }
    const quint64 passesBefore = QVLEventPump::passes();
    QElapsedTimer t;
    t.start();
    const int lastId = vault.addPasswordData(json);
    const double addMs = t.nsecsElapsed() / 1e6;
    if (lastId < kRecords) {
        std::printf("addPasswordData FAILED (%d)\n", lastId);
        ++g_failures;
    }
    report("addPasswordData, 10,000 records in one call", addMs, "ms", 1500, true);
    info("  event-loop passes during it", double(QVLEventPump::passes() - passesBefore), "");

    QString list;
    t.start();
    list = vault.getAllPasswordData();
    info("getAllPasswordData, first call after the insert", t.nsecsElapsed() / 1e6, "ms");
    double best = 1e9;
    const int rounds
        = qEnvironmentVariableIntValue("BENCH_LIST_ROUNDS") > 0 ? qEnvironmentVariableIntValue("BENCH_LIST_ROUNDS") : 5;
    for (int i = 0; i < rounds; ++i) {
        t.start();
        list = vault.getAllPasswordData();
        best = qMin(best, t.nsecsElapsed() / 1e6);
    }
    const QJsonDocument parsed = QJsonDocument::fromJson(list.toUtf8());
    if (!parsed.isArray() || parsed.array().size() < kRecords) {
        std::printf("record list FAILED\n");
        ++g_failures;
    }
    report("getAllPasswordData, 10,000+ records (best of 5)", best, "ms", 150, true);
    {
        // Its parts: reading the rows alone, and decrypting the fields alone.
        QSqlQuery q(vault.database());
        q.setForwardOnly(true);
        QStringList stored;
        t.start();
        q.exec(QStringLiteral("SELECT * FROM tb_password ORDER BY id"));
        while (q.next()) {
            for (int c = 0; c < 10; ++c) {
                stored.append(q.value(c).toString());
            }
        }
        info("  of which reading the rows (SQL)", t.nsecsElapsed() / 1e6, "ms");
        const KAZLIB::KAZAES aes(QVLPassword::instance().key().toLocal8Bit());
        t.start();
        for (int i = 9; i < stored.size(); i += 10) {
            aes.decryptString(stored.at(i));
        }
        info("  of which decrypting the fields", t.nsecsElapsed() / 1e6, "ms");
    }
    info("  list text size", list.size() / 1e6, "M chars");

    // The password health check, end to end: decrypting every record, the
    // estimates, the report's text as the page slot returns it, and its parse.
    {
        vault.healthCheck().forget();
        t.start();
        const QString healthText = vault.getPasswordHealth();
        const QJsonDocument doc = QJsonDocument::fromJson(healthText.toUtf8());
        const double firstMs = t.nsecsElapsed() / 1e6;
        if (doc.object().value(QStringLiteral("checked")).toInt() < kRecords) {
            std::printf("health check FAILED\n");
            ++g_failures;
        }
        report("password health, 10,000+ records (first check)", firstMs, "ms", 1000, true);
        t.start();
        QJsonDocument::fromJson(vault.getPasswordHealth().toUtf8());
        report("password health, again (estimates kept)", t.nsecsElapsed() / 1e6, "ms", 1000, true);
        t.start();
        vault.getPasswordUses(QStringLiteral("not used anywhere"), QString());
        info("records using a password (editor's warning, from the last report)", t.nsecsElapsed() / 1e6, "ms");
        vault.closeDatabase();
        t.start();
        vault.getPasswordUses(QStringLiteral("not used anywhere"), QString());
        info("  the same after the vault was written or opened again (a pass over the records)", t.nsecsElapsed() / 1e6,
             "ms");
    }

    t.start();
    const bool changed = vault.resetPassword(QStringLiteral("a new bench password"));
    const double changeMs = t.nsecsElapsed() / 1e6;
    if (!changed || vault.getAllPasswordData() != list) {
        std::printf("password change FAILED\n");
        ++g_failures;
    }
    report("password change, 10,000+ records", changeMs, "ms", 1500, true);

    // A fresh start: open, log in, read the list (every page decrypted once).
    vault.closeDatabase();
    QVLPassword::instance().clearKey();
    t.start();
    const bool loggedIn = vault.checkPassword(TestVault::kEmail, QStringLiteral("a new bench password"));
    info("open + login (key derivation of the file key)", t.nsecsElapsed() / 1e6, "ms");
    t.start();
    const QString cold = vault.getAllPasswordData();
    info("getAllPasswordData, first after a fresh open", t.nsecsElapsed() / 1e6, "ms");
    if (!loggedIn || cold != list) {
        std::printf("reopen FAILED\n");
        ++g_failures;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Settings and documents of a throw-away home, never the user's.
    TestHome::isolate();
    QApplication app(argc, argv);
    AppSettings::setValue(SettingsKeys::kLng, QStringLiteral("en"));

    std::printf("Quiverlock vault benchmarks\n");
    benchCipher();
    benchEventLoop();
    benchVault(TestHome::instance().path());
    std::printf("%s\n", g_failures == 0 ? "all targets met" : "some targets MISSED");
    return g_failures == 0 ? 0 : 1;
}
