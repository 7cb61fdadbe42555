// Unlocking vaults of 1,000 to 50,000 realistic records in the real main
// window (offscreen), each case in a fresh process so that its peak memory is
// its own:
//   bench_scale                 every case, as a table
//   bench_scale KIND N          one case (KIND: imported, legacy, editor, protected)
// protected: the imported records in a protected vault, whose login adds one
// key derivation (and nothing else should).
// A case's home (made once by scale_make_home under $TMPDIR) is copied and
// the program's start is run: the real login dialog, where the master
// password is filled in and Unlock clicked, then the main window. Figures,
// from the click on Unlock:
//   first frame   the window's first paint (frame, sidebar, loading list)
//   list painted  the records listed and painted
//   cpu           the process's processor time from the click to the painted
//                 list (on a busy machine a steadier figure than the clock)
//   peak          the process's peak resident memory (VmHWM) at that point
//   idle          its resident memory 5 s later
//   stall         the longest time in those 5 s that the window could not
//                 handle an event (the health check runs then)
// then, on the live page, the parts of a reading (the vault's text, parsing,
// making the records) and the cost of the title order: the vault's sort by
// lower-case keys, a full sort in the page (what a page without the vault's order would
// pay) and placing one changed record.
#include "ScaleData.h"
#include "app/LoginDialog.h"
#include "app/XAppMainWin.h"
#include "support/AppConstants.h"
#include "support/SystemUtils.h"
#include "util/DialogDriver.h"
#include "vault/QVLData.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebView>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char* const kCases[][2]
    = { { "imported", "1000" },   { "imported", "10000" }, { "imported", "50000" }, { "legacy", "10000" },
        { "protected", "10000" }, { "editor", "10000" },   { "editor", "50000" } };

QString workDir()
{
    return QDir::tempPath() + QStringLiteral("/quiverlock-bench-scale");
}

long statusKib(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

// The process's processor time (user and system) in ms, less since.
double cpuMsSince(double since)
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime) - since;
}

// Copies a folder tree.
bool copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& info : QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + info.fileName();
        if (info.isDir() ? !copyTree(info.filePath(), target) : !QFile::copy(info.filePath(), target)) {
            return false;
        }
    }
    return true;
}

// The case's home, made once by scale_make_home in bin.
QString templateHome(const QString& bin, const QString& kind, int n)
{
    const QString dir = QStringLiteral("%1/templates/%2-%3").arg(workDir(), kind).arg(n);
    if (QFile::exists(dir + QStringLiteral("/ready"))) {
        return dir;
    }
    QDir(dir).removeRecursively();
    const bool imported = kind == QLatin1String("legacy") || kind == QLatin1String("protected");
    QStringList args { dir, imported ? QStringLiteral("imported") : kind, QString::number(n) };
    if (kind == QLatin1String("protected")) {
        args << QStringLiteral("--protected");
    }
    if (kind == QLatin1String("legacy")) {
        args << QStringLiteral("--legacy-icon")
             << QStringLiteral(QUIVERLOCK_SOURCE_DIR "/bench/scale/legacy-icon48.png");
    }
    if (QProcess::execute(bin + QStringLiteral("/scale_make_home"), args) != 0) {
        return QString();
    }
    QFile ready(dir + QStringLiteral("/ready"));
    ready.open(QIODevice::WriteOnly);
    return dir;
}

// Records when the window's view is painted for the first time.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(const QElapsedTimer& clock)
        : m_clock(clock)
    {
    }
    double ms = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (ms < 0 && event->type() == QEvent::Paint) {
            // Measured once the paint is done.
            QTimer::singleShot(0, this, [this] {
                if (ms < 0) {
                    ms = m_clock.nsecsElapsed() / 1e6;
                }
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer& m_clock;
};

void paint(XAppMainWin& win)
{
    QImage image(win.webView()->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    win.webView()->render(&painter);
}

// The parts of a reading on the live page, and the page's sorts.
const char kPageProbe[] = R"JS((function () {
  var B = QV.bridge, R = QV.records, t = [Date.now()];
  var text = B.app('getPasswordList', [], '');
  t.push(Date.now());
  var chars = text.length;
  var p = QV.parse.recordsByTitle(text);
  text = null;
  t.push(Date.now());
  var recs = new Array(p.records.length);
  for (var i = 0; i < recs.length; i++) recs[i] = R.fromVault(p.records[i], p.icons);
  t.push(Date.now());
  var shuffled = recs.slice().reverse();
  shuffled.sort(R.compare);
  t.push(Date.now());
  var moved = recs.pop();
  moved.title = 'M ' + moved.title;
  recs.splice(R.insertionPlace(recs, moved, R.compare), 0, moved);
  t.push(Date.now());
  var sorted = true;
  for (var j = 1; j < recs.length; j++) if (R.compare(recs[j - 1], recs[j]) > 0) { sorted = false; break; }
  return JSON.stringify({ text: t[1] - t[0], chars: chars, parse: t[2] - t[1], build: t[3] - t[2], pageSort: t[4] - t[3],
                          place: t[5] - t[4], ordered: p.ordered && sorted, records: recs.length });
})())JS";

int runCase(int argc, char** argv, const QString& kind, int n)
{
    const QString tmpl = templateHome(QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath(), kind, n);
    if (tmpl.isEmpty()) {
        std::fprintf(stderr, "no home for %s-%d\n", qPrintable(kind), n);
        return 1;
    }
    QTemporaryDir home;
    if (!copyTree(tmpl, home.path())) {
        return 1;
    }
    ScaleData::useHome(home.path());
    QApplication app(argc, argv);
    if (!SystemUtils::RegisterUiData(AppConstants::kUiDataName)) {
        std::fprintf(stderr, "ui.data missing beside the program\n");
        return 1;
    }
    // The login dialog as the program shows it; the click on Unlock starts the clock.
    QElapsedTimer clock;
    double cpuAtClick = 0;
    LoginDialog::install();
    DialogDriver::whenDialog(QStringLiteral("login.html"), [&clock, &cpuAtClick](XPopupDialog* dialog) {
        DialogDriver::eval(
            dialog, QStringLiteral("document.getElementById('loginPassword').value = '%1';").arg(ScaleData::kPassword));
        clock.start();
        cpuAtClick = cpuMsSince(0);
        DialogDriver::eval(dialog, QStringLiteral("document.getElementById('loginGo').click();"));
    });
    if (!QVLData::instance().initQVLData()) {
        std::fprintf(stderr, "not unlocked\n");
        return 1;
    }
    const double loginMs = clock.nsecsElapsed() / 1e6;
    FirstPaint firstPaint(clock);
    XAppMainWin win(nullptr);
    win.webView()->installEventFilter(&firstPaint);
    win.start();
    const QString listed = QStringLiteral("document.getElementById('listLoading').className.indexOf('hidden') >= 0 "
                                          "&& document.getElementById('listCount').textContent !== ''");
    while (!DialogDriver::eval(&win, listed).toBool()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        if (clock.elapsed() > 120000) {
            std::fprintf(stderr, "the list never came\n");
            return 1;
        }
    }
    paint(win);
    const double paintedMs = clock.nsecsElapsed() / 1e6;
    const double cpuMs = cpuMsSince(cpuAtClick);
    const long peak = statusKib("VmHWM:");
    QEventLoop idle;
    QTimer::singleShot(5000, &idle, &QEventLoop::quit);
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 stallMs = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout,
                     [&sinceTick, &stallMs] { stallMs = qMax(stallMs, sinceTick.restart()); });
    ticks.start(5);
    idle.exec();
    ticks.stop();
    const long idleKib = statusKib("VmRSS:");

    // The parts, on the live page (a second reading), and the vault's sort of the titles.
    const QJsonObject parts
        = QJsonDocument::fromJson(DialogDriver::eval(&win, QString::fromLatin1(kPageProbe)).toString().toUtf8())
              .object();
    QStringList titles;
    for (const ScaleData::Entry& e : ScaleData::entries(n)) {
        titles << e.title;
    }
    QElapsedTimer sortClock;
    sortClock.start();
    std::vector<QString> keys;
    keys.reserve(size_t(titles.size()));
    for (const QString& title : titles) {
        keys.push_back(title.toLower());
    }
    std::vector<int> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = int(i);
    }
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    const double nativeSortMs = sortClock.nsecsElapsed() / 1e6;

    std::printf("%s-%d login=%.0f first=%.0f painted=%.0f cpu=%.0f peak=%ld idle=%ld stall=%lld text=%d chars=%d "
                "parse=%d build=%d "
                "vaultsort=%.0f pagesort=%d place=%d ordered=%d\n",
                qPrintable(kind), n, loginMs, firstPaint.ms, paintedMs, cpuMs, peak / 1024, idleKib / 1024,
                static_cast<long long>(stallMs), parts.value("text").toInt(), parts.value("chars").toInt(),
                parts.value("parse").toInt(), parts.value("build").toInt(), nativeSortMs,
                parts.value("pageSort").toInt(), parts.value("place").toInt(), parts.value("ordered").toBool() ? 1 : 0);
    return 0;
}

QString field(const QString& line, const QString& name)
{
    for (const QString& part : line.split(QLatin1Char(' '))) {
        if (part.startsWith(name + QLatin1Char('='))) {
            return part.mid(name.size() + 1);
        }
    }
    return QStringLiteral("?");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (argc >= 3) {
        return runCase(argc, argv, QString::fromLocal8Bit(argv[1]), QByteArray(argv[2]).toInt());
    }
    QCoreApplication app(argc, argv);
    QFile load(QStringLiteral("/proc/loadavg"));
    std::printf("Unlocking at scale in the main window (offscreen), a fresh process per case; times in ms from the\n"
                "password accepted, memory in MiB; load average %s\n",
                load.open(QIODevice::ReadOnly) ? load.readAll().split(' ').value(0).constData() : "?");
    std::printf("%-15s %7s %7s %8s %6s %6s %6s %6s | %6s %9s %6s %6s %9s %9s %6s\n", "case", "login", "first",
                "painted", "cpu", "peak", "idle", "stall", "text", "chars", "parse", "build", "vaultsort", "pagesort",
                "place");
    int failures = 0;
    for (const auto& c : kCases) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), { QString::fromLatin1(c[0]), QString::fromLatin1(c[1]) });
        child.waitForFinished(600000);
        // The figures are the last line (a home made on the way prints its own first).
        const QString line
            = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed().section(QLatin1Char('\n'), -1);
        if (child.exitCode() != 0 || line.isEmpty()) {
            std::printf("%s-%s FAILED\n", c[0], c[1]);
            ++failures;
            continue;
        }
        std::vector<QByteArray> held; // keeps each figure's text alive until the row is printed
        held.reserve(20);
        const auto f = [&line, &held](const char* name) {
            held.push_back(field(line, QLatin1String(name)).toLocal8Bit());
            return held.back().constData();
        };
        std::printf("%-15s %7s %7s %8s %6s %6s %6s %6s | %6s %9s %6s %6s %9s %9s %6s%s\n",
                    qPrintable(line.section(QLatin1Char(' '), 0, 0)), f("login"), f("first"), f("painted"), f("cpu"),
                    f("peak"), f("idle"), f("stall"), f("text"), f("chars"), f("parse"), f("build"), f("vaultsort"),
                    f("pagesort"), f("place"),
                    field(line, QStringLiteral("ordered")) == QLatin1String("1") ? "" : "  (list NOT in title order)");
    }
    return failures == 0 ? 0 : 1;
}
