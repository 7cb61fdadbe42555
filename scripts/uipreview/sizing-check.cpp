// Development check only: a hidden frameless window with a web view in a grid layout, as the
// popup dialogs are built, loads a page and reports the size the dialog would take from the
// contents (main frame contents size) before it is shown.
#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QResource>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>
#include <cstdio>

class Host : public QObject
{
    Q_OBJECT
public:
    QWidget* win = nullptr;
public slots:
    void ResizeWin(int w, int h)
    {
        win->setGeometry(0, 0, w, h);
        std::printf("ResizeWin(%d,%d)\n", w, h);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QResource::registerResource(argv[1]);
    QWidget win(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    win.setAttribute(Qt::WA_TranslucentBackground);
    auto* grid = new QGridLayout(&win);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* view = new QWebView(&win);
    grid->addWidget(view, 0, 0, 1, 1);
    Host host;
    host.win = &win;
    QObject::connect(view->page()->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared,
                     [&]() { view->page()->mainFrame()->addToJavaScriptWindowObject("xbxexternal", &host); });
    bool done = false;
    QObject::connect(view, &QWebView::loadFinished, [&](bool) { done = true; });
    view->load(QUrl(argv[2]));
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 10000)
        app.processEvents();
    app.processEvents();
    QSize s = view->page()->mainFrame()->contentsSize();
    std::printf("before show: window %dx%d, view %dx%d, contents %dx%d\n", win.width(), win.height(), view->width(),
                view->height(), s.width(), s.height());
    win.setGeometry(0, 0, s.width(), s.height());
    win.show();
    app.processEvents();
    s = view->page()->mainFrame()->contentsSize();
    std::printf("after show: window %dx%d, contents %dx%d\n", win.width(), win.height(), s.width(), s.height());
    return 0;
}
#include "sizing-check.moc"
