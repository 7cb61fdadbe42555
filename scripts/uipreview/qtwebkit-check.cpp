// Development check only: loads the preview site (pages plus the fake bridge) from a compiled
// resource in a real QtWebKit view, runs a step list, prints every console message and
// writes a screenshot. Build and run through qtwebkit-check.sh.
#include <QApplication>
#include <QElapsedTimer>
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
    const QVariant r = page->mainFrame()->evaluateJavaScript(QString::fromUtf8(argv[5]));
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
