// Figures for large CSV imports: 100,000 short lines, and a header of
// 200,000 cells over rows of a few cells. Time and the process's peak memory
// must grow linearly with the file. Each case runs in its own process
// ("lines" or "header" as the argument; none runs both one after the other),
// so that the peak memory is that of the one import.
#include "support/AppSettings.h"
#include "support/SettingsKeys.h"
#include "util/TestHome.h"
#include "util/TestVault.h"
#include "vault/QVLData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <sys/resource.h>

namespace {

int g_failures = 0;

void report(const char* what, double value, double target, const char* unit)
{
    const bool ok = value < target;
    if (!ok) {
        ++g_failures;
    }
    std::printf("%-52s %10.1f %s (target < %.0f %s) %s\n", what, value, unit, target, unit, ok ? "ok" : "MISSED");
}

double peakMegabytes()
{
    struct rusage usage
    {
    };
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

// Processor time of this process so far (user and system), in milliseconds:
// on a shared machine the wall-clock time says more about the neighbours.
double cpuMs()
{
    struct rusage usage
    {
    };
    ::getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// 100,000 short lines without a header: title, user, password.
QByteArray manyLines()
{
    QByteArray csv;
    for (int i = 0; i < 100000; ++i) {
        const QByteArray n = QByteArray::number(i);
        csv += "s" + n + ",u" + n + ",p" + n + "\n";
    }
    return csv;
}

// A known header widened to 200,000 columns (the rest of no known
// meaning) over 2,000 rows of three cells.
QByteArray wideHeader()
{
    QByteArray csv = "name,password,url,username";
    for (int i = 4; i < 200000; ++i) {
        csv += ",Extra";
    }
    csv += "\n";
    for (int i = 0; i < 2000; ++i) {
        const QByteArray n = QByteArray::number(i);
        csv += "s" + n + ",p" + n + ",n" + n + "\n";
    }
    return csv;
}

int runCase(const QString& which)
{
    QVLData vault(TestHome::instance().path() + QStringLiteral("/Bench.qvld"));
    if (!TestVault::create(vault)) {
        std::printf("vault creation FAILED\n");
        return 1;
    }
    const bool lines = which == QLatin1String("lines");
    const QByteArray csv = lines ? manyLines() : wideHeader();
    const QString path = TestHome::instance().path() + QStringLiteral("/in.csv");
    if (!writeBytes(path, csv)) {
        std::printf("writing the file FAILED\n");
        return 1;
    }
    const double before = peakMegabytes();
    const double cpuBefore = cpuMs();
    QElapsedTimer t;
    t.start();
    const bool ok = vault.importFromFile(path, QStringLiteral("CSV"));
    const double wallMs = t.nsecsElapsed() / 1e6;
    const double ms = cpuMs() - cpuBefore;
    if (!ok) {
        std::printf("import FAILED\n");
        return 1;
    }
    if (lines) {
        std::printf("  file %.1f MB, process peak %.0f MB before the import\n", csv.size() / 1e6, before);
        std::printf("  wall-clock %.0f ms\n", wallMs);
        report("import of 100,000 CSV lines (processor time)", ms, 10000, "ms");
        report("  process peak memory", peakMegabytes(), 200, "MB");
    } else {
        std::printf("  file %.1f MB\n", csv.size() / 1e6);
        std::printf("  wall-clock %.0f ms\n", wallMs);
        report("import under a 200,000-cell header (processor time)", ms, 2000, "ms");
        report("  process peak memory", peakMegabytes(), 200, "MB");
    }
    return g_failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    TestHome::isolate();
    QCoreApplication app(argc, argv);
    AppSettings::setValue(SettingsKeys::kLng, QStringLiteral("en"));
    const QStringList args = app.arguments();
    if (args.size() > 1) {
        return runCase(args.at(1));
    }
    std::printf("Quiverlock CSV import benchmarks\n");
    std::fflush(stdout);
    int failures = 0;
    for (const QString& which : { QStringLiteral("lines"), QStringLiteral("header") }) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(app.applicationFilePath(), { which });
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            ++failures;
        }
    }
    std::printf("%s\n", failures == 0 ? "all targets met" : "some targets MISSED");
    return failures == 0 ? 0 : 1;
}
