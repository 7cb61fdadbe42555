// The main page with 10,000 records in a real main window on a real vault in
// a private home: the time from reading the records to a painted list, and
// the time a search takes to a painted list. Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/bin/bench_ui
#include "app/XAppMainWin.h"
#include "support/AppConstants.h"
#include "support/SystemUtils.h"
#include "util/DialogDriver.h"
#include "util/TestHome.h"
#include "util/TestVault.h"
#include "vault/QVLData.h"
#include "vault/QVLDefaultIcon.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QWebView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRecords = 10000;
constexpr int kRounds = 5;

// Paints the whole view, as the window system would show it.
void paint(XAppMainWin& win)
{
    QImage image(win.webView()->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    win.webView()->render(&painter);
}

QString records()
{
    QJsonArray list;
    for (int i = 0; i < kRecords; ++i) {
        const QJsonArray fields {
            TestVault::field(QStringLiteral("User"), QStringLiteral("user%1@example.org").arg(i), QStringLiteral("1")),
            TestVault::field(QStringLiteral("Password"), QStringLiteral("pw-%1-x9!").arg(i)),
            TestVault::field(QStringLiteral("Website"), QStringLiteral("https://site%1.example.com/login").arg(i),
                             QStringLiteral("3"))
        };
        // Each with the icon the import gives its records.
        QJsonObject record
            = TestVault::record(QStringLiteral("Account %1 %2").arg(i).arg(i % 7 == 0 ? "bank" : "shop"), fields);
        record.insert(QStringLiteral("Icon"), QVLDefaultIcon::dataUrl());
        list.append(record);
    }
    return TestVault::recordsText(list);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int shownCount(XAppMainWin& win)
{
    return DialogDriver::eval(&win, QStringLiteral("document.getElementById('listCount').textContent"))
        .toString()
        .remove(QRegExp("\\D"))
        .toInt();
}

} // namespace

int main(int argc, char** argv)
{
    TestHome::isolate();
    QApplication app(argc, argv);
    if (!SystemUtils::RegisterUiData(AppConstants::kUiDataName)) {
        std::fprintf(stderr, "ui.data missing beside the program\n");
        return 1;
    }
    TestVault::freshHome();
    QVLData& vault = QVLData::instance();
    if (!TestVault::create(vault)) {
        std::fprintf(stderr, "no vault\n");
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    if (vault.addPasswordData(records()) < 0) {
        std::fprintf(stderr, "records not added\n");
        return 1;
    }
    std::printf("vault: %d records added in %lld ms\n", kRecords, static_cast<long long>(clock.elapsed()));

    XAppMainWin win(nullptr);
    win.start();
    QCoreApplication::processEvents();

    std::vector<double> native;
    std::vector<double> nativeList;
    std::vector<double> page;
    std::vector<double> painted;
    for (int i = 0; i < kRounds; ++i) {
        clock.restart();
        const QString text = vault.getAllPasswordData();
        native.push_back(clock.nsecsElapsed() / 1e6);
        Q_UNUSED(text);
        clock.restart();
        const QString list = vault.getPasswordList();
        nativeList.push_back(clock.nsecsElapsed() / 1e6);
        Q_UNUSED(list);
        // The page reads the vault again (getPasswordList through the bridge,
        // once its loading list is up), parses, builds the sidebar and the
        // list; then a paint.
        clock.restart();
        DialogDriver::eval(&win, QStringLiteral("window.onVaultLocked(); window.onVaultUnlocked();"));
        while (!DialogDriver::eval(&win,
                                   QStringLiteral("document.getElementById('listLoading').className"
                                                  ".indexOf('hidden') >= 0"))
                    .toBool()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        page.push_back(clock.nsecsElapsed() / 1e6);
        paint(win);
        painted.push_back(clock.nsecsElapsed() / 1e6);
    }
    const int all = shownCount(win);

    // A search as typed: the input event, the page's 60 ms typing pause, the
    // filter over every record, the list, a paint. Clearing the search (the
    // clear button) refilters and lists all records at once, without a pause.
    std::vector<double> search;
    std::vector<double> clear;
    const QStringList queries = { QStringLiteral("bank"), QStringLiteral("site123"), QStringLiteral("account 99"),
                                  QStringLiteral("example"), QStringLiteral("nomatch") };
    int found = 0;
    for (const QString& q : queries) {
        clock.restart();
        DialogDriver::eval(&win,
                           QStringLiteral("var s=document.getElementById('search'); s.value='%1'; "
                                          "s.dispatchEvent(new Event('input',{bubbles:true}));")
                               .arg(q));
        // The clear button shows once the page has taken the query.
        while (DialogDriver::eval(
                   &win, QStringLiteral("document.getElementById('searchClear').className.indexOf('hidden') < 0"))
                   .toBool()
               == false) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        paint(win);
        search.push_back(clock.nsecsElapsed() / 1e6);
        found += shownCount(win);
        clock.restart();
        DialogDriver::eval(&win, QStringLiteral("document.getElementById('searchClear').click()"));
        paint(win);
        clear.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("records shown: %d\n", all);
    std::printf("getAllPasswordData (native, decrypt + JSON text): median %.1f ms\n", median(native));
    std::printf("getPasswordList (native, each icon once + order): median %.1f ms\n", median(nativeList));
    std::printf("page reads, parses and lists every record:        median %.1f ms\n", median(page));
    std::printf("  ... to a painted list:                          median %.1f ms\n", median(painted));
    std::printf("search as typed to a painted list (incl. the 60 ms typing pause): median %.1f ms"
                " (%d matches over %lld queries)\n",
                median(search), found, static_cast<long long>(queries.size()));
    std::printf("clearing the search to a painted list of all records: median %.1f ms\n", median(clear));
    return 0;
}
