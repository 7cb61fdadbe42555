// Development check only: loads the preview site (pages plus the fake bridge) from a compiled
// resource in a real QtWebKit view, runs a step list, prints every console message and
// writes a screenshot. Build and run through qtwebkit-check.sh.
// A script argument "@file" names a probe list instead (engine-probes.txt: a name, a tab, a
// script per line): each probe runs on its own and is reported as "yes" when it parsed and ran
// without an exception, "NO" otherwise.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QResource>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>
#include <QWebView>
#include <cstdio>

class Page : public QWebPage
{
public:
    int errors = 0;

protected:
    void javaScriptConsoleMessage(const QString& msg, int line, const QString& src) override
    {
        ++errors;
        std::fprintf(stderr, "console: %s (%s:%d)\n", qPrintable(msg), qPrintable(src), line);
    }
    void javaScriptAlert(QWebFrame*, const QString& msg) override
    {
        std::fprintf(stderr, "alert: %s\n", qPrintable(msg));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 6) {
        std::fprintf(stderr, "usage: rccfile url WxH out.png script\n");
        return 2;
    }
    if (!QResource::registerResource(argv[1])) {
        std::fprintf(stderr, "no resource\n");
        return 2;
    }
    const QStringList size = QString(argv[3]).split('x');
    QWebView view;
    Page* page = new Page;
    view.setPage(page);
    QWebSettings::globalSettings()->setAttribute(QWebSettings::JavascriptEnabled, true);
    QWebSettings::globalSettings()->setAttribute(QWebSettings::LocalContentCanAccessFileUrls, true);
    view.resize(size[0].toInt(), size[1].toInt());
    page->setViewportSize(view.size());
    bool done = false;
    QObject::connect(&view, &QWebView::loadFinished, [&](bool) { done = true; });
    view.load(QUrl(argv[2]));
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 10000)
        app.processEvents(QEventLoop::AllEvents, 50);
    while (t.elapsed() < 1500)
        app.processEvents(QEventLoop::AllEvents, 50);
    const QString script = QString::fromUtf8(argv[5]);
    if (script.startsWith(QLatin1Char('@'))) {
        QFile probes(script.mid(1));
        if (!probes.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "no probe file %s\n", qPrintable(script.mid(1)));
            return 2;
        }
        const QStringList lines = QString::fromUtf8(probes.readAll()).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            const int tab = line.indexOf(QLatin1Char('\t'));
            if (line.startsWith(QLatin1Char('#')) || tab < 0)
                continue;
            // A syntax error or an exception leaves the result without "ok".
            const QVariant r = page->mainFrame()->evaluateJavaScript(
                QStringLiteral("(function(){\n%1\n;return 'ok';})()").arg(line.mid(tab + 1)));
            std::printf("%-45s %s\n", qPrintable(line.left(tab)), r.toString() == QLatin1String("ok") ? "yes" : "NO");
        }
        return 0;
    }
    const QVariant r = page->mainFrame()->evaluateJavaScript(script);
    std::printf("result: %s\n", qPrintable(r.toString()));
    QElapsedTimer t2;
    t2.start();
    while (t2.elapsed() < 1500)
        app.processEvents(QEventLoop::AllEvents, 50);
    QImage img(view.size(), QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    page->mainFrame()->render(&p);
    p.end();
    img.save(argv[4]);
    std::printf("console messages: %d\n", page->errors);
    return 0;
}
