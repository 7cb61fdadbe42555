#include "UiDriver.h"
#include "app/LoginDialog.h"
#include "app/XAppMainWin.h"
#include "app/XFloatWin.h"
#include "appapi/XPopupDialog.h"
#include "gui/CoreSeams.h"
#include "gui/DialogHooks.h"
#include "support/AppConstants.h"
#include "support/AppSettings.h"
#include "support/KAZLng.h"
#include "support/SettingsKeys.h"
#include "support/SystemUtils.h"
#include "util/DialogDriver.h"
#include "util/TestHome.h"
#include "util/TestVault.h"
#include "vault/QVLData.h"
#include "vault/QVLPassword.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QWebView>
#include <QtTest>

using namespace DialogDriver;
using namespace UiDriver;

namespace {
const QString kEmail = QStringLiteral("me@example.org");
const QString kMaster = QStringLiteral("master pw 1");

QString lngText(const QString& key)
{
    return KAZLng::instance().translate(key, QString());
}

// The keys of the page's marked texts, placeholders and tool tips that do not
// show the language file's text for their key.
QStringList untranslated(XWebViewWindow* w)
{
    const QStringList marked = eval(w,
                                    "(function(){var out=[];"
                                    "function each(a,read){Array.prototype.forEach.call("
                                    "document.querySelectorAll('['+a+']'),function(n){"
                                    "out.push(n.getAttribute(a)+'\\n'+read(n));});}"
                                    "each('data-i18n',function(n){return n.textContent;});"
                                    "each('data-i18n-ph',function(n){return n.getAttribute('placeholder');});"
                                    "each('data-i18n-title',function(n){return n.getAttribute('title');});"
                                    "return out;})()")
                                   .toStringList();
    QStringList bad;
    if (marked.size() < 3) {
        bad << QStringLiteral("(no marked texts found)");
    }
    for (const QString& pair : marked) {
        const QString key = pair.section(QLatin1Char('\n'), 0, 0);
        if (lngText(key).isEmpty() || pair.section(QLatin1Char('\n'), 1) != lngText(key)) {
            bad << key;
        }
    }
    return bad;
}
} // namespace

// The real pages in real windows on a real vault in a private home: the
// login dialog, the main window, its dialogs and the float bar, driven
// through the pages' own controls and keys.
class TestUiEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void createVaultThroughTheNewDataFace_data();
    void createVaultThroughTheNewDataFace();
    void recordLifecycleThroughThePage();
    void deleteForeverAsksFirst();
    void leavingTheEditorAsksFirst_data();
    void leavingTheEditorAsksFirst();
    void changeMasterPasswordThroughItsDialog();
    void lockDropsThePageDataAndUnlockReadsItAgain();
    void menuLockDropsThePageDataUntilThePasswordIsGiven();
    void floatBarFindsAndCopies();
    void exportAndImportBackThroughThePages_data();
    void exportAndImportBackThroughThePages();
    void dialogPages_data();
    void dialogPages();

private:
    void startMainWindow();
    // The vault of kEmail and kMaster with these records, its e-mail remembered.
    void openVault(const QJsonArray& records = QJsonArray());
    int shownRows() const;
    QString rowTitle(int index) const;
    QVariant js(const QString& script) const { return eval(m_win.get(), script); }

    std::unique_ptr<XAppMainWin> m_win;
};

void TestUiEndToEnd::initTestCase()
{
    QVERIFY(SystemUtils::RegisterUiData(AppConstants::kUiDataName));
    CoreSeams::install();
    LoginDialog::install();
}

void TestUiEndToEnd::init()
{
    TestVault::freshHome();
    KAZLng::instance().reset();
    QApplication::clipboard()->clear();
}

void TestUiEndToEnd::cleanup()
{
    m_win.reset();
    QTRY_VERIFY(dialogStepsDone());
}

void TestUiEndToEnd::openVault(const QJsonArray& records)
{
    QVERIFY(TestVault::create(QVLData::instance(), records, kEmail, kMaster));
    AppSettings::setValue(SettingsKeys::kLastLoginEmail, kEmail);
}

void TestUiEndToEnd::startMainWindow()
{
    m_win = std::make_unique<XAppMainWin>(nullptr);
    m_win->start();
    QVERIFY(m_win->isVisible());
    QTRY_VERIFY(shownRows() > 0 || visible(m_win.get(), "#listEmpty"));
}

int TestUiEndToEnd::shownRows() const
{
    return js(QStringLiteral("Array.prototype.filter.call(document.querySelectorAll('#listInner .row-item'),"
                             "function(n){return n.style.display!=='none';}).length"))
        .toInt();
}

QString TestUiEndToEnd::rowTitle(int index) const
{
    return js(QStringLiteral("(function(){var n=document.querySelector('#listInner .row-item[data-index=\"%1\"] .t1');"
                             "return n&&n.parentNode.parentNode.style.display!=='none'?n.textContent:null;})()")
                  .arg(index))
        .toString();
}

void TestUiEndToEnd::createVaultThroughTheNewDataFace_data()
{
    QTest::addColumn<QString>("lng");
    QTest::newRow("English") << "en";
    QTest::newRow("Chinese") << "zh-CN";
}

void TestUiEndToEnd::createVaultThroughTheNewDataFace()
{
    QFETCH(QString, lng);
    AppSettings::setValue(SettingsKeys::kLng, lng);
    KAZLng::instance().reset();
    QVERIFY(!QFile::exists(QVLData::instance().dataFilePath()));

    QString heading;
    QString button;
    QSize size;
    QStringList loginTexts;
    whenDialog(QStringLiteral("face=newdata"), [&](XPopupDialog* d) {
        size = d->size();
        loginTexts = untranslated(d);
        heading = text(d, "#faceNew h1");
        button = text(d, "#newGo");
        QVERIFY(visible(d, "#faceNew"));
        QVERIFY(!visible(d, "#faceLogin"));
        // Tab walks the form in reading order, from the e-mail field the page focused.
        QStringList order;
        for (int i = 0; i < 5; ++i) {
            order << eval(d, "document.activeElement.id").toString();
            key(d, Qt::Key_Tab);
        }
        QCOMPARE(order.join(QLatin1Char(' ')), QStringLiteral("newEmail newPhone newPassword newReveal newPassword2"));
        QVERIFY(fill(d, "#newEmail", kEmail));
        QVERIFY(fill(d, "#newPassword", QStringLiteral("s3cret-pass")));
        QVERIFY(fill(d, "#newPassword2", QStringLiteral("s3cret-paSS")));
        QVERIFY(click(d, "#newGo"));
        QCOMPARE(text(d, "#newMsg"), lngText("new.mismatch"));
        QVERIFY(d->isExecuting());
        // The page emptied the repeat field; typed again, Enter creates.
        type(d, "#newPassword2", QStringLiteral("s3cret-pass"));
        key(d, Qt::Key_Return);
    });
    QVERIFY(QVLData::instance().initQVLData());
    QVERIFY(dialogStepsDone());
    QCOMPARE(size, QSize(420, 600));
    QVERIFY2(loginTexts.isEmpty(), qPrintable(loginTexts.join(QLatin1Char(' '))));
    QCOMPARE(heading, lngText("new.heading"));
    QCOMPARE(button, lngText("new.create"));
    if (lng == QLatin1String("zh-CN")) {
        QVERIFY(button != QLatin1String("Create vault"));
    }
    QVERIFY(QVLData::instance().checkPassword(kEmail, QStringLiteral("s3cret-pass")));
    QCOMPARE(AppSettings::value(QStringLiteral("LastLoginEmail")).toString(), kEmail);

    // The main page on the new vault, in the same language.
    startMainWindow();
    const QStringList mainTexts = untranslated(m_win.get());
    QVERIFY2(mainTexts.isEmpty(), qPrintable(mainTexts.join(QLatin1Char(' '))));
    QCOMPARE(text(m_win.get(), "#listTitle"), lngText("main.all"));
}

void TestUiEndToEnd::recordLifecycleThroughThePage()
{
    openVault();
    startMainWindow();
    const int samples = TestVault::records().size();

    // Tab from the search box walks the title bar, then the sidebar.
    js("document.getElementById('search').focus()");
    QStringList order;
    for (int i = 0; i < 9; ++i) {
        order << js("(function(n){return n.id||n.getAttribute('data-id')||n.getAttribute('aria-label')||n.tagName;})"
                    "(document.activeElement)")
                     .toString();
        key(m_win.get(), Qt::Key_Tab);
    }
    // The title bar's window buttons are left out; the sidebar comes before the list.
    QCOMPARE(order.join(QLatin1Char(' ')), QStringLiteral("search btnNew btnSync btnMenu -1 -2 -3 btnAddLabel 1"));

    // Ctrl+N opens the editor with its title focused; Ctrl+S saves.
    key(m_win.get(), Qt::Key_N, Qt::ControlModifier);
    QVERIFY(visible(m_win.get(), "#edit .e-title"));
    QCOMPARE(js("document.activeElement.id").toString(), QStringLiteral("eTitle"));
    QTest::keyClicks(m_win->webView(), QStringLiteral("Quokka Bank"));
    QVERIFY(fill(m_win.get(), ".e-field:nth-of-type(1) .e-fvalue input", QStringLiteral("alice")));
    QVERIFY(fill(m_win.get(), ".e-field:nth-of-type(2) .e-fvalue input", QStringLiteral("pa55word!")));
    key(m_win.get(), Qt::Key_S, Qt::ControlModifier);
    QJsonObject rec = TestVault::findRecord(QStringLiteral("Quokka Bank"));
    QVERIFY(!rec.isEmpty());
    QCOMPARE(TestVault::records().size(), samples + 1);
    QCOMPARE(TestVault::fieldValue(rec, lngText("field.username")), QStringLiteral("alice"));
    QCOMPARE(TestVault::fieldValue(rec, lngText("field.password")), QStringLiteral("pa55word!"));
    const QString id = rec.value("ID").toString();
    QCOMPARE(text(m_win.get(), "#view .d-title"), QStringLiteral("Quokka Bank"));
    // The password is masked until shown.
    QVERIFY(!js("document.body.textContent").toString().contains(QStringLiteral("pa55word!")));

    // Markup in a title stays text.
    const QString markup = QStringLiteral("<img src=x onerror=\"window.pwned=1\">Club");
    key(m_win.get(), Qt::Key_N, Qt::ControlModifier);
    QVERIFY(fill(m_win.get(), "#eTitle", markup));
    QVERIFY(click(m_win.get(), "#edit .e-foot .btn.primary"));
    QVERIFY(!TestVault::findRecord(markup).isEmpty());
    QCOMPARE(text(m_win.get(), "#view .d-title"), markup);
    QVERIFY(js("document.querySelectorAll('img[src=x]').length").toInt() == 0);
    QVERIFY(!js("window.pwned").toBool());

    // Edit through the detail pane's button.
    const QString edit = QStringLiteral("#listInner .row-item");
    QVERIFY(fill(m_win.get(), "#search", QStringLiteral("quokka")));
    QTRY_COMPARE(shownRows(), 1);
    QVERIFY(click(m_win.get(), edit));
    QVERIFY(click(m_win.get(), QStringLiteral("#view button[aria-label=\"%1\"]").arg(lngText("detail.edit"))));
    QVERIFY(fill(m_win.get(), "#eTitle", QStringLiteral("Quokka Bank Ltd")));
    QVERIFY(click(m_win.get(), "#edit .e-foot .btn.primary"));
    rec = TestVault::findRecord(QStringLiteral("Quokka Bank Ltd"));
    QCOMPARE(rec.value("ID").toString(), id);
    QCOMPARE(TestVault::fieldValue(rec, lngText("field.password")), QStringLiteral("pa55word!"));

    // Search: Ctrl+F, typed words; passwords are not searched; Escape clears.
    key(m_win.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(js("document.activeElement.id").toString(), QStringLiteral("search"));
    QTest::keyClicks(m_win->webView(), QStringLiteral("ltd alice quokka"));
    QTRY_COMPARE(shownRows(), 1);
    QCOMPARE(rowTitle(0), QStringLiteral("Quokka Bank Ltd"));
    QVERIFY(fill(m_win.get(), "#search", QStringLiteral("pa55word")));
    QTRY_COMPARE(shownRows(), 0);
    QVERIFY(visible(m_win.get(), "#listEmpty"));
    key(m_win.get(), Qt::Key_Escape);
    QTRY_COMPARE(shownRows(), samples + 2);
    QVERIFY(fill(m_win.get(), "#search", QStringLiteral("quokka ltd")));
    QTRY_COMPARE(shownRows(), 1);
    // Down moves into the list; Enter copies the record's password.
    key(m_win.get(), Qt::Key_Down);
    QCOMPARE(js("document.activeElement.id").toString(), QStringLiteral("list"));
    key(m_win.get(), Qt::Key_Return);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("pa55word!"));

    // Star.
    QVERIFY(click(m_win.get(), QStringLiteral("#view button[aria-label=\"%1\"]").arg(lngText("detail.star"))));
    QCOMPARE(TestVault::findRecord(QStringLiteral("Quokka Bank Ltd")).value("Star").toString(), QStringLiteral("1"));
    key(m_win.get(), Qt::Key_Escape); // still in the search box? Escape in the list does nothing
    QVERIFY(fill(m_win.get(), "#search", QString()));
    QVERIFY(click(m_win.get(), "#navFixed button[data-id=\"-2\"]"));
    QTRY_VERIFY(shownRows() >= 1);
    bool starredShown = false;
    for (int i = 0; i < shownRows(); ++i) {
        starredShown |= rowTitle(i) == QLatin1String("Quokka Bank Ltd");
    }
    QVERIFY(starredShown);

    // Delete on the list moves to the trash; the trash's banner restores.
    QVERIFY(click(m_win.get(), "#navFixed button[data-id=\"-1\"]"));
    QVERIFY(fill(m_win.get(), "#search", QStringLiteral("quokka ltd")));
    QTRY_COMPARE(shownRows(), 1);
    QVERIFY(click(m_win.get(), "#listInner .row-item"));
    js("document.getElementById('list').focus()");
    key(m_win.get(), Qt::Key_Delete);
    QCOMPARE(TestVault::findRecord(QStringLiteral("Quokka Bank Ltd")).value("Deleted").toString(), QStringLiteral("1"));
    QTRY_COMPARE(shownRows(), 0);
    QVERIFY(fill(m_win.get(), "#search", QString()));
    QVERIFY(click(m_win.get(), "#navFixed button[data-id=\"-3\"]"));
    QTRY_COMPARE(shownRows(), 1);
    QCOMPARE(rowTitle(0), QStringLiteral("Quokka Bank Ltd"));
    QVERIFY(visible(m_win.get(), "#view .banner"));
    QVERIFY(click(m_win.get(), "#view .banner .btn:not(.danger)"));
    QCOMPARE(TestVault::findRecord(QStringLiteral("Quokka Bank Ltd")).value("Deleted").toString(), QStringLiteral("0"));
    QTRY_COMPARE(shownRows(), 0);
}

void TestUiEndToEnd::deleteForeverAsksFirst()
{
    openVault();
    // A new record is never in the trash: moved there by an update.
    const int id = QVLData::instance().addPasswordData(
        TestVault::recordsText({ TestVault::record(QStringLiteral("Old Forum")) }));
    QVERIFY(id > 0);
    QVERIFY(QVLData::instance().updatePasswordData(
        QStringLiteral("{\"ID\":\"%1\",\"Title\":\"Old Forum\",\"Deleted\":\"1\",\"Star\":\"0\","
                       "\"Labels\":\"\",\"Fields\":{\"Fields\":[]}}")
            .arg(id)));
    startMainWindow();
    QVERIFY(click(m_win.get(), "#navFixed button[data-id=\"-3\"]"));
    QTRY_COMPARE(shownRows(), 1);
    QVERIFY(visible(m_win.get(), "#view .banner"));

    // Escape cancels; the danger question starts on its cancel button.
    QString focused;
    whenDialog(QStringLiteral("confirm.html"), [&](XPopupDialog* d) {
        focused = eval(d, "document.activeElement.id").toString();
        QVERIFY(text(d, "#dlgMessage").contains(QStringLiteral("Old Forum")));
        key(d, Qt::Key_Escape);
    });
    QVERIFY(click(m_win.get(), "#view .banner .btn.danger"));
    QCOMPARE(focused, QStringLiteral("btnCancel"));
    QVERIFY(!TestVault::findRecord(QStringLiteral("Old Forum")).isEmpty());

    whenDialog(QStringLiteral("confirm.html"), [&](XPopupDialog* d) { QVERIFY(click(d, "#btnOk")); });
    QVERIFY(click(m_win.get(), "#view .banner .btn.danger"));
    QVERIFY(dialogStepsDone());
    QVERIFY(TestVault::findRecord(QStringLiteral("Old Forum")).isEmpty());
    QTRY_COMPARE(shownRows(), 0);
}

void TestUiEndToEnd::leavingTheEditorAsksFirst_data()
{
    // How the user leaves the editor of a changed record: another place in
    // the page takes the detail pane.
    QTest::addColumn<QString>("leave");
    QTest::newRow("the edited record's own row") << "#listInner .row-item";
    QTest::newRow("a view in the sidebar") << "#navFixed button[data-id=\"-2\"]";
    QTest::newRow("a new record") << "#btnNew";
}

void TestUiEndToEnd::leavingTheEditorAsksFirst()
{
    QFETCH(QString, leave);
    openVault({ TestVault::record(QStringLiteral("Draft Keeper")) });
    startMainWindow();
    QVERIFY(fill(m_win.get(), "#search", QStringLiteral("draft keeper")));
    QTRY_COMPARE(shownRows(), 1);
    QVERIFY(click(m_win.get(), "#listInner .row-item"));
    QVERIFY(click(m_win.get(), QStringLiteral("#view button[aria-label=\"%1\"]").arg(lngText("detail.edit"))));
    QVERIFY(fill(m_win.get(), "#eTitle", QStringLiteral("Draft Keeper v2")));

    // Asked, and staying: the changes are still in the editor.
    QString question;
    whenDialog(QStringLiteral("confirm.html"), [&](XPopupDialog* d) {
        question = text(d, "#dlgMessage");
        key(d, Qt::Key_Escape);
    });
    QVERIFY(click(m_win.get(), leave));
    QVERIFY(dialogStepsDone());
    QCOMPARE(question, lngText("editor.discardAsk"));
    QVERIFY(visible(m_win.get(), "#edit .e-title"));
    QCOMPARE(js("document.getElementById('eTitle').value").toString(), QStringLiteral("Draft Keeper v2"));

    // Asked, and leaving: the vault keeps the record as it was.
    whenDialog(QStringLiteral("confirm.html"), [&](XPopupDialog* d) { QVERIFY(click(d, "#btnOk")); });
    QVERIFY(click(m_win.get(), leave));
    QVERIFY(dialogStepsDone());
    QVERIFY(js("document.getElementById('eTitle') === null || "
               "document.getElementById('eTitle').value !== 'Draft Keeper v2'")
                .toBool());
    QVERIFY(!TestVault::findRecord(QStringLiteral("Draft Keeper")).isEmpty());
    QVERIFY(TestVault::findRecord(QStringLiteral("Draft Keeper v2")).isEmpty());
}

void TestUiEndToEnd::changeMasterPasswordThroughItsDialog()
{
    openVault({ TestVault::record(QStringLiteral("Mail"),
                                  { TestVault::field(QStringLiteral("Password"), QStringLiteral("m41l-pw")) }) });
    startMainWindow();

    QString email;
    QSize size;
    QString wrongMessage;
    whenDialog(QStringLiteral("changepwd.html"), [&](XPopupDialog* d) {
        size = d->size();
        email = eval(d, "document.getElementById('pwdEmail').value").toString();
        QCOMPARE(eval(d, "document.activeElement.id").toString(), QStringLiteral("pwdOld"));
        QTest::keyClicks(d->webView(), QStringLiteral("not it"));
        QVERIFY(fill(d, "#pwdNew", QStringLiteral("n3w-master!")));
        QVERIFY(fill(d, "#pwdNew2", QStringLiteral("n3w-master!")));
        key(d, Qt::Key_Return);
        QTRY_COMPARE(text(d, "#pwdMsg"), lngText("pwd.wrong"));
        wrongMessage = text(d, "#pwdMsg");
        QCOMPARE(eval(d, "document.activeElement.id").toString(), QStringLiteral("pwdOld"));
        QTest::keyClicks(d->webView(), kMaster);
        key(d, Qt::Key_Return);
        QTRY_COMPARE(text(d, "#pwdMsg"), lngText("pwd.done"));
        // Nothing typed stays in the dialog once done; Enter closes it.
        QCOMPARE(eval(d, "document.getElementById('pwdNew').value").toString(), QString());
        key(d, Qt::Key_Return);
    });
    QVERIFY(click(m_win.get(), "#btnMenu"));
    QVERIFY(visible(m_win.get(), "#menu"));
    QVERIFY(click(m_win.get(), "#menu button[data-cmd=password]"));
    QVERIFY(dialogStepsDone());
    QCOMPARE(size, QSize(440, 470));
    QCOMPARE(email, kEmail);
    QVERIFY(!wrongMessage.isEmpty());
    QVERIFY(QVLData::instance().checkPassword(kEmail, QStringLiteral("n3w-master!")));
    QVERIFY(!QVLData::instance().checkPassword(kEmail, kMaster));
    // The records were encrypted again and read with the new key.
    QCOMPARE(TestVault::fieldValue(TestVault::findRecord(QStringLiteral("Mail")), QStringLiteral("Password")),
             QStringLiteral("m41l-pw"));
}

void TestUiEndToEnd::lockDropsThePageDataAndUnlockReadsItAgain()
{
    openVault({ TestVault::record(
        QStringLiteral("Secret Shop"),
        { TestVault::field(QStringLiteral("Password"), QStringLiteral("sh0p-pw")),
          TestVault::field(QStringLiteral("User"), QStringLiteral("shopper"), QStringLiteral("1")) }) });
    startMainWindow();
    QVERIFY(fill(m_win.get(), "#search", QStringLiteral("secret shop")));
    QTRY_COMPARE(shownRows(), 1);
    QVERIFY(click(m_win.get(), "#listInner .row-item"));
    // The password shown in clear, and an editor with unsaved text.
    QVERIFY(click(m_win.get(), QStringLiteral("#view button[aria-label=\"%1\"]").arg(lngText("detail.reveal"))));
    QVERIFY(js("document.body.textContent").toString().contains(QStringLiteral("sh0p-pw")));
    // An editor left open with an unsaved draft.
    key(m_win.get(), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClicks(m_win->webView(), QStringLiteral("Draft Entry"));
    QVERIFY(js("document.getElementById('eTitle').value").toString() == QLatin1String("Draft Entry"));
    js("window.pageMarker = 1");

    QMetaObject::invokeMethod(m_win.get(), "DecActiveNLock");
    QVERIFY(m_win->isVaultLocked());
    QVERIFY(!m_win->isVisible());
    const QString page = js("document.body.textContent").toString();
    QVERIFY(!page.contains(QStringLiteral("sh0p-pw")));
    QVERIFY(!page.contains(QStringLiteral("Secret Shop")));
    QVERIFY(!page.contains(QStringLiteral("shopper")));
    QVERIFY(!js("document.documentElement.outerHTML").toString().contains(QStringLiteral("Draft Entry")));
    QCOMPARE(js("Array.prototype.some.call(document.querySelectorAll('input:not([type=hidden])'),"
                "function(n){return n.value!=='';})")
                 .toBool(),
             false);
    QCOMPARE(js("document.querySelectorAll('#listInner .row-item').length").toInt(), 0);
    QCOMPARE(js("document.querySelectorAll('#edit *, #view *').length").toInt(), 0);
    // Nothing is left in the page's memory either: the float bar's search finds nothing.
    QCOMPARE(js("window.QVFloatSearch('secret')").toString(), QStringLiteral("\"locked\""));
    QCOMPARE(js("window.QVFloatCopy('1')").toString(), QStringLiteral("0"));

    // Back: the master password, then the page reads the vault again (no reload).
    whenDialog(QStringLiteral("face=login"), [&](XPopupDialog* d) {
        QCOMPARE(eval(d, "document.getElementById('loginEmail').value").toString(), kEmail);
        QCOMPARE(eval(d, "document.activeElement.id").toString(), QStringLiteral("loginPassword"));
        QTest::keyClicks(d->webView(), QStringLiteral("wrong"));
        key(d, Qt::Key_Return);
        QTRY_COMPARE(text(d, "#loginMsg"), lngText("login.wrong"));
        QVERIFY(d->isExecuting());
        QTest::keyClicks(d->webView(), kMaster);
        key(d, Qt::Key_Return);
    });
    m_win->ReturnMainWin();
    QVERIFY(dialogStepsDone());
    QVERIFY(m_win->isVisible());
    QVERIFY(!m_win->isVaultLocked());
    QCOMPARE(js("window.pageMarker").toInt(), 1);
    QVERIFY(shownRows() > 0);
    QVERIFY(fill(m_win.get(), "#search", QStringLiteral("secret shop")));
    QTRY_COMPARE(shownRows(), 1);
    QCOMPARE(rowTitle(0), QStringLiteral("Secret Shop"));
    QVERIFY(js("window.QVFloatSearch('secret')").toString().contains(QStringLiteral("Secret Shop")));
}

void TestUiEndToEnd::menuLockDropsThePageDataUntilThePasswordIsGiven()
{
    openVault({ TestVault::record(QStringLiteral("Menu Lock"),
                                  { TestVault::field(QStringLiteral("Password"), QStringLiteral("m3nu-pw")) }) });
    startMainWindow();
    QVERIFY(fill(m_win.get(), "#search", QStringLiteral("menu lock")));
    QTRY_COMPARE(shownRows(), 1);
    QVERIFY(click(m_win.get(), "#btnMenu"));
    QVERIFY(click(m_win.get(), "#menu button[data-cmd=lock]"));
    QVERIFY(!m_win->isVisible());
    // The program itself holds nothing readable either.
    QVERIFY(m_win->isVaultLocked());
    QVERIFY(QVLPassword::instance().key().isEmpty());
    QVERIFY(!QVLData::instance().isOpen());
    QVERIFY(!js("document.body.textContent").toString().contains(QStringLiteral("Menu Lock")));
    QCOMPARE(js("window.QVFloatSearch('menu')").toString(), QStringLiteral("\"locked\""));

    whenDialog(QStringLiteral("face=login"), [&](XPopupDialog* d) {
        QVERIFY(fill(d, "#loginPassword", kMaster));
        key(d, Qt::Key_Return);
    });
    m_win->ReturnMainWin();
    QVERIFY(dialogStepsDone());
    QVERIFY(m_win->isVisible());
    QTRY_VERIFY(shownRows() > 0);
    QVERIFY(js("window.QVFloatSearch('menu')").toString().contains(QStringLiteral("Menu Lock")));
}

void TestUiEndToEnd::floatBarFindsAndCopies()
{
    openVault({ TestVault::record(QStringLiteral("Float Club"),
                                  { TestVault::field(QStringLiteral("Password"), QStringLiteral("fl0at-pw")) }) });
    startMainWindow();
    m_win->MiniszieToFloatWin();
    XFloatWin* bar = m_win->floatWin();
    QVERIFY(bar && bar->isVisible());
    QCOMPARE(bar->size(), QSize(300, 280));
    QCOMPARE(eval(bar, "document.activeElement.id").toString(), QStringLiteral("fq"));
    QTest::keyClicks(bar->webView(), QStringLiteral("float"));
    QTRY_COMPARE(eval(bar, "document.querySelectorAll('#fresults .fitem').length").toInt(), 1);
    QCOMPARE(text(bar, "#fresults .fitem .t1"), QStringLiteral("Float Club"));
    key(bar, Qt::Key_Return);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("fl0at-pw"));
    QVERIFY(text(bar, "#fnote").contains(QStringLiteral("Float Club")));

    // Locked while the bar is up: a search says so and finds nothing.
    QMetaObject::invokeMethod(m_win.get(), "DecActiveNLock");
    QVERIFY(m_win->isVaultLocked());
    type(bar, "#fq", QStringLiteral("float"));
    QTRY_COMPARE(text(bar, "#fnote"), lngText("float.locked"));
    QCOMPARE(eval(bar, "document.querySelectorAll('#fresults .fitem').length").toInt(), 0);
    key(bar, Qt::Key_Escape); // clears the query
    QCOMPARE(eval(bar, "document.getElementById('fq').value").toString(), QString());

    // Escape on the empty bar goes back to the main window, through the master password.
    whenDialog(QStringLiteral("face=login"), [&](XPopupDialog* d) {
        QVERIFY(fill(d, "#loginPassword", kMaster));
        QVERIFY(click(d, "#loginGo"));
    });
    key(bar, Qt::Key_Escape);
    QTRY_VERIFY(m_win->isVisible());
    QVERIFY(dialogStepsDone());
    QVERIFY(!bar->isVisible());
    QVERIFY(!m_win->isVaultLocked());
    QVERIFY(js("window.QVFloatSearch('float')").toString().contains(QStringLiteral("Float Club")));
}

void TestUiEndToEnd::exportAndImportBackThroughThePages_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("export document") << "records.qvle";
    QTest::newRow("CSV") << "records.csv";
}

void TestUiEndToEnd::exportAndImportBackThroughThePages()
{
    QFETCH(QString, fileName);
    openVault({ TestVault::record(QStringLiteral("Round Trip"),
                                  { TestVault::field(QStringLiteral("Password"), QStringLiteral("r0und-pw")) }) });
    startMainWindow();
    const int before = TestVault::records().size();
    const QString path = SystemUtils::GetDocumentsDataPath() + fileName;

    // Export: the explanation, Enter on its focused button, then the file chooser.
    DialogHooks::setNextFileName(path);
    whenDialog(QStringLiteral("export.html"), [&](XPopupDialog* d) {
        QCOMPARE(eval(d, "document.activeElement.id").toString(), QStringLiteral("btnOk"));
        key(d, Qt::Key_Return);
    });
    QVERIFY(click(m_win.get(), "#btnMenu"));
    QVERIFY(click(m_win.get(), "#menu button[data-cmd=export]"));
    QVERIFY(dialogStepsDone());
    QVERIFY(QFile::exists(path));
    QCOMPARE(text(m_win.get(), "#qv-toast"), lngText("export.done"));

    // Import it back: the file chosen in the import page, then the page's report.
    DialogHooks::setNextFileName(path);
    QString chosen;
    QString report;
    whenDialog(QStringLiteral("import.html"), [&](XPopupDialog* d) {
        QVERIFY(click(d, "#impChoose"));
        chosen = text(d, "#impPath");
        QCOMPARE(eval(d, "document.activeElement.id").toString(), QStringLiteral("btnOk"));
        key(d, Qt::Key_Return);
    });
    whenDialog(QStringLiteral("confirm.html"), [&](XPopupDialog* d) {
        report = text(d, "#dlgMessage");
        key(d, Qt::Key_Return);
    });
    QVERIFY(click(m_win.get(), "#btnMenu"));
    QVERIFY(click(m_win.get(), "#menu button[data-cmd=import]"));
    QTRY_VERIFY(dialogStepsDone());
    QCOMPARE(chosen, path);
    QCOMPARE(report, lngText("import.done").replace(QStringLiteral("{0}"), QString::number(before)));
    QCOMPARE(TestVault::records().size(), 2 * before);
    QVERIFY(fill(m_win.get(), "#search", QStringLiteral("round trip")));
    QTRY_COMPARE(shownRows(), 2);
    int copies = 0;
    for (const QJsonValue& v : TestVault::records()) {
        const QJsonObject r = v.toObject();
        if (r.value("Title").toString() == QLatin1String("Round Trip")) {
            ++copies;
            QCOMPARE(TestVault::fieldValue(r, QStringLiteral("Password")), QStringLiteral("r0und-pw"));
        }
    }
    QCOMPARE(copies, 2);
}

void TestUiEndToEnd::dialogPages_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("lng");
    const struct
    {
        const char* page;
        QSize size;
    } pages[] = {
        { "confirm.html", QSize(440, 230) },   { "changepwd.html", QSize(440, 470) },
        { "generator.html", QSize(440, 370) }, { "options.html", QSize(500, 470) },
        { "about.html", QSize(400, 330) },     { "backup.html", QSize(470, 260) },
        { "restore.html", QSize(470, 260) },   { "export.html", QSize(470, 260) },
        { "import.html", QSize(470, 300) },
    };
    for (const char* lng : { "en", "zh-CN" }) {
        for (const auto& p : pages) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(p.page, lng))) << p.page << p.size << lng;
        }
    }
}

void TestUiEndToEnd::dialogPages()
{
    QFETCH(QString, page);
    QFETCH(QSize, size);
    QFETCH(QString, lng);
    AppSettings::setValue(SettingsKeys::kLng, lng);
    KAZLng::instance().reset();
    openVault();

    QSize shown;
    QString csp;
    QStringList untranslatedKeys;
    QString title;
    whenDialog(page, [&](XPopupDialog* d) {
        shown = d->size();
        title = d->windowTitle();
        csp = eval(d, "document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]').content").toString();
        // Every marked text is the language file's text for its key.
        untranslatedKeys = untranslated(d);
        key(d, Qt::Key_Escape);
    });
    XPopupDialog dialog(nullptr);
    const int code = dialog.exec(SystemUtils::GetQrcUrl(page));
    QVERIFY(dialogStepsDone());
    QCOMPARE(shown, size);
    QVERIFY(!title.isEmpty());
    QVERIFY(csp.contains(QStringLiteral("default-src 'none'")));
    QVERIFY2(untranslatedKeys.isEmpty(), qPrintable(untranslatedKeys.join(QLatin1Char(' '))));
    // Escape cancels (the about box has nothing to cancel and just closes).
    QCOMPARE(code, page == QLatin1String("about.html") ? 1 : 0);
}

QUIVERLOCK_TEST_MAIN(TestUiEndToEnd)
#include "TestUiEndToEnd.moc"
