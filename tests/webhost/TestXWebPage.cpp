#include "TestWindow.h"
#include "gui/DialogHooks.h"
#include "util/TestHome.h"
#include "webhost/KxJsOperateBase.h"
#include "webhost/ScriptText.h"
#include "webhost/XWebPage.h"

#include <QApplication>
#include <QWebElement>
#include <QWebFrame>

// Script dialogs, the error page text, the script helpers of the operation
// objects, and quoting data into script source.
class TestXWebPage : public QObject
{
    Q_OBJECT

private slots:
    void init() { DialogHooks::reset(); }

    void alertShowsTextNotMarkup();
    void confirm_data();
    void confirm();
    void prompt();
    void unansweredDialogsCountAsCancelled();
    void errorPageText_data();
    void errorPageText();
    void quotedTextStaysText_data();
    void quotedTextStaysText();
    void setElementValueNeverRunsData_data();
    void setElementValueNeverRunsData();
    void elementHelpers();
    void evaluateDoublesBackslashes();
    void htmlEscape_data();
    void htmlEscape();

private:
    QWebFrame* loadBasic(TestWindow& win)
    {
        if (!loadAndWait(win, QStringLiteral("qrc:/App/t/basic.html"))) {
            return nullptr;
        }
        return win.webPage()->mainFrame();
    }
};

void TestXWebPage::alertShowsTextNotMarkup()
{
    TestWindow win;
    QWebFrame* frame = loadBasic(win);
    QVERIFY(frame);
    DialogHooks::setNextAnswer(QMessageBox::Ok);
    frame->evaluateJavaScript(QStringLiteral("alert('<b>bold</b> & more')"));
    const QString shown = DialogHooks::lastMessage();
    QVERIFY2(shown.contains(QStringLiteral("&lt;b&gt;bold&lt;/b&gt;")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("&amp;")), qPrintable(shown));
    QVERIFY(!shown.contains(QStringLiteral("<b>")));
}

void TestXWebPage::confirm_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("result");
    QTest::newRow("OK") << int(QMessageBox::Ok) << true;
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << false;
    QTest::newRow("Escape (the escape button is Cancel)") << int(QMessageBox::Cancel) << false;
}

void TestXWebPage::confirm()
{
    QFETCH(int, answer);
    QFETCH(bool, result);
    TestWindow win;
    QWebFrame* frame = loadBasic(win);
    QVERIFY(frame);
    DialogHooks::setNextAnswer(QMessageBox::StandardButton(answer));
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("confirm('Sure?')")).toBool(), result);
}

void TestXWebPage::prompt()
{
    TestWindow win;
    QWebFrame* frame = loadBasic(win);
    QVERIFY(frame);
    DialogHooks::setNextText(QStringLiteral("typed"), true);
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("prompt('Name?', 'x')")).toString(), QStringLiteral("typed"));
    DialogHooks::setNextText(QStringLiteral("ignored"), false);
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("prompt('Name?', 'x') === null")).toBool(), true);
}

void TestXWebPage::unansweredDialogsCountAsCancelled()
{
    qputenv("QUIVERLOCK_TEST", "1");
    TestWindow win;
    QWebFrame* frame = loadBasic(win);
    QVERIFY(frame);
    QTest::ignoreMessage(QtWarningMsg, "DialogHooks: no answer queued for a message box; treated as cancelled");
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("confirm('Sure?')")).toBool(), false);
    QTest::ignoreMessage(QtWarningMsg, "DialogHooks: no answer queued for a text input; treated as cancelled");
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("prompt('Name?') === null")).toBool(), true);
    QTest::ignoreMessage(QtWarningMsg, "DialogHooks: no answer queued for a file dialog; treated as cancelled");
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("xbxexternal.getOpenFileName()")).toString(), QString());
}

void TestXWebPage::errorPageText_data()
{
    QTest::addColumn<int>("domain");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("h3");
    QTest::newRow("network") << int(QWebPage::QtNetwork) << 203
                             << "Error occurred in the QT network layer, code is: 203";
    QTest::newRow("http 404") << int(QWebPage::Http) << 404
                              << "Error occurred in the HTTP layer, HTTP error code is: 404";
    QTest::newRow("webkit") << int(QWebPage::WebKit) << 102
                            << "Error occurred in the WebKit internals, error code is: 102";
    QTest::newRow("other") << 7 << -1 << "Error occurred in the Unknown domain, error code is: -1";
}

void TestXWebPage::errorPageText()
{
    QFETCH(int, domain);
    QFETCH(int, code);
    QFETCH(QString, h3);
    const QString text = XWebPage::errorPageText(QUrl(QStringLiteral("qrc:/App/x.html")), QWebPage::ErrorDomain(domain),
                                                 code, QStringLiteral("<i>why</i>"));
    QVERIFY(text.startsWith(QStringLiteral("<html><body><h1>Page loading error, URL: qrc:/App/x.html</h1>")));
    QVERIFY(text.contains(QStringLiteral("<h3>") + h3 + QStringLiteral("</h3>")));
    QVERIFY(text.endsWith(QStringLiteral("<h4><br>Error text: &lt;i&gt;why&lt;/i&gt;</h4></body></html>")));
}

void TestXWebPage::quotedTextStaysText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "hello";
    QTest::newRow("double quote") << "a\"b";
    QTest::newRow("single quote") << "it's";
    QTest::newRow("backslashes") << "C:\\Users\\x\\";
    QTest::newRow("escape then quote") << "\\\"; document.title='pwned'; \"";
    QTest::newRow("line breaks") << "one\ntwo\r\nthree\u2028four\u2029five";
    QTest::newRow("closing script") << "</script><script>document.title='pwned'</script>";
    QTest::newRow("controls") << QString::fromUtf16(u"\u0001\u001f\u007f\t");
    QTest::newRow("unicode") << "\u4f60\u597d \U0001F511";
    QTest::newRow("empty") << "";
}

void TestXWebPage::quotedTextStaysText()
{
    QFETCH(QString, text);
    TestWindow win;
    QWebFrame* frame = loadBasic(win);
    QVERIFY(frame);
    QCOMPARE(frame->evaluateJavaScript(ScriptText::quoted(text)).toString(), text);
    QCOMPARE(frame->evaluateJavaScript(QLatin1Char('\'') + ScriptText::escapeSingleQuoted(text) + QLatin1Char('\''))
                 .toString(),
             text);
    QCOMPARE(frame->title(), QStringLiteral("Basic page"));
}

void TestXWebPage::setElementValueNeverRunsData_data()
{
    quotedTextStaysText_data();
}

void TestXWebPage::setElementValueNeverRunsData()
{
    QFETCH(QString, text);
    TestWindow win;
    QWebFrame* frame = loadBasic(win);
    QVERIFY(frame);
    frame->evaluateJavaScript(QStringLiteral("document.title = 'untouched'"));
    KxJsOperateBase::SetElementValue(win.webView(), QStringLiteral("txt"), text);
    // What the field makes of the text when a script sets it (a one-line
    // field drops line breaks and control characters).
    const QString expected
        = frame
              ->evaluateJavaScript(QStringLiteral("(function(){var i=document.createElement('input');i.value=")
                                   + ScriptText::quoted(text) + QStringLiteral(";return i.value;})()"))
              .toString();
    QCOMPARE(KxJsOperateBase::GetElementValue(win.webView(), QStringLiteral("txt")).toString(), expected);
    QCOMPARE(frame->title(), QStringLiteral("untouched"));
}

void TestXWebPage::elementHelpers()
{
    TestWindow win;
    QWebFrame* frame = loadBasic(win);
    QVERIFY(frame);
    QWebView* view = win.webView();
    KxJsOperateBase::SetElementValue(view, QStringLiteral("chk"), true);
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("document.getElementById('chk').checked")).toBool(), true);
    KxJsOperateBase::SetElementValue(view, QStringLiteral("chk"), false);
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("document.getElementById('chk').checked")).toBool(), false);
    KxJsOperateBase::SetElementValue(view, QStringLiteral("txt"), 42); // other types do nothing
    QCOMPARE(KxJsOperateBase::GetElementValue(view, QStringLiteral("txt")).toString(), QString());
    KxJsOperateBase::SetElementValue(view, QStringLiteral("absent"), QStringLiteral("x"));

    QCOMPARE(KxJsOperateBase::GetElementText(view, QStringLiteral("plain")), QStringLiteral("plain text"));
    QCOMPARE(KxJsOperateBase::GetElementText(view, QStringLiteral("#plain")), QStringLiteral("plain text"));
    QCOMPARE(KxJsOperateBase::GetElementText(view, QStringLiteral("absent")), QString());
    QVERIFY(!KxJsOperateBase::FindElementById(frame, QStringLiteral("txt")).isNull());
    QVERIFY(KxJsOperateBase::FindElementById(nullptr, QStringLiteral("txt")).isNull());
    QVERIFY(!KxJsOperateBase::GetElementValue(nullptr, QStringLiteral("txt")).isValid());
    QVERIFY(!KxJsOperateBase::EvaluateJavaScript(nullptr, QStringLiteral("1")).isValid());
}

void TestXWebPage::evaluateDoublesBackslashes()
{
    TestWindow win;
    QVERIFY(loadBasic(win));
    QCOMPARE(KxJsOperateBase::EvaluateJavaScript(win.webView(), QStringLiteral("'C:\\path\\file'")).toString(),
             QStringLiteral("C:\\path\\file"));
}

void TestXWebPage::htmlEscape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("all four") << "<a href=\"x\">&</a>"
                              << "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;";
    QTest::newRow("single quote kept") << "it's"
                                       << "it's";
    QTest::newRow("empty") << ""
                           << "";
}

void TestXWebPage::htmlEscape()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(KxJsOperateBase::HtmlEscape(text), escaped);
}

QUIVERLOCK_TEST_MAIN(TestXWebPage)
#include "TestXWebPage.moc"
