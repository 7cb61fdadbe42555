// Figures for the vault file operations on 10,000 records: CSV import, the
// two exports and compress.
#include "support/AppSettings.h"
#include "support/SettingsKeys.h"
#include "util/TestHome.h"
#include "util/TestVault.h"
#include "vault/QVLData.h"
#include "vault/QVLPassword.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

constexpr int kRecords = 10000;

int g_failures = 0;

void report(const char* what, double ms, double targetMs)
{
    const bool ok = ms < targetMs;
    if (!ok) {
        ++g_failures;
    }
    std::printf("%-52s %10.1f ms (target < %.0f ms) %s\n", what, ms, targetMs, ok ? "ok" : "MISSED");
}

void fail(const char* what)
{
    std::printf("%s FAILED\n", what);
    ++g_failures;
}

// A CSV file of the export's shape with 10,000 lines: title, three fields, a note;
// every tenth value holds a comma, quotes or a line break.
QString writeCsv(const QString& path)
{
    QByteArray csv("\xEF\xBB\xBF");
    for (int i = 0; i < kRecords; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray special
            = i % 10 == 0 ? QByteArray("with, \"\"quotes\"\"\r\nand a break") : QByteArray("plain");
        csv += "\"Account " + n + "\",\"Username\",\"user" + n + "@example.com\",\"Password\",\"pw-" + n
            + "-Xk8#q2\",\"Website\",\"https://site" + n + ".example.com/login\",\"Note\",\"" + special + "\" \r\n";
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(csv) != csv.size()) {
        return QString();
    }
    return path;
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
    std::printf("Quiverlock vault file benchmarks (%d records)\n", kRecords);

    QVLData vault(TestHome::instance().path() + QStringLiteral("/Bench.qvld"));
    if (!TestVault::create(vault)) {
        fail("vault creation");
        return 1;
    }
    const QString csv = writeCsv(TestHome::instance().path() + QStringLiteral("/in.csv"));
    QElapsedTimer t;
    t.start();
    if (!vault.importFromFile(csv, QStringLiteral("CSV"))) {
        fail("CSV import");
    }
    report("import of a 10,000-line CSV file", t.nsecsElapsed() / 1e6, 2000);

    t.start();
    if (!vault.exportToQVLE(TestHome::instance().path() + QStringLiteral("/out.qvle"))) {
        fail("export document");
    }
    report("export of 10,000+ records to an export document", t.nsecsElapsed() / 1e6, 1000);
    std::printf("  export document size %.1f MB\n", QFileInfo(TestHome::instance().path() + "/out.qvle").size() / 1e6);

    t.start();
    if (!vault.exportToCSV(TestHome::instance().path() + QStringLiteral("/out.csv"))) {
        fail("CSV export");
    }
    report("export of 10,000+ records to CSV", t.nsecsElapsed() / 1e6, 1000);

    const QString records = vault.getAllPasswordData();
    vault.closeDatabase();
    t.start();
    if (!vault.compressDatabase()) {
        fail("compress");
    }
    report("compress of a 10,000+-record vault", t.nsecsElapsed() / 1e6, 1000);
    if (vault.getAllPasswordData() != records) {
        fail("records after compress");
    }
    std::printf("  vault file size %.1f MB\n", QFileInfo(vault.dataFilePath()).size() / 1e6);

    std::printf("%s\n", g_failures == 0 ? "all targets met" : "some targets MISSED");
    return g_failures == 0 ? 0 : 1;
}
