#include "TestWindow.h"
#include "gui/DialogHooks.h"
#include "gui/Translucency.h"
#include "util/TestHome.h"
#include "webhost/SystemBrowser.h"
#include "webhost/XWebPage.h"
#include "webhost/XWebPageExtension_sub.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>
#include <QWindow>

class TestXWebViewWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void construction();
    void getOperateIgnoresCase();
    void duplicateOperateRefused();
    void operationsDieWithWindow();
    void externalOnlyForOwnMainFrame();
    void parentFramesPublished();
    void errorPageNamesMissingPage();
    void pageExtensionShowsEmptyPage();
    void pageDeclaredSize_data();
    void pageDeclaredSize();
    void resizeWinAtTopLeft();
    void fitWinToPageKeepsItsPlace();
    void translucentOnlyWithACompositor();
    void maximiseAndRestore();
    void closeWinSetsResultAndClosesChild();
    void closeBySystemKeepsResult();
    void openNewWinOnlyWebAndMail_data();
    void openNewWinOnlyWebAndMail();
    void linksDelegatedToSystem_data();
    void linksDelegatedToSystem();
    void navigationAwayRefused();
    void fileDialogs_data();
    void fileDialogs();
    void clipboard();
    void inputMethodBlockedInPasswordField();
    void editMenuOnlyOverEditableContent();
    void resizeCursorAtEdges();
    void toolTipLineBreaks();
    void toolTipEventFormatsTheViewsTip();
    void hiddenWindowKeepsRepainting();
    void waitForPageLoad();
    void hideAndRestore();
    void pressOnEdgeIsNotThePagesClick();
    void longScriptReported();
    void setMenuItemText();

private:
    QList<QUrl> m_opened;
};

void TestXWebViewWindow::init()
{
    DialogHooks::reset();
    m_opened.clear();
    SystemBrowser::setOpener([this](const QUrl& url) {
        m_opened << url;
        return true;
    });
}

void TestXWebViewWindow::cleanup()
{
    SystemBrowser::setOpener({});
    DialogHooks::reset();
}

void TestXWebViewWindow::construction()
{
    TestWindow win;
    QCOMPARE(win.objectName(), QStringLiteral("XBXWebViewWindow"));
    // What the task bar and the window list show: the program's name.
    QCOMPARE(win.windowTitle(), QStringLiteral("Quiverlock"));
    QVERIFY(win.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(win.result(), 2);
    QVERIFY(win.isResizeable());
    QCOMPARE(win.webView()->objectName(), QStringLiteral("XBXWebView"));
    QCOMPARE(win.webView()->page(), static_cast<QWebPage*>(win.webPage()));
    QCOMPARE(win.webPage()->linkDelegationPolicy(), QWebPage::DelegateExternalLinks);
    QVERIFY(win.findChild<QObject*>(QStringLiteral("XBXWebViewGridLayout")));
}

void TestXWebViewWindow::getOperateIgnoresCase()
{
    TestWindow win;
    auto* op = new TestOp(QStringLiteral("XPageOpera"), QStringLiteral("first"));
    QVERIFY(win.AddOperate(op));
    QCOMPARE(win.GetOperate(QStringLiteral("XPageOpera")), op);
    QCOMPARE(win.GetOperate(QStringLiteral("xpageopera")), op);
    QCOMPARE(win.GetOperate(QStringLiteral("XPAGEOPERA")), op);
    QCOMPARE(win.GetOperate(QStringLiteral("Unknown")), static_cast<QObject*>(nullptr));

    // The same object reaches the page, whatever the letter case.
    QVERIFY(loadAndWait(win, QStringLiteral("qrc:/App/t/basic.html")));
    QWebFrame* frame = win.webPage()->mainFrame();
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("xbxexternal.GetOperate('xpageopera').tag()")).toString(),
             QStringLiteral("first"));
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("xbxexternal.GetOperate('XPAGEOPERA').tag()")).toString(),
             QStringLiteral("first"));
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("xbxexternal.GetOperate('nothing') === null")).toBool(), true);
}

void TestXWebViewWindow::duplicateOperateRefused()
{
    TestWindow win;
    auto* first = new TestOp(QStringLiteral("XPageOpera"), QStringLiteral("first"));
    auto* second = new TestOp(QStringLiteral("xpageOPERA"), QStringLiteral("second"));
    QPointer<QObject> watch = second;
    QVERIFY(win.AddOperate(first));
    QVERIFY(!win.AddOperate(second));
    QVERIFY(!win.AddOperate(nullptr));
    QCOMPARE(win.operations().size(), 1);
    QCOMPARE(win.GetOperate(QStringLiteral("XPageOpera")), first);
    QVERIFY(watch); // refused objects stay with the caller
    delete second;
}

void TestXWebViewWindow::operationsDieWithWindow()
{
    QPointer<QObject> op = new TestOp(QStringLiteral("A"), QString());
    {
        TestWindow win;
        win.AddOperate(op);
    }
    QVERIFY(op.isNull());
}

void TestXWebViewWindow::externalOnlyForOwnMainFrame()
{
    TestWindow win;
    QVERIFY(loadAndWait(win, QStringLiteral("qrc:/App/t/basic.html")));
    QWebFrame* frame = win.webPage()->mainFrame();
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("typeof xbxexternal")).toString(), QStringLiteral("object"));

    QSignalSpy finished(&win, &XWebViewWindow::exitwait);
    win.webView()->reload();
    QVERIFY(finished.wait(10000));
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("typeof xbxexternal")).toString(), QStringLiteral("object"));

    // A frame inside the program's own page reaches no native code.
    QVERIFY(loadAndWait(win, QStringLiteral("qrc:/App/t/frames.html")));
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("typeof xbxexternal")).toString(), QStringLiteral("object"));
    QTRY_COMPARE(frame->childFrames().size(), 1);
    QWebFrame* inner = frame->childFrames().first();
    QTRY_COMPARE(inner->title(), QStringLiteral("Child"));
    QCOMPARE(inner->evaluateJavaScript(QStringLiteral("window.extType")).toString(), QStringLiteral("undefined"));
    QCOMPARE(inner->evaluateJavaScript(QStringLiteral("typeof xbxexternal + typeof parent_top + typeof parent_up"))
                 .toString(),
             QStringLiteral("undefinedundefinedundefined"));

    // Nor does a data: page in the main frame.
    QVERIFY(loadAndWait(win, QStringLiteral("data:text/html,<title>Data</title><p>data page")));
    QCOMPARE(frame->title(), QStringLiteral("Data"));
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("typeof xbxexternal")).toString(), QStringLiteral("undefined"));
}

void TestXWebViewWindow::parentFramesPublished()
{
    // A stand-in main window: its name marks it, its web view sits at its centre.
    TestWindow mainWin;
    mainWin.setObjectName(QStringLiteral("3kaz Quiverlock Main Window"));
    mainWin.resize(300, 300);
    QVERIFY(loadAndWait(mainWin, QStringLiteral("qrc:/App/t/second.html")));

    TestWindow opener(&mainWin);
    opener.resize(300, 300);
    QVERIFY(loadAndWait(opener, QStringLiteral("qrc:/App/t/basic.html")));

    TestWindow child(&opener);
    QVERIFY(loadAndWait(child, QStringLiteral("qrc:/App/t/basic.html")));
    QWebFrame* frame = child.webPage()->mainFrame();
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("parent_top.title")).toString(), QStringLiteral("Second"));
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("parent_up.title")).toString(), QStringLiteral("Basic page"));

    // A window without a parent sees neither.
    TestWindow alone;
    QVERIFY(loadAndWait(alone, QStringLiteral("qrc:/App/t/basic.html")));
    QCOMPARE(alone.webPage()
                 ->mainFrame()
                 ->evaluateJavaScript(QStringLiteral("typeof parent_top + typeof parent_up"))
                 .toString(),
             QStringLiteral("undefinedundefined"));
}

void TestXWebViewWindow::errorPageNamesMissingPage()
{
    TestWindow win;
    QVERIFY(loadAndWait(win, QStringLiteral("qrc:/App/t/missing.html")));
    QWebFrame* frame = win.webPage()->mainFrame();
    QTRY_VERIFY(!frame->findFirstElement(QStringLiteral("h3")).isNull());
    QCOMPARE(frame->findFirstElement(QStringLiteral("h3")).toPlainText(),
             QStringLiteral("Error occurred in the QT network layer, code is: 203"));
    QVERIFY(frame->findFirstElement(QStringLiteral("h1"))
                .toPlainText()
                .contains(QStringLiteral("Page loading error, URL: qrc:/App/t/missing.html")));
}

void TestXWebViewWindow::pageExtensionShowsEmptyPage()
{
    TestWindow win;
    win.SetPageExtension(new XWebPageExtension_sub);
    QVERIFY(loadAndWait(win, QStringLiteral("qrc:/App/t/missing.html")));
    QWebFrame* frame = win.webPage()->mainFrame();
    QVERIFY(frame->findFirstElement(QStringLiteral("h3")).isNull());
    QCOMPARE(frame->toPlainText(), QString());
}

void TestXWebViewWindow::pageDeclaredSize_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("50 x 80 is raised to 100 x 100") << "size50x80.html" << QSize(100, 100);
    QTest::newRow("height 0 takes the contents") << "size0.html" << QSize(640, 480);
    QTest::newRow("no size elements take the contents") << "nosize.html" << QSize(520, 410);
}

void TestXWebViewWindow::pageDeclaredSize()
{
    QFETCH(QString, page);
    QFETCH(QSize, expected);
    TestWindow win;
    win.resize(120, 120);
    win.show();
    QVERIFY(loadAndWait(win, QStringLiteral("qrc:/App/t/") + page));
    QCOMPARE(win.ComputePageSize(), expected);
    win.ResizeWin();
    QTRY_COMPARE(win.size(), expected);
}

void TestXWebViewWindow::resizeWinAtTopLeft()
{
    TestWindow win;
    win.setGeometry(200, 150, 400, 300);
    win.show();
    win.ResizeWin(300, 200);
    QCOMPARE(win.geometry(), QRect(0, 0, 300, 200));
    win.CenterOnScreen();
    QCOMPARE(win.geometry().center(), QGuiApplication::primaryScreen()->geometry().center());
}

void TestXWebViewWindow::fitWinToPageKeepsItsPlace()
{
    TestWindow win;
    win.setGeometry(200, 150, 300, 42);
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    QVERIFY(loadAndWait(win, QStringLiteral("qrc:/App/t/basic.html")));
    QWebFrame* frame = win.webPage()->mainFrame();
    frame->evaluateJavaScript(QStringLiteral("xbxexternal.FitWinToPage(300, 250)"));
    QCOMPARE(win.geometry(), QRect(200, 150, 300, 250));
    frame->evaluateJavaScript(QStringLiteral("xbxexternal.FitWinToPage(300, 42)"));
    QCOMPARE(win.geometry(), QRect(200, 150, 300, 42));
    // Near the screen's edge it moves only as far as it must to stay on the screen.
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    win.move(free.right() - 100, free.bottom() - 20);
    frame->evaluateJavaScript(QStringLiteral("xbxexternal.FitWinToPage(300, 250)"));
    QCOMPARE(win.geometry(), QRect(free.right() - 299, free.bottom() - 249, 300, 250));
    // Nonsense sizes change nothing.
    frame->evaluateJavaScript(QStringLiteral("xbxexternal.FitWinToPage(0, -5)"));
    QCOMPARE(win.size(), QSize(300, 250));
}

void TestXWebViewWindow::translucentOnlyWithACompositor()
{
    // Without a compositor see-through pixels come out black: the window is opaque then.
    Translucency::force(0);
    {
        TestWindow win;
        QVERIFY(!win.isTranslucent());
        QVERIFY(!win.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(loadAndWait(win, QStringLiteral("qrc:/App/t/basic.html")));
        QCOMPARE(win.webPage()->mainFrame()->evaluateJavaScript(QStringLiteral("xbxexternal.WinIsTranslucent()")),
                 QVariant(false));
    }
    Translucency::force(1);
    {
        TestWindow win;
        QVERIFY(win.isTranslucent());
        QVERIFY(win.testAttribute(Qt::WA_TranslucentBackground));
    }
    Translucency::force(-1);
    // The platform decides again: offscreen windows are composited.
    QCOMPARE(Translucency::available(), QGuiApplication::platformName() != QLatin1String("xcb"));
}

void TestXWebViewWindow::maximiseAndRestore()
{
    TestWindow win;
    win.setGeometry(50, 60, 320, 240);
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    win.ShowMaxWin();
    QVERIFY(win.isMaximisedByPage());
    QTRY_COMPARE(win.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    QCOMPARE(win.hitTestAt(QPoint(1, 1)), FramelessHitTest::Client);
    win.ShowRestoreWin();
    QVERIFY(!win.isMaximisedByPage());
    QTRY_COMPARE(win.geometry(), QRect(50, 60, 320, 240));
}

void TestXWebViewWindow::closeWinSetsResultAndClosesChild()
{
    TestWindow win;
    win.show();
    QPointer<QWidget> child = new QWidget;
    child->show();
    win.setChildWindow(child);
    win.CloseWin(7);
    QCOMPARE(win.result(), 7);
    QVERIFY(!win.isVisible());
    QVERIFY(child.isNull());
}

void TestXWebViewWindow::closeBySystemKeepsResult()
{
    TestWindow win;
    win.show();
    win.close();
    QCOMPARE(win.result(), 2);
}

void TestXWebViewWindow::openNewWinOnlyWebAndMail_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("handed");
    QTest::newRow("http") << "http://example.org/a" << true;
    QTest::newRow("https") << "https://example.org/a?b=c" << true;
    QTest::newRow("mailto") << "mailto:someone@example.org" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("program page") << "qrc:/App/t/basic.html" << false;
    QTest::newRow("other scheme") << "smb://server/share" << false;
    QTest::newRow("relative") << "index.html" << false;
    QTest::newRow("empty") << "" << false;
}

void TestXWebViewWindow::openNewWinOnlyWebAndMail()
{
    QFETCH(QString, address);
    QFETCH(bool, handed);
    TestWindow win;
    win.OpenNewWin(address);
    QCOMPARE(m_opened.size(), handed ? 1 : 0);
    if (handed) {
        QCOMPARE(m_opened.first(), QUrl(address));
    }
}

void TestXWebViewWindow::linksDelegatedToSystem_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("handed");
    QTest::newRow("web") << "weblink"
                         << "https://example.org/page";
    QTest::newRow("mail") << "maillink"
                          << "mailto:someone@example.org";
    QTest::newRow("file") << "filelink"
                          << "";
}

void TestXWebViewWindow::linksDelegatedToSystem()
{
    QFETCH(QString, link);
    QFETCH(QString, handed);
    TestWindow win;
    QVERIFY(loadAndWait(win, QStringLiteral("qrc:/App/t/basic.html")));
    QWebFrame* frame = win.webPage()->mainFrame();
    QSignalSpy clicked(win.webView(), &QWebView::linkClicked);
    frame->evaluateJavaScript(QStringLiteral("document.getElementById('%1').click()").arg(link));
    QTRY_COMPARE(clicked.count(), 1);
    QCOMPARE(m_opened.size(), handed.isEmpty() ? 0 : 1);
    if (!handed.isEmpty()) {
        QCOMPARE(m_opened.first(), QUrl(handed));
    }
    QCOMPARE(frame->url(), QUrl(QStringLiteral("qrc:/App/t/basic.html")));

    // A link to another program page loads in place.
    QSignalSpy finished(&win, &XWebViewWindow::exitwait);
    frame->evaluateJavaScript(QStringLiteral("document.getElementById('applink').click()"));
    QVERIFY(finished.wait(10000));
    QCOMPARE(frame->url(), QUrl(QStringLiteral("qrc:/App/t/second.html")));
}

void TestXWebViewWindow::navigationAwayRefused()
{
    TestWindow win;
    QVERIFY(loadAndWait(win, QStringLiteral("qrc:/App/t/basic.html")));
    QWebFrame* frame = win.webPage()->mainFrame();

    frame->evaluateJavaScript(QStringLiteral("location.href = 'http://example.org/away'"));
    QTRY_COMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened.first(), QUrl(QStringLiteral("http://example.org/away")));

    win.gotoUrl(QStringLiteral("https://example.org/direct"));
    QTRY_COMPARE(m_opened.size(), 2);
    QCOMPARE(m_opened.at(1), QUrl(QStringLiteral("https://example.org/direct")));

    // Local files neither load nor leave the program.
    win.gotoUrl(QStringLiteral("file:///etc/hosts"));
    QTest::qWait(0);
    QCOMPARE(m_opened.size(), 2);
    QCOMPARE(frame->url(), QUrl(QStringLiteral("qrc:/App/t/basic.html")));
    QVERIFY(!frame->findFirstElement(QStringLiteral("#txt")).isNull());

    QVERIFY(XWebPage::isAppPageUrl(QUrl(QStringLiteral("qrc:/App/index.html"))));
    QVERIFY(XWebPage::isAppPageUrl(QUrl(QStringLiteral("data:text/html,x"))));
    QVERIFY(!XWebPage::isAppPageUrl(QUrl(QStringLiteral("qrc:/Other/index.html"))));
    QVERIFY(!XWebPage::isAppPageUrl(QUrl(QStringLiteral("qrc://host/App/index.html"))));
    QVERIFY(!XWebPage::isAppPageUrl(QUrl(QStringLiteral("file:///App/index.html"))));
}

void TestXWebViewWindow::fileDialogs_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("dir");
    const int readOnlyNonNative = int(QFileDialog::ReadOnly | QFileDialog::DontUseNativeDialog);
    QTest::newRow("open, five arguments")
        << "getOpenFileName('Open', '', '*.txt', '', 'ReadOnly|DontUseNativeDialog')" << false << "Open"
        << "*.txt" << readOnlyNonNative << "DOCS";
    QTest::newRow("open, four") << "getOpenFileName('Open', '/tmp', '*.txt', '*.txt')" << false << "Open"
                                << "*.txt" << 0 << "/tmp";
    QTest::newRow("open, three") << "getOpenFileName('A', '/tmp', '*.csv')" << false << "A"
                                 << "*.csv" << 0 << "/tmp";
    QTest::newRow("open, two") << "getOpenFileName('A', '/tmp')" << false << "A"
                               << "" << 0 << "/tmp";
    QTest::newRow("open, one") << "getOpenFileName('A')" << false << "A"
                               << "" << 0 << "DOCS";
    QTest::newRow("open, none") << "getOpenFileName()" << false << ""
                                << "" << 0 << "DOCS";
    QTest::newRow("save, five, every flag")
        << "getSaveFileName('S', '', '*.qvld', '', 'ShowDirsOnly DontResolveSymlinks DontConfirmOverwrite "
           "DontUseSheet DontUseNativeDialog ReadOnly HideNameFilterDetails DontUseCustomDirectoryIcons')"
        << true << "S"
        << "*.qvld" << 0xff << "DOCS";
    QTest::newRow("save, names are case-sensitive")
        << "getSaveFileName('S', 'backup.qvld', '', '', 'readonly,Bogus')" << true << "S"
        << "" << 0 << "DOCS/backup.qvld";
    QTest::newRow("save, four") << "getSaveFileName('S', '', '*.a', '*.a')" << true << "S"
                                << "*.a" << 0 << "DOCS";
    QTest::newRow("save, three") << "getSaveFileName('S', '', '*.a')" << true << "S"
                                 << "*.a" << 0 << "DOCS";
    QTest::newRow("save, two") << "getSaveFileName('S', '')" << true << "S"
                               << "" << 0 << "DOCS";
    QTest::newRow("save, one") << "getSaveFileName('S')" << true << "S"
                               << "" << 0 << "DOCS";
    QTest::newRow("save, none") << "getSaveFileName()" << true << ""
                                << "" << 0 << "DOCS";
}

void TestXWebViewWindow::fileDialogs()
{
    QFETCH(QString, call);
    QFETCH(bool, save);
    QFETCH(QString, caption);
    QFETCH(QString, filter);
    QFETCH(int, options);
    QVERIFY(QDir().mkpath(TestHome::instance().documents()));
    TestWindow win;
    QVERIFY(loadAndWait(win, QStringLiteral("qrc:/App/t/basic.html")));
    QWebFrame* frame = win.webPage()->mainFrame();

    DialogHooks::setNextFileName(QStringLiteral("/home/user/chosen file.txt"));
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("xbxexternal.") + call).toString(),
             QStringLiteral("/home/user/chosen file.txt"));
    const DialogHooks::FileRequest request = DialogHooks::lastFileRequest();
    QCOMPARE(request.save, save);
    QCOMPARE(request.caption, caption);
    QCOMPARE(request.filter, filter);
    QCOMPARE(int(request.options), options);
    // A page that names no folder, or a relative one, starts in the documents folder.
    QFETCH(QString, dir);
    QCOMPARE(request.dir, dir.replace(QStringLiteral("DOCS"), TestHome::instance().documents()));

    // Cancelled: the empty text.
    DialogHooks::setNextFileName(QString());
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("xbxexternal.") + call).toString(), QString());
}

void TestXWebViewWindow::clipboard()
{
    TestWindow win;
    QVERIFY(loadAndWait(win, QStringLiteral("qrc:/App/t/basic.html")));
    QWebFrame* frame = win.webPage()->mainFrame();
    frame->evaluateJavaScript(QStringLiteral("xbxexternal.SetClipboardText('copied \\u00e9')"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("copied \u00e9"));
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("xbxexternal.GetClipboardText()")).toString(),
             QStringLiteral("copied \u00e9"));
}

void TestXWebViewWindow::inputMethodBlockedInPasswordField()
{
    TestWindow win;
    win.resize(300, 200);
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    QVERIFY(loadAndWait(win, QStringLiteral("qrc:/App/t/basic.html")));
    QWebFrame* frame = win.webPage()->mainFrame();
    auto commit = [&win](const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(win.webView(), &event);
    };

    frame->evaluateJavaScript(QStringLiteral("document.getElementById('pwd').focus()"));
    QVERIFY(frame->findFirstElement(QStringLiteral("#pwd")).hasFocus());
    commit(QStringLiteral("secret"));
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("document.getElementById('pwd').value")).toString(), QString());

    frame->evaluateJavaScript(QStringLiteral("document.getElementById('txt').focus()"));
    commit(QStringLiteral("\u4f60\u597d"));
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("document.getElementById('txt').value")).toString(),
             QStringLiteral("\u4f60\u597d"));
    QTRY_COMPARE(frame->evaluateJavaScript(QStringLiteral("keyups")).toInt(), 1);
}

void TestXWebViewWindow::editMenuOnlyOverEditableContent()
{
    TestWindow win;
    win.setEditMenuEnabled(true);
    win.resize(300, 200);
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    QVERIFY(loadAndWait(win, QStringLiteral("qrc:/App/t/basic.html")));

    QStringList shown;
    int menus = 0;
    DialogHooks::setMenuChooser([&](QMenu* menu) -> QAction* {
        ++menus;
        shown.clear();
        for (QAction* a : menu->actions()) {
            shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
        }
        return nullptr;
    });
    auto rightClick = [&win](const QPoint& at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, win.webView()->mapToGlobal(at));
        QApplication::sendEvent(win.webView(), &event);
    };

    rightClick(QPoint(30, 70)); // the text field
    QCOMPARE(menus, 1);
    QWebPage* page = win.webPage();
    const QStringList expected
        = { page->action(QWebPage::Cut)->text(),       page->action(QWebPage::Copy)->text(),
            page->action(QWebPage::Paste)->text(),     QStringLiteral("-"),
            page->action(QWebPage::SelectAll)->text(), page->action(QWebPage::DeleteEndOfWord)->text() };
    QCOMPARE(shown, expected);

    rightClick(QPoint(10, 10)); // plain text: no menu of the program's; the page hears it
    QCOMPARE(menus, 1);
    QCOMPARE(win.webPage()->mainFrame()->evaluateJavaScript(QStringLiteral("pageMenus")).toInt(), 1);
    // The keyboard's menu key is left to the page's own key handling.
    QContextMenuEvent fromKeys(QContextMenuEvent::Keyboard, QPoint(10, 10), win.webView()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(win.webView(), &fromKeys);
    QCOMPARE(menus, 1);
    QCOMPARE(win.webPage()->mainFrame()->evaluateJavaScript(QStringLiteral("pageMenus")).toInt(), 1);
}

void TestXWebViewWindow::resizeCursorAtEdges()
{
    TestWindow win;
    win.setGeometry(100, 100, 400, 400);
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    QVERIFY(loadAndWait(win, QStringLiteral("qrc:/App/t/nosize.html")));
    QWindow* handle = win.windowHandle();

    QTest::mouseMove(handle, QPoint(1, 200));
    QTRY_COMPARE(win.webView()->cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(handle, QPoint(398, 398));
    QTRY_COMPARE(win.webView()->cursor().shape(), Qt::SizeFDiagCursor);
    QTest::mouseMove(handle, QPoint(200, 200));
    QTRY_VERIFY(win.webView()->cursor().shape() != Qt::SizeFDiagCursor);

    win.SetWinResizeable(false);
    QTest::mouseMove(handle, QPoint(1, 200));
    QTest::qWait(0);
    QVERIFY(win.webView()->cursor().shape() != Qt::SizeHorCursor);
}

void TestXWebViewWindow::toolTipLineBreaks()
{
    TestWindow win;
    QCOMPARE(win.FormatToolTip(nullptr), QString());
    QWidget w;
    w.setToolTip(QStringLiteral("first\nsecond\nthird"));
    QCOMPARE(win.FormatToolTip(&w), QStringLiteral("first<br />second<br />third"));
    QCOMPARE(w.toolTip(), QStringLiteral("first<br />second<br />third"));
}

void TestXWebViewWindow::toolTipEventFormatsTheViewsTip()
{
    TestWindow win;
    win.resize(200, 200);
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    win.webView()->setToolTip(QStringLiteral("line one\nline two"));
    QHelpEvent event(QEvent::ToolTip, QPoint(50, 50), win.webView()->mapToGlobal(QPoint(50, 50)));
    QApplication::sendEvent(win.webView(), &event);
    QCOMPARE(win.webView()->toolTip(), QStringLiteral("line one<br />line two"));
}

namespace {
// Counts the repaint kicks (synthetic moves at 10,10) that reach a widget.
class KickCounter : public QObject
{
public:
    int kicks = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove && !event->spontaneous()
            && static_cast<QMouseEvent*>(event)->pos() == QPoint(10, 10)) {
            ++kicks;
        }
        return false;
    }
};
} // namespace

void TestXWebViewWindow::hiddenWindowKeepsRepainting()
{
    TestWindow win;
    KickCounter counter;
    win.webView()->installEventFilter(&counter);
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    QTRY_VERIFY(counter.kicks >= 1); // showing kicks once
    win.HideWin();
    const int atHide = counter.kicks;
    QTRY_VERIFY_WITH_TIMEOUT(counter.kicks >= atHide + 2, 5000); // and then once a second
}

void TestXWebViewWindow::waitForPageLoad()
{
    TestWindow win;
    win.gotoUrl(QStringLiteral("qrc:/App/t/basic.html"));
    QVERIFY(!win.isPageLoaded());
    win.WaitForPageLoad();
    QVERIFY(win.isPageLoaded());
    QCOMPARE(win.webPage()->mainFrame()->title(), QStringLiteral("Basic page"));
    win.WaitForPageLoad(); // already loaded: returns at once
}

void TestXWebViewWindow::hideAndRestore()
{
    TestWindow win;
    win.setGeometry(30, 40, 300, 200);
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    win.HideWin();
    QVERIFY(!win.isVisible());
    win.RestoreWinFromHidden();
    QVERIFY(win.isVisible());
    QCOMPARE(win.geometry(), QRect(30, 40, 300, 200));

    win.ShowMaxWin();
    win.HideWin();
    win.RestoreWinFromHidden();
    QVERIFY(win.isVisible());
    QTRY_COMPARE(win.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
}

void TestXWebViewWindow::pressOnEdgeIsNotThePagesClick()
{
    TestWindow win;
    win.setGeometry(100, 100, 400, 400);
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    QVERIFY(loadAndWait(win, QStringLiteral("qrc:/App/t/nosize.html")));
    QWebFrame* frame = win.webPage()->mainFrame();
    frame->evaluateJavaScript(
        QStringLiteral("window.downs = 0; document.addEventListener('mousedown', function () { downs++; });"));
    QWindow* handle = win.windowHandle();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, QPoint(398, 200)); // right edge: a resize
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, QPoint(398, 200));
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("downs")).toInt(), 0);
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200)); // inside: the page's
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    QTRY_COMPARE(frame->evaluateJavaScript(QStringLiteral("downs")).toInt(), 1);
}

void TestXWebViewWindow::longScriptReported()
{
    TestWindow win;
    QVERIFY(!win.webPage()->shouldInterruptJavaScript());
    QCOMPARE(win.busyReports, 1);
}

void TestXWebViewWindow::setMenuItemText()
{
    TestWindow win;
    QVERIFY(loadAndWait(win, QStringLiteral("qrc:/App/t/basic.html")));
    win.webPage()->mainFrame()->evaluateJavaScript(
        QStringLiteral("xbxexternal.SetMenuItemText(%1, 'Ausschneiden')").arg(int(QWebPage::Cut)));
    QCOMPARE(win.webPage()->action(QWebPage::Cut)->text(), QStringLiteral("Ausschneiden"));
    win.SetMenuItemText(-1, QStringLiteral("ignored"));
    win.SetMenuItemText(100000, QStringLiteral("ignored"));
}

QUIVERLOCK_TEST_MAIN(TestXWebViewWindow)
#include "TestXWebViewWindow.moc"
