#include "app/VaultChangeWatch.h"
#include "app/XAppMainWin.h"
#include "support/AppConstants.h"
#include "support/AppSettings.h"
#include "support/SettingsKeys.h"
#include "support/SystemUtils.h"
#include "util/TestHome.h"
#include "vault/QVLData.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QWebFrame>
#include <QWebView>
#include <QtTest>
#include <cstdio>

namespace {

const QString kEmail = QStringLiteral("me@example.org");
const QString kPassword = QStringLiteral("master pw");

} // namespace

// The real main window on the real main page and a real vault, changed by
// another process (the built quiverlock-cli) while the window shows it: the
// window notices and the page shows the change, keeping an open editor; a
// password changed elsewhere locks the window; a file put in the vault's
// place is the one the window reads and writes from then on.
class TestVaultChangeWatch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void changeShowsWhenTheWindowGainsTheFocus();
    void changeShowsOnTheTimer();
    void openEditorStaysAndSaves();
    void recordDeletedWhileEditedComesBack();
    void passwordChangedElsewhereLocks();
    void replacedFileIsReadAndWritten();
    void ownWorkIsNotCut();

private:
    QVariant evaluate(const QString& script)
    {
        return m_win->webView()->page()->mainFrame()->evaluateJavaScript(script);
    }
    // The titles the page finds for a search (its own list of records).
    QStringList pageFinds(const QString& query);
    int cli(QStringList args, const QByteArray& input);
    bool editorOpen() { return !evaluate("document.getElementById('edit').className").toString().contains("hidden"); }
    QStringList vaultTitles();

    std::unique_ptr<XAppMainWin> m_win;
    QString m_password;
};

void TestVaultChangeWatch::initTestCase()
{
    QVERIFY(SystemUtils::RegisterUiData(AppConstants::kUiDataName));
    // The master-password dialog, answered with the password of the moment.
    QVLData::setLoginDialogRunner(
        [this](const QString&) { return QVLData::instance().checkPassword(kEmail, m_password); });
}

void TestVaultChangeWatch::init()
{
    QVLData::instance().closeDatabase();
    TestHome::instance().reset();
    AppSettings::open()->clear();
    AppSettings::setValue(SettingsKeys::kLng, QStringLiteral("en"));
    SystemUtils::EnsurePath(SystemUtils::GetDocumentsDataPath());
    m_password = kPassword;
    QVERIFY(QVLData::instance().createNewQVLData(kEmail, QString(), kPassword));
    m_win = std::make_unique<XAppMainWin>(nullptr);
    m_win->start();
    QVERIFY(m_win->isVisible());
    QVERIFY(m_win->vaultChangeWatch()->isActive());
    // The window shows first; its reading of the records follows.
    QTRY_VERIFY(evaluate("document.getElementById('listLoading').className").toString().contains("hidden"));
}

void TestVaultChangeWatch::cleanup()
{
    m_win.reset();
}

QStringList TestVaultChangeWatch::pageFinds(const QString& query)
{
    const QJsonArray found
        = QJsonDocument::fromJson(
              evaluate(QStringLiteral("window.QVFloatSearch(%1)")
                           .arg(QString::fromUtf8(
                               QJsonDocument(QJsonArray { query }).toJson(QJsonDocument::Compact).mid(1).chopped(1))))
                  .toString()
                  .toUtf8())
              .array();
    QStringList titles;
    for (const QJsonValue& v : found) {
        titles << v.toObject().value("title").toString();
    }
    return titles;
}

int TestVaultChangeWatch::cli(QStringList args, const QByteArray& input)
{
    QProcess p;
    p.start(QStringLiteral(QUIVERLOCK_BIN_DIR "/quiverlock-cli"),
            args << QStringLiteral("--vault") << QVLData::instance().dataFilePath());
    if (!p.waitForStarted()) {
        return -1;
    }
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    fputs(p.readAllStandardError().constData(), stderr);
    return p.exitCode();
}

QStringList TestVaultChangeWatch::vaultTitles()
{
    QVLData other(QVLData::instance().dataFilePath(), QStringLiteral("TestWatchRead"));
    QStringList titles;
    if (other.checkPassword(kEmail, m_password)) {
        for (const QJsonValue& v : QJsonDocument::fromJson(other.getAllPasswordData().toUtf8()).array()) {
            titles << v.toObject().value("Title").toString();
        }
    }
    return titles;
}

void TestVaultChangeWatch::changeShowsWhenTheWindowGainsTheFocus()
{
    QVERIFY(QTest::qWaitForWindowActive(m_win.get()));
    QCOMPARE(cli({ "add", "From the terminal", "--user", "term" }, "master pw\n"), 0);
    QCOMPARE(pageFinds("terminal"), QStringList());

    // Another window takes the focus, then the main window gets it back.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    m_win->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_win.get()));
    QTRY_COMPARE(pageFinds("terminal"), QStringList({ "From the terminal" }));
}

void TestVaultChangeWatch::changeShowsOnTheTimer()
{
    QVERIFY(QTest::qWaitForWindowActive(m_win.get()));
    QTest::qWait(100);
    QCOMPARE(cli({ "add", "From the terminal" }, "master pw\n"), 0);
    // Nothing else happens to the window meanwhile.
    QTest::qWait(300);
    QCOMPARE(pageFinds("terminal"), QStringList());
    m_win->vaultChangeWatch()->setInterval(100);
    QTRY_COMPARE(pageFinds("terminal"), QStringList({ "From the terminal" }));
}

void TestVaultChangeWatch::openEditorStaysAndSaves()
{
    evaluate("document.getElementById('btnNew').click()");
    QVERIFY(editorOpen());
    evaluate("var t = document.getElementById('eTitle'); t.value = 'Typed in the window'; "
             "t.dispatchEvent(new Event('input'));");

    QCOMPARE(cli({ "add", "From the terminal" }, "master pw\n"), 0);
    m_win->vaultChangeWatch()->check();
    QCOMPARE(pageFinds("terminal"), QStringList({ "From the terminal" }));
    QVERIFY(editorOpen());
    QCOMPARE(evaluate("document.getElementById('eTitle').value").toString(), QStringLiteral("Typed in the window"));

    evaluate("document.querySelector('#edit .e-foot .btn.primary').click()");
    QVERIFY(!editorOpen());
    const QStringList titles = vaultTitles();
    QVERIFY(titles.contains(QStringLiteral("From the terminal")));
    QVERIFY(titles.contains(QStringLiteral("Typed in the window")));
}

void TestVaultChangeWatch::recordDeletedWhileEditedComesBack()
{
    // The first record of the list is shown; its editor opens.
    evaluate("document.querySelectorAll('#view .d-actions button')[1].click()");
    QVERIFY(editorOpen());
    const QString title = evaluate("document.getElementById('eTitle').value").toString();
    QCOMPARE(title, QStringLiteral("Sample: Credit card"));
    evaluate(
        "var t = document.getElementById('eTitle'); t.value = 'Card, edited'; t.dispatchEvent(new Event('input'));");

    QCOMPARE(cli({ "rm", "--forever", title }, "master pw\n"), 0);
    m_win->vaultChangeWatch()->check();
    QVERIFY(editorOpen());
    evaluate("document.querySelector('#edit .e-foot .btn.primary').click()");
    QVERIFY(!editorOpen());
    QVERIFY(vaultTitles().contains(QStringLiteral("Card, edited")));
    QCOMPARE(pageFinds("edited"), QStringList({ "Card, edited" }));
}

void TestVaultChangeWatch::passwordChangedElsewhereLocks()
{
    QCOMPARE(cli({ "passwd" }, "master pw\nnew master pw\n"), 0);
    m_win->vaultChangeWatch()->check();
    QVERIFY(m_win->isVaultLocked());
    // The window stays, showing its lock view.
    QVERIFY(m_win->isVisible());
    QCOMPARE(pageFinds("sample"), QStringList());

    // The old password no longer opens it; the new one does, and the records read as they are.
    QCOMPARE(m_win->UnlockWin(kEmail, QStringLiteral("master pw")), 0);
    QVERIFY(m_win->isVaultLocked());
    QCOMPARE(m_win->UnlockWin(kEmail, QStringLiteral("new master pw")), 1);
    evaluate(QStringLiteral("window.onVaultUnlocked()"));
    QVERIFY(!m_win->isVaultLocked());
    QVERIFY(m_win->vaultChangeWatch()->isActive());
    QCOMPARE(pageFinds("credit").size(), 1);
}

void TestVaultChangeWatch::replacedFileIsReadAndWritten()
{
    // Another program writes a new file and renames it over the vault (as a
    // sync download or a conversion does).
    const QString path = QVLData::instance().dataFilePath();
    const QString copy = path + QStringLiteral(".new");
    QVERIFY(QFile::copy(path, copy));
    {
        QProcess p;
        p.start(QStringLiteral(QUIVERLOCK_BIN_DIR "/quiverlock-cli"),
                { "add", "Only in the new file", "--vault", copy });
        QVERIFY(p.waitForStarted());
        p.write("master pw\n");
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
    }
    QVERIFY(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()) == 0);

    m_win->vaultChangeWatch()->check();
    QCOMPARE(pageFinds("new file"), QStringList({ "Only in the new file" }));
    // The window's own writes go to the file now in place.
    QVERIFY(evaluate("xbxexternal.GetOperate('XPageOpera').addPasswordData('[{\"Title\":\"Written by the window\"}]')")
                .toInt()
            > 0);
    QVERIFY(vaultTitles().contains(QStringLiteral("Written by the window")));
}

void TestVaultChangeWatch::ownWorkIsNotCut()
{
    // Inside the program's own transaction nothing is looked at, let alone closed.
    QVLData& vault = QVLData::instance();
    QVERIFY(vault.openDatabase());
    QVERIFY(vault.beginTransaction());
    QCOMPARE(cli({ "ls" }, "master pw\n"), 0);
    QSignalSpy changed(m_win->vaultChangeWatch(), &VaultChangeWatch::changed);
    QVERIFY(vault.addPasswordData(QStringLiteral("[{\"Title\":\"Mine\"}]")) > 0);
    m_win->vaultChangeWatch()->check();
    QCOMPARE(changed.count(), 0);
    QVERIFY(vault.commitTransaction());
    // The program's own change is no news to its page.
    m_win->vaultChangeWatch()->check();
    QCOMPARE(changed.count(), 0);
    // Another program's, within the same second as the last one, is.
    QCOMPARE(cli({ "add", "Theirs" }, "master pw\n"), 0);
    m_win->vaultChangeWatch()->check();
    QCOMPARE(changed.count(), 1);
    m_win->vaultChangeWatch()->check();
    QCOMPARE(changed.count(), 1);
}

QUIVERLOCK_TEST_MAIN(TestVaultChangeWatch)
#include "TestVaultChangeWatch.moc"
