#include "UiDriver.h"
#include "app/LoginDialog.h"
#include "app/XAppMainWin.h"
#include "app/XFloatWin.h"
#include "appapi/SecretClipboard.h"
#include "appapi/XPopupDialog.h"
#include "gui/CoreSeams.h"
#include "gui/DialogHooks.h"
#include "gui/Translucency.h"
#include "passtools/QVLOneTimeCode.h"
#include "support/AppConstants.h"
#include "support/AppSettings.h"
#include "support/KAZLng.h"
#include "support/SettingsKeys.h"
#include "support/SystemUtils.h"
#include "util/DialogDriver.h"
#include "util/TestHome.h"
#include "util/TestVault.h"
#include "vault/QVLData.h"
#include "vault/QVLDefaultIcon.h"
#include "vault/QVLPassword.h"
#include "webhost/SystemBrowser.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QWebView>
#include <QWindow>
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
    void otherManagersFileShownBeforeImport();
    void shortcutsOnTheCurrentRecord_data();
    void shortcutsOnTheCurrentRecord();
    void recordMenuOnARightClick_data();
    void recordMenuOnARightClick();
    void multiSelectAndBulkActions_data();
    void multiSelectAndBulkActions();
    void dragRecordsOntoTheSidebar();
    void sortOrderIsRemembered();
    void windowFirstThenTheListInOrder();
    void focusComesBackAfterDialogs();
    void windowSizesTitlesAndLayout();
    void dialogsFitTheirContent_data();
    void dialogsFitTheirContent();
    void smallTexts_data();
    void smallTexts();
    void editorKeepsSaveAndCancelInView();
    void opaqueWithoutACompositor();
    void secretsLeaveTheClipboard();
    void dialogPages_data();
    void dialogPages();
    void languages_data();
    void oneTimeCodeShownCopiedEditedAndKeptInHistory_data() { languages_data(); }
    void oneTimeCodeShownCopiedEditedAndKeptInHistory();
    void passwordHealthView_data() { languages_data(); }
    void passwordHealthView();
    void generatorPasswordsAndPassphrases_data() { languages_data(); }
    void generatorPasswordsAndPassphrases();

private:
    void startMainWindow();
    // The vault of kEmail and kMaster with these records, its e-mail remembered.
    void openVault(const QJsonArray& records = QJsonArray());
    void useLanguage(const QString& lng);
    // Adds a record with the fields given (empty ones are left out); its id.
    static QString addRecord(const QString& title, const QString& user = QString(), const QString& password = QString(),
                             const QString& url = QString(), const QString& labels = QString());
    // Moves a record of the vault to the trash (or back).
    static void setDeletedInVault(const QString& id, bool deleted);
    int shownRows() const;
    QString rowTitle(int index) const;
    QStringList listedTitles() const;
    // The rows marked as one of several selected, in list order.
    QStringList pickedTitles() const;
    // A press and release of the left button on the listed record's row.
    bool pickRow(const QString& title, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Lists the records whose titles hold query, and waits for count rows.
    void searchFor(const QString& query, int count);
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
    SystemBrowser::setOpener({});
    Translucency::force(-1);
    DialogHooks::reset();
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

void TestUiEndToEnd::useLanguage(const QString& lng)
{
    AppSettings::setValue(QStringLiteral("Lng"), lng);
    KAZLng::instance().reset();
}

QString TestUiEndToEnd::addRecord(const QString& title, const QString& user, const QString& password,
                                  const QString& url, const QString& labels)
{
    QJsonArray fields;
    const auto field = [&fields](const QString& name, const char* type, const QString& value) {
        if (!value.isEmpty()) {
            fields.append(
                QJsonObject { { "Title", name }, { "Type", type }, { "value", value }, { "expiredatas", "0" } });
        }
    };
    field(QStringLiteral("User name"), "1", user);
    field(QStringLiteral("Password"), "2", password);
    field(QStringLiteral("Website"), "3", url);
    const QJsonObject record { { "Title", title },
                               { "Labels", labels },
                               { "Fields", QJsonObject { { "Fields", fields } } } };
    const int id = QVLData::instance().addPasswordData(
        QString::fromUtf8(QJsonDocument(QJsonArray { record }).toJson(QJsonDocument::Compact)));
    return id > 0 ? QString::number(id) : QString();
}

void TestUiEndToEnd::setDeletedInVault(const QString& id, bool deleted)
{
    for (const QJsonValue& v : TestVault::records()) {
        QJsonObject record = v.toObject();
        if (record.value("ID").toString() == id) {
            record.insert("Deleted", deleted ? "1" : "0");
            QVERIFY(QVLData::instance().updatePasswordData(
                QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact))));
        }
    }
}

QStringList TestUiEndToEnd::listedTitles() const
{
    return js("Array.prototype.filter.call(document.querySelectorAll('#listInner .row-item'),"
              "function(n){return n.style.display!=='none';})"
              ".sort(function(a,b){return Number(a.getAttribute('data-index'))-Number(b.getAttribute('data-index'));})"
              ".map(function(n){return n.querySelector('.t1').textContent;})")
        .toStringList();
}

QStringList TestUiEndToEnd::pickedTitles() const
{
    return js("Array.prototype.filter.call(document.querySelectorAll('#listInner .row-item.picked'),"
              "function(n){return n.style.display!=='none';})"
              ".sort(function(a,b){return Number(a.getAttribute('data-index'))-Number(b.getAttribute('data-index'));})"
              ".map(function(n){return n.querySelector('.t1').textContent;})")
        .toStringList();
}

bool TestUiEndToEnd::pickRow(const QString& title, Qt::KeyboardModifiers modifiers)
{
    return js(QStringLiteral("(function(title,shift,ctrl){var rows=document.querySelectorAll('#listInner .row-item');"
                             "for(var i=0;i<rows.length;i++){var n=rows[i];"
                             "if(n.style.display==='none'||n.querySelector('.t1').textContent!==title)continue;"
                             "['mousedown','mouseup','click'].forEach(function(t){n.dispatchEvent(new MouseEvent(t,"
                             "{bubbles:true,cancelable:true,button:0,shiftKey:shift,ctrlKey:ctrl,view:window}));});"
                             "return true;}return false;})(%1,%2,%3)")
                  .arg(QString::fromUtf8(QJsonDocument(QJsonArray { title }).toJson(QJsonDocument::Compact))
                           .mid(1)
                           .chopped(1),
                       modifiers & Qt::ShiftModifier ? "true" : "false",
                       modifiers & Qt::ControlModifier ? "true" : "false"))
        .toBool();
}

void TestUiEndToEnd::searchFor(const QString& query, int count)
{
    QVERIFY(fill(m_win.get(), "#search", query));
    QTRY_COMPARE(shownRows(), count);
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
    const QString kNewPassword = QStringLiteral("Tundra-Violet-Harbor-42");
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
        for (int i = 0; i < 6; ++i) {
            order << eval(d, "document.activeElement.id").toString();
            key(d, Qt::Key_Tab);
        }
        // The eye button is passed by; Ctrl+H in a password field presses it.
        QCOMPARE(order.join(QLatin1Char(' ')),
                 QStringLiteral("newEmail newPhone newPassword newPassword2 newProtect newGo"));
        // Protection is the default.
        QVERIFY(eval(d, "document.getElementById('newProtect').checked").toBool());
        type(d, "#newPassword", QStringLiteral("abc"));
        key(d, Qt::Key_H, Qt::ControlModifier);
        QCOMPARE(eval(d, "document.getElementById('newPassword').type").toString(), QStringLiteral("text"));
        QCOMPARE(eval(d, "document.activeElement.id").toString(), QStringLiteral("newPassword"));
        key(d, Qt::Key_H, Qt::ControlModifier);
        QCOMPARE(eval(d, "document.getElementById('newPassword').type").toString(), QStringLiteral("password"));
        // A message about what was typed goes once the user types again.
        QVERIFY(fill(d, "#newEmail", QStringLiteral("not-an-address")));
        QVERIFY(click(d, "#newGo"));
        QCOMPARE(text(d, "#newMsg"), lngText("new.badEmail"));
        QVERIFY(fill(d, "#newEmail", kEmail));
        QCOMPARE(text(d, "#newMsg"), QString());
        // Too short a master password is refused.
        QVERIFY(fill(d, "#newPassword", QStringLiteral("Xy7-q")));
        QVERIFY(fill(d, "#newPassword2", QStringLiteral("Xy7-q")));
        QVERIFY(click(d, "#newGo"));
        QCOMPARE(text(d, "#newMsg"), lngText("new.short").replace(QStringLiteral("{0}"), QStringLiteral("8")));
        QVERIFY(fill(d, "#newPassword", kNewPassword));
        QVERIFY(fill(d, "#newPassword2", QStringLiteral("Tundra-Violet-Harbor-4")));
        QVERIFY(click(d, "#newGo"));
        QCOMPARE(text(d, "#newMsg"), lngText("new.mismatch"));
        QVERIFY(d->isExecuting());
        // The page emptied the repeat field; typed again (the message goes), Enter creates.
        type(d, "#newPassword2", kNewPassword);
        QCOMPARE(text(d, "#newMsg"), QString());
        key(d, Qt::Key_Return);
    });
    QVERIFY(QVLData::instance().initQVLData());
    QVERIFY(dialogStepsDone());
    // At least the size the page asks for; taller when its contents need it.
    QCOMPARE(size.width(), 420);
    QVERIFY(size.height() >= 600);
    QVERIFY2(loginTexts.isEmpty(), qPrintable(loginTexts.join(QLatin1Char(' '))));
    QCOMPARE(heading, lngText("new.heading"));
    QCOMPARE(button, lngText("new.create"));
    if (lng == QLatin1String("zh-CN")) {
        QVERIFY(button != QLatin1String("Create vault"));
    }
    QVERIFY(QVLData::instance().isProtected());
    QCOMPARE(QVLData::fileKind(QVLData::instance().dataFilePath()), QVLData::FileKind::Protected);
    QVERIFY(QVLData::instance().checkPassword(kEmail, kNewPassword));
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
    int grownBy = 0;
    bool scrolls = true;
    whenDialog(QStringLiteral("changepwd.html"), [&](XPopupDialog* d) {
        size = d->size();
        email = eval(d, "document.getElementById('pwdEmail').value").toString();
        QCOMPARE(eval(d, "document.activeElement.id").toString(), QStringLiteral("pwdOld"));
        QTest::keyClicks(d->webView(), QStringLiteral("not it"));
        // A weak new password needs a confirmation; declined, nothing is tried.
        QVERIFY(fill(d, "#pwdNew", QStringLiteral("password1234")));
        QVERIFY(fill(d, "#pwdNew2", QStringLiteral("password1234")));
        QString weakQuestion;
        whenDialog(QStringLiteral("confirm.html"), [&](XPopupDialog* c) {
            weakQuestion = text(c, "#dlgMessage");
            key(c, Qt::Key_Escape);
        });
        key(d, Qt::Key_Return);
        QTRY_COMPARE(weakQuestion, lngText("strength.weakAsk"));
        QCOMPARE(eval(d, "document.activeElement.id").toString(), QStringLiteral("pwdNew"));
        QVERIFY(text(d, "#pwdMsg") != lngText("pwd.wrong"));
        QVERIFY(fill(d, "#pwdNew", QStringLiteral("Quartz-Meadow-Lantern-91")));
        QVERIFY(fill(d, "#pwdNew2", QStringLiteral("Quartz-Meadow-Lantern-91")));
        key(d, Qt::Key_Return);
        QTRY_COMPARE(text(d, "#pwdMsg"), lngText("pwd.wrong"));
        wrongMessage = text(d, "#pwdMsg");
        // The dialog grew to show the message: nothing scrolls, nothing is cut.
        grownBy = d->height() - size.height();
        scrolls = eval(d,
                       "(function(){var b=document.querySelector('.dlg-body');"
                       "return b.scrollHeight>b.clientHeight;})()")
                      .toBool();
        QCOMPARE(eval(d, "document.activeElement.id").toString(), QStringLiteral("pwdOld"));
        QTest::keyClicks(d->webView(), kMaster);
        key(d, Qt::Key_Return);
        QTRY_COMPARE(text(d, "#pwdMsg"), lngText("pwd.done"));
        // Nothing typed stays in the dialog once done, nor the strength of what was typed.
        QCOMPARE(eval(d, "document.getElementById('pwdNew').value").toString(), QString());
        QCOMPARE(text(d, "#pwdStrengthText"), QString());
        // The dialog still has the keys: Escape, as the window system delivers it, closes it.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d->webView()));
        windowKey(d, Qt::Key_Escape);
    });
    QVERIFY(click(m_win.get(), "#btnMenu"));
    QVERIFY(visible(m_win.get(), "#menu"));
    QVERIFY(click(m_win.get(), "#menu button[data-cmd=password]"));
    QVERIFY(dialogStepsDone());
    QCOMPARE(size, QSize(440, 470));
    QCOMPARE(email, kEmail);
    QVERIFY(!wrongMessage.isEmpty());
    QVERIFY(grownBy > 0);
    QVERIFY(!scrolls);
    QVERIFY(QVLData::instance().checkPassword(kEmail, QStringLiteral("Quartz-Meadow-Lantern-91")));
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
    // The window stays, showing only the lock view.
    QVERIFY(m_win->isVisible());
    QVERIFY(visible(m_win.get(), "#lockView"));
    const QString page = js("document.body.textContent").toString();
    QVERIFY(!page.contains(QStringLiteral("sh0p-pw")));
    QVERIFY(!page.contains(QStringLiteral("Secret Shop")));
    QVERIFY(!page.contains(QStringLiteral("shopper")));
    QVERIFY(!js("document.documentElement.outerHTML").toString().contains(QStringLiteral("Draft Entry")));
    QCOMPARE(js("Array.prototype.some.call(document.querySelectorAll('input:not([type=hidden]):not(#lockEmail)'),"
                "function(n){return n.value!=='';})")
                 .toBool(),
             false);
    QCOMPARE(js("document.getElementById('lockEmail').value").toString(), kEmail);
    QCOMPARE(js("document.activeElement.id").toString(), QStringLiteral("lockPassword"));
    QCOMPARE(js("document.querySelectorAll('#listInner .row-item').length").toInt(), 0);
    QCOMPARE(js("document.querySelectorAll('#edit *, #view *').length").toInt(), 0);
    // Nothing is left in the page's memory either: the float bar's search finds nothing.
    QCOMPARE(js("window.QVFloatSearch('secret')").toString(), QStringLiteral("\"locked\""));
    QCOMPARE(js("window.QVFloatCopy('1')").toString(), QStringLiteral("0"));

    // Keys of the page behind reach nothing while locked.
    key(m_win.get(), Qt::Key_N, Qt::ControlModifier);
    QVERIFY(!visible(m_win.get(), "#edit"));

    // Back: the master password in the lock view, then the page reads the vault again (no reload).
    QTest::keyClicks(m_win->webView(), QStringLiteral("wrong"));
    key(m_win.get(), Qt::Key_Return);
    QTRY_COMPARE(text(m_win.get(), "#lockMsg"), lngText("login.wrong"));
    QVERIFY(m_win->isVaultLocked());
    QTest::keyClicks(m_win->webView(), kMaster);
    key(m_win.get(), Qt::Key_Return);
    QTRY_VERIFY(!m_win->isVaultLocked());
    QVERIFY(!visible(m_win.get(), "#lockView"));
    QCOMPARE(js("window.pageMarker").toInt(), 1);
    // The window is back with its loading list; the records follow.
    QTRY_VERIFY(shownRows() > 0);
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
    QVERIFY(m_win->isVisible());
    // The program itself holds nothing readable either.
    QVERIFY(m_win->isVaultLocked());
    QVERIFY(QVLPassword::instance().key().isEmpty());
    QVERIFY(!QVLData::instance().isOpen());
    QVERIFY(!js("document.body.textContent").toString().contains(QStringLiteral("Menu Lock")));
    QCOMPARE(js("window.QVFloatSearch('menu')").toString(), QStringLiteral("\"locked\""));

    // Nothing of the menu works while locked; Unlock in the lock view opens it again.
    QCOMPARE(js("getComputedStyle(document.getElementById('btnMenu')).visibility").toString(),
             QStringLiteral("hidden"));
    QVERIFY(fill(m_win.get(), "#lockPassword", kMaster));
    QVERIFY(click(m_win.get(), "#lockGo"));
    QTRY_VERIFY(!m_win->isVaultLocked());
    QVERIFY(m_win->isVisible());
    QTRY_VERIFY(shownRows() > 0);
    QVERIFY(js("window.QVFloatSearch('menu')").toString().contains(QStringLiteral("Menu Lock")));
}

void TestUiEndToEnd::floatBarFindsAndCopies()
{
    openVault({ TestVault::record(
        QStringLiteral("Float Club"),
        { TestVault::field(QStringLiteral("Password"), QStringLiteral("fl0at-pw")),
          TestVault::field(QStringLiteral("Login"), QStringLiteral("fl0ater"), QStringLiteral("1")) }) });
    startMainWindow();
    m_win->MiniszieToFloatWin();
    XFloatWin* bar = m_win->floatWin();
    QVERIFY(bar && bar->isVisible());
    QCOMPARE(bar->windowTitle(), QStringLiteral("Quiverlock"));
    // The window is as large as the bar; it grows with the results and shrinks back.
    QCOMPARE(bar->size(), QSize(300, 42));
    bar->move(100, 100);
    const QPoint placed = bar->pos();
    QCOMPARE(eval(bar, "document.activeElement.id").toString(), QStringLiteral("fq"));
    QTest::keyClicks(bar->webView(), QStringLiteral("float"));
    QTRY_COMPARE(eval(bar, "document.querySelectorAll('#fresults .fitem').length").toInt(), 1);
    QCOMPARE(text(bar, "#fresults .fitem .t1"), QStringLiteral("Float Club"));
    QCOMPARE(bar->height(),
             eval(bar, "Math.ceil(document.getElementById('fwrap').getBoundingClientRect().height)").toInt());
    QVERIFY(bar->height() > 42 + 40);
    QCOMPARE(bar->pos(), placed);
    // Ctrl+B copies the user name, Enter the password.
    key(bar, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("fl0ater"));
    QCOMPARE(text(bar, "#fnote"),
             lngText("float.copiedUserName").replace(QStringLiteral("{0}"), QStringLiteral("Float Club")));
    type(bar, "#fq", QStringLiteral("float"));
    QTRY_COMPARE(eval(bar, "document.querySelectorAll('#fresults .fitem').length").toInt(), 1);
    // Records have no one-time code field yet: no button for it, and Ctrl+T does nothing.
    QCOMPARE(eval(bar, "document.querySelectorAll('#fresults [data-what=code]').length").toInt(), 0);
    key(bar, Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("fl0ater"));
    key(bar, Qt::Key_Return);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("fl0at-pw"));
    QVERIFY(text(bar, "#fnote").contains(QStringLiteral("Float Club")));
    QTRY_COMPARE_WITH_TIMEOUT(bar->size(), QSize(300, 42), 5000);

    // Locked while the bar is up: a search says so and finds nothing.
    QMetaObject::invokeMethod(m_win.get(), "DecActiveNLock");
    QVERIFY(m_win->isVaultLocked());
    type(bar, "#fq", QStringLiteral("float"));
    QTRY_COMPARE(text(bar, "#fnote"), lngText("float.locked"));
    QCOMPARE(eval(bar, "document.querySelectorAll('#fresults .fitem').length").toInt(), 0);
    key(bar, Qt::Key_Escape); // clears the query
    QCOMPARE(eval(bar, "document.getElementById('fq').value").toString(), QString());

    // Escape on the empty bar goes back to the main window, through the master password.
    key(bar, Qt::Key_Escape);
    QTRY_VERIFY(m_win->isVisible());
    QVERIFY(!bar->isVisible());
    QVERIFY(m_win->isVaultLocked());
    QVERIFY(visible(m_win.get(), "#lockView"));
    QVERIFY(fill(m_win.get(), "#lockPassword", kMaster));
    QVERIFY(click(m_win.get(), "#lockGo"));
    QTRY_VERIFY(!m_win->isVaultLocked());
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

    // Export: the explanation, Enter on its focused button, the master password (refused until
    // it is right; cancelled, nothing is written), then the file chooser.
    const auto exportStep = [] {
        whenDialog(QStringLiteral("export.html"), [&](XPopupDialog* d) {
            QCOMPARE(eval(d, "document.activeElement.id").toString(), QStringLiteral("btnOk"));
            key(d, Qt::Key_Return);
        });
    };
    exportStep();
    whenDialog(QStringLiteral("masterpwd.html"), [&](XPopupDialog* d) { key(d, Qt::Key_Escape); });
    QVERIFY(click(m_win.get(), "#btnMenu"));
    QVERIFY(click(m_win.get(), "#menu button[data-cmd=export]"));
    QTRY_VERIFY(dialogStepsDone());
    QVERIFY(!QFile::exists(path));

    DialogHooks::setNextFileName(path);
    QString shownEmail;
    QString wrong;
    exportStep();
    whenDialog(QStringLiteral("masterpwd.html"), [&](XPopupDialog* d) {
        shownEmail = text(d, "#mpwEmail");
        QCOMPARE(eval(d, "document.activeElement.id").toString(), QStringLiteral("mpwPassword"));
        QTest::keyClicks(d->webView(), QStringLiteral("not the one"));
        key(d, Qt::Key_Return);
        wrong = text(d, "#mpwMsg");
        QVERIFY(d->isExecuting());
        QTest::keyClicks(d->webView(), kMaster);
        key(d, Qt::Key_Return);
    });
    QVERIFY(click(m_win.get(), "#btnMenu"));
    QVERIFY(click(m_win.get(), "#menu button[data-cmd=export]"));
    QTRY_VERIFY(dialogStepsDone());
    QCOMPARE(shownEmail, kEmail);
    QCOMPARE(wrong, lngText("mpw.wrong"));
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
    // Every record of the file is one the vault holds: nothing twice, and the report says so.
    QCOMPARE(report,
             lngText("import.addedNone") + QLatin1Char(' ')
                 + lngText("import.skipped").replace(QStringLiteral("{0}"), QString::number(before)));
    QCOMPARE(TestVault::records().size(), before);
    QVERIFY(fill(m_win.get(), "#search", QStringLiteral("round trip")));
    QTRY_COMPARE(shownRows(), 1);
    int copies = 0;
    for (const QJsonValue& v : TestVault::records()) {
        const QJsonObject r = v.toObject();
        if (r.value("Title").toString() == QLatin1String("Round Trip")) {
            ++copies;
            QCOMPARE(TestVault::fieldValue(r, QStringLiteral("Password")), QStringLiteral("r0und-pw"));
        }
    }
    QCOMPARE(copies, 1);
}

// Another manager's export: the import page names the formats, shows the
// first records as they will be stored before anything is written, then the
// main page says in words what happened.
void TestUiEndToEnd::otherManagersFileShownBeforeImport()
{
    openVault();
    startMainWindow();
    const int before = TestVault::records().size();
    const QString path = SystemUtils::GetDocumentsDataPath() + QStringLiteral("keepass.csv");
    QFile::remove(path);
    QVERIFY(QFile::copy(QStringLiteral(QUIVERLOCK_SOURCE_DIR "/tests/data/import/keepassxc.csv"), path));

    DialogHooks::setNextFileName(path);
    QString formats;
    QString readAs;
    QString firstRow;
    int rows = 0;
    int recordsWhilePreviewing = -1;
    QString report;
    whenDialog(QStringLiteral("import.html"), [&](XPopupDialog* d) {
        formats = text(d, "#impFormats");
        QVERIFY(click(d, "#impChoose"));
        readAs = text(d, "#impRead");
        rows = eval(d, "document.querySelectorAll('#impRows tr').length").toInt();
        firstRow = eval(d,
                        "Array.prototype.map.call(document.querySelectorAll('#impRows tr:first-child td'), "
                        "function (c) { return c.textContent; }).join('|')")
                       .toString();
        recordsWhilePreviewing = TestVault::records().size();
        key(d, Qt::Key_Return);
    });
    whenDialog(QStringLiteral("confirm.html"), [&](XPopupDialog* d) {
        report = text(d, "#dlgMessage");
        key(d, Qt::Key_Return);
    });
    QVERIFY(click(m_win.get(), "#btnMenu"));
    QVERIFY(click(m_win.get(), "#menu button[data-cmd=import]"));
    QTRY_VERIFY(dialogStepsDone());
    for (const char* name :
         { "Bitwarden (CSV)", "Bitwarden (JSON)", "KeePassXC (CSV)", "Chrome, Chromium, Edge (CSV)", "Firefox (CSV)",
           "Safari (CSV)", "LastPass (CSV)", "1Password (CSV)", "Dashlane (CSV)" }) {
        QVERIFY2(formats.contains(QLatin1String(name)), qPrintable(formats));
    }
    QCOMPARE(readAs,
             lngText("import.readAs").replace(QStringLiteral("{0}"), QStringLiteral("KeePassXC (CSV)"))
                 + QLatin1Char(' ') + lngText("import.inFile").replace(QStringLiteral("{0}"), QStringLiteral("3")));
    QCOMPARE(rows, 3);
    QCOMPARE(firstRow, QStringLiteral("Fastmail|jane@example.com|https://www.fastmail.com/login|Internet/Mail"));
    QCOMPARE(recordsWhilePreviewing, before);
    QCOMPARE(report, lngText("import.added").replace(QStringLiteral("{0}"), QStringLiteral("3")));
    QCOMPARE(TestVault::records().size(), before + 3);
}

void TestUiEndToEnd::shortcutsOnTheCurrentRecord_data()
{
    QTest::addColumn<QString>("lng");
    QTest::newRow("English") << "en";
    QTest::newRow("Chinese") << "zh-CN";
}

void TestUiEndToEnd::shortcutsOnTheCurrentRecord()
{
    QFETCH(QString, lng);
    useLanguage(lng);
    openVault();
    QVERIFY(!addRecord(QStringLiteral("Keyed Shop"), QStringLiteral("shopper@example.org"), QStringLiteral("k3y-pw"),
                       QStringLiteral("https://shop.example.org/login"))
                 .isEmpty());
    QList<QUrl> opened;
    SystemBrowser::setOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    startMainWindow();
    searchFor(QStringLiteral("keyed shop"), 1);
    QVERIFY(pickRow(QStringLiteral("Keyed Shop")));
    js("document.getElementById('list').focus()");

    // Copy the password, the user name; open the web address. No one-time code field: Ctrl+T does nothing.
    key(m_win.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("k3y-pw"));
    QCOMPARE(text(m_win.get(), "#qv-toast .toast-text"), lngText("detail.copiedSecret"));
    key(m_win.get(), Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("shopper@example.org"));
    key(m_win.get(), Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("shopper@example.org"));
    key(m_win.get(), Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(opened, QList<QUrl> { QUrl(QStringLiteral("https://shop.example.org/login")) });
    // In the search box Ctrl+C copies the chosen text, when some is chosen.
    js("var s=document.getElementById('search');s.focus();s.select();");
    key(m_win.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("keyed shop"));
    js("document.getElementById('list').focus()");

    // Ctrl+E edits; F2 edits with the title chosen, so typing replaces it.
    key(m_win.get(), Qt::Key_E, Qt::ControlModifier);
    QVERIFY(visible(m_win.get(), "#edit .e-title"));
    key(m_win.get(), Qt::Key_Escape);
    QVERIFY(!visible(m_win.get(), "#edit .e-title"));
    js("document.getElementById('list').focus()");
    key(m_win.get(), Qt::Key_F2);
    QCOMPARE(js("document.activeElement.id").toString(), QStringLiteral("eTitle"));
    QCOMPARE(js("(function(t){return t.selectionStart+','+t.selectionEnd;})(document.activeElement)").toString(),
             QStringLiteral("0,10"));
    QTest::keyClicks(m_win->webView(), QStringLiteral("Renamed Shop"));
    key(m_win.get(), Qt::Key_S, Qt::ControlModifier);
    const QJsonObject renamed = TestVault::findRecord(QStringLiteral("Renamed Shop"));
    QVERIFY(!renamed.isEmpty());
    const QString id = renamed.value("ID").toString();

    // Ctrl+D: to the trash, with Undo in the message; Ctrl+Z undoes it, so does the message's button.
    searchFor(QStringLiteral("renamed shop"), 1);
    QVERIFY(pickRow(QStringLiteral("Renamed Shop")));
    js("document.getElementById('list').focus()");
    key(m_win.get(), Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(TestVault::findRecord(QStringLiteral("Renamed Shop")).value("Deleted").toString(), QStringLiteral("1"));
    QTRY_COMPARE(shownRows(), 0);
    QCOMPARE(text(m_win.get(), "#qv-toast .toast-act"), lngText("main.undo"));
    key(m_win.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(TestVault::findRecord(QStringLiteral("Renamed Shop")).value("Deleted").toString(), QStringLiteral("0"));
    QTRY_COMPARE(shownRows(), 1);
    QCOMPARE(text(m_win.get(), "#view .d-title"), QStringLiteral("Renamed Shop"));
    js("document.getElementById('list').focus()");
    key(m_win.get(), Qt::Key_Delete);
    QCOMPARE(TestVault::findRecord(QStringLiteral("Renamed Shop")).value("Deleted").toString(), QStringLiteral("1"));
    QVERIFY(click(m_win.get(), "#qv-toast .toast-act"));
    QCOMPARE(TestVault::findRecord(QStringLiteral("Renamed Shop")).value("Deleted").toString(), QStringLiteral("0"));
    // Once used, Undo is gone.
    QVERIFY(!js("window.QV.runToastAction()").toBool());

    // Ctrl+Shift+N: a new label, named in the question; it has its own colour.
    whenDialog(QStringLiteral("confirm.html"), [&](XPopupDialog* d) {
        QCOMPARE(eval(d, "document.activeElement.id").toString(), QStringLiteral("dlgInput"));
        QTest::keyClicks(d->webView(), QStringLiteral("Shops"));
        key(d, Qt::Key_Return);
    });
    key(m_win.get(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(dialogStepsDone());
    QVERIFY(QVLData::instance().getAllLabelsData().contains(QStringLiteral("Shops")));
    QCOMPARE(text(m_win.get(), "#navLabels .nav-item.active .name"), QStringLiteral("Shops"));
    const QStringList dots = js("Array.prototype.map.call(document.querySelectorAll('#navLabels .dot'),"
                                "function(n){return n.style.backgroundColor;})")
                                 .toStringList();
    QVERIFY(dots.size() >= 2);
    QVERIFY(!dots.contains(QString()));
    QVERIFY(dots.toSet().size() > 1);

    // F1 and "?" open the shortcuts sheet, in the page's language.
    QStringList sheetTexts;
    QString sheetTitle;
    whenDialog(QStringLiteral("shortcuts.html"), [&](XPopupDialog* d) {
        sheetTexts = untranslated(d);
        sheetTitle = d->windowTitle();
        key(d, Qt::Key_Escape);
    });
    js("document.getElementById('list').focus()");
    key(m_win.get(), Qt::Key_F1);
    QVERIFY(dialogStepsDone());
    QVERIFY2(sheetTexts.isEmpty(), qPrintable(sheetTexts.join(QLatin1Char(' '))));
    QCOMPARE(sheetTitle, lngText("keys.title"));
    bool sheetAgain = false;
    whenDialog(QStringLiteral("shortcuts.html"), [&](XPopupDialog* d) {
        sheetAgain = true;
        key(d, Qt::Key_Return);
    });
    QTest::keyClick(m_win->webView(), '?');
    QVERIFY(dialogStepsDone());
    QVERIFY(sheetAgain);

    // Ctrl+L locks, and the copied password leaves the clipboard.
    QVERIFY(click(m_win.get(), "#navFixed button[data-id=\"-1\"]"));
    searchFor(QStringLiteral("renamed shop"), 1);
    QVERIFY(pickRow(QStringLiteral("Renamed Shop")));
    key(m_win.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("k3y-pw"));
    key(m_win.get(), Qt::Key_L, Qt::ControlModifier);
    QVERIFY(m_win->isVisible());
    QVERIFY(m_win->isVaultLocked());
    QCOMPARE(QApplication::clipboard()->text(), QString());
    QVERIFY(!js("document.body.textContent").toString().contains(QStringLiteral("Renamed Shop")));
}

void TestUiEndToEnd::recordMenuOnARightClick_data()
{
    QTest::addColumn<QString>("lng");
    QTest::newRow("English") << "en";
    QTest::newRow("Chinese") << "zh-CN";
}

void TestUiEndToEnd::recordMenuOnARightClick()
{
    QFETCH(QString, lng);
    useLanguage(lng);
    openVault();
    QVERIFY(!addRecord(QStringLiteral("Menu Shop"), QStringLiteral("menu.user"), QStringLiteral("m3nu-pw"),
                       QStringLiteral("https://menu.example.org"))
                 .isEmpty());
    QVERIFY(!addRecord(QStringLiteral("Menu Zoo")).isEmpty());
    startMainWindow();
    searchFor(QStringLiteral("menu"), 2);
    QVERIFY(pickRow(QStringLiteral("Menu Zoo")));

    // A right click chooses the row and opens its menu; each entry names its shortcut.
    QVERIFY(rightClick(m_win.get(), "#listInner .row-item[data-index=\"0\"] .t1"));
    QTRY_VERIFY(visible(m_win.get(), "#recordMenu"));
    QCOMPARE(text(m_win.get(), "#view .d-title"), QStringLiteral("Menu Shop"));
    const QStringList entries = js("Array.prototype.map.call(document.querySelectorAll('#recordMenu button'),"
                                   "function(b){return b.getAttribute('data-cmd')+'|'+"
                                   "b.querySelector('.mi-text').textContent+'|'+"
                                   "(b.querySelector('.mi-keys')?b.querySelector('.mi-keys').textContent:'');})")
                                    .toStringList();
    QVERIFY(entries.contains(QStringLiteral("copyPassword|%1|Ctrl+C").arg(lngText("rmenu.copyPassword"))));
    QVERIFY(entries.contains(QStringLiteral("copyUserName|%1|Ctrl+B").arg(lngText("rmenu.copyUserName"))));
    QVERIFY(entries.contains(QStringLiteral("openUrl|%1|Ctrl+U").arg(lngText("rmenu.openUrl"))));
    QVERIFY(entries.contains(QStringLiteral("rename|%1|F2").arg(lngText("rmenu.rename"))));
    QVERIFY(entries.contains(QStringLiteral("trash|%1|Ctrl+D").arg(lngText("detail.toTrash"))));
    // The one-time code entry only shows for records that have one.
    QVERIFY(!entries.join(QLatin1Char(' ')).contains(QStringLiteral("copyCode")));
    QVERIFY(click(m_win.get(), "#recordMenu button[data-cmd=copyUserName]"));
    QVERIFY(!visible(m_win.get(), "#recordMenu"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("menu.user"));

    // Shift+F10 on the list opens it too; Escape closes it and the list keeps the keys.
    js("document.getElementById('list').focus()");
    key(m_win.get(), Qt::Key_F10, Qt::ShiftModifier);
    QVERIFY(visible(m_win.get(), "#recordMenu"));
    key(m_win.get(), Qt::Key_Escape);
    QVERIFY(!visible(m_win.get(), "#recordMenu"));
    QCOMPARE(js("document.activeElement.id").toString(), QStringLiteral("list"));

    // Labels from the menu: every label, ticked when the record has it.
    QVERIFY(rightClick(m_win.get(), "#listInner .row-item[data-index=\"0\"] .t1"));
    QVERIFY(click(m_win.get(), "#recordMenu button[data-cmd=labels]"));
    QVERIFY(visible(m_win.get(), "#labelMenu"));
    const QString labelId = js("document.querySelector('#labelMenu button').getAttribute('data-cmd')")
                                .toString()
                                .mid(QStringLiteral("label-").size());
    QVERIFY(!labelId.isEmpty());
    QVERIFY(click(m_win.get(), "#labelMenu button"));
    QCOMPARE(TestVault::findRecord(QStringLiteral("Menu Shop")).value("Labels").toString(), labelId);
    QVERIFY(rightClick(m_win.get(), "#listInner .row-item[data-index=\"0\"] .t1"));
    QVERIFY(click(m_win.get(), "#recordMenu button[data-cmd=labels]"));
    QCOMPARE(js("document.querySelector('#labelMenu button').getAttribute('aria-checked')").toString(),
             QStringLiteral("true"));
    key(m_win.get(), Qt::Key_Escape);

    // To the trash from the menu; in the trash the menu offers restore and delete for good.
    QVERIFY(rightClick(m_win.get(), "#listInner .row-item[data-index=\"0\"] .t1"));
    QVERIFY(click(m_win.get(), "#recordMenu button[data-cmd=trash]"));
    QCOMPARE(TestVault::findRecord(QStringLiteral("Menu Shop")).value("Deleted").toString(), QStringLiteral("1"));
    QVERIFY(click(m_win.get(), "#navFixed button[data-id=\"-3\"]"));
    searchFor(QStringLiteral("menu shop"), 1);
    QVERIFY(rightClick(m_win.get(), "#listInner .row-item[data-index=\"0\"] .t1"));
    QCOMPARE(js("Array.prototype.map.call(document.querySelectorAll('#recordMenu button'),"
                "function(b){return b.getAttribute('data-cmd');}).join(' ')")
                 .toString(),
             QStringLiteral("restore deleteForever"));
    QVERIFY(click(m_win.get(), "#recordMenu button[data-cmd=restore]"));
    QCOMPARE(TestVault::findRecord(QStringLiteral("Menu Shop")).value("Deleted").toString(), QStringLiteral("0"));
}

void TestUiEndToEnd::multiSelectAndBulkActions_data()
{
    QTest::addColumn<QString>("lng");
    QTest::newRow("English") << "en";
    QTest::newRow("Chinese") << "zh-CN";
}

void TestUiEndToEnd::multiSelectAndBulkActions()
{
    QFETCH(QString, lng);
    useLanguage(lng);
    openVault();
    const QStringList titles = { "Bulk A", "Bulk B", "Bulk C", "Bulk D" };
    for (const QString& title : titles) {
        QVERIFY(!addRecord(title, QString(), QStringLiteral("pw-") + title).isEmpty());
    }
    startMainWindow();
    searchFor(QStringLiteral("bulk"), 4);
    const auto selectedText
        = [](int n) { return lngText("bulk.selected").replace(QStringLiteral("{0}"), QString::number(n)); };

    // Ctrl+click adds and takes out; a plain click is one record again.
    QVERIFY(pickRow(QStringLiteral("Bulk A")));
    QVERIFY(!visible(m_win.get(), "#bulkBar"));
    QVERIFY(pickRow(QStringLiteral("Bulk C"), Qt::ControlModifier));
    QCOMPARE(pickedTitles(), (QStringList { "Bulk A", "Bulk C" }));
    QVERIFY(visible(m_win.get(), "#bulkBar"));
    QCOMPARE(text(m_win.get(), "#bulkCount"), selectedText(2));
    QCOMPARE(text(m_win.get(), "#multiCount"), selectedText(2));
    QVERIFY(pickRow(QStringLiteral("Bulk B"), Qt::ControlModifier));
    QCOMPARE(pickedTitles(), (QStringList { "Bulk A", "Bulk B", "Bulk C" }));
    QVERIFY(pickRow(QStringLiteral("Bulk B"), Qt::ControlModifier));
    QCOMPARE(pickedTitles(), (QStringList { "Bulk A", "Bulk C" }));
    QVERIFY(pickRow(QStringLiteral("Bulk A")));
    QCOMPARE(pickedTitles(), QStringList());
    QVERIFY(!visible(m_win.get(), "#bulkBar"));
    // Shift+click: the range from the last plain choice.
    QVERIFY(pickRow(QStringLiteral("Bulk C"), Qt::ShiftModifier));
    QCOMPARE(pickedTitles(), (QStringList { "Bulk A", "Bulk B", "Bulk C" }));
    // Shift+arrows grow and shrink the range; Escape gives it up.
    QVERIFY(pickRow(QStringLiteral("Bulk B")));
    js("document.getElementById('list').focus()");
    key(m_win.get(), Qt::Key_Down, Qt::ShiftModifier);
    key(m_win.get(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(pickedTitles(), (QStringList { "Bulk B", "Bulk C", "Bulk D" }));
    key(m_win.get(), Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(pickedTitles(), (QStringList { "Bulk B", "Bulk C" }));
    key(m_win.get(), Qt::Key_Escape);
    QCOMPARE(pickedTitles(), QStringList());
    QCOMPARE(text(m_win.get(), "#view .d-title"), QStringLiteral("Bulk C"));
    // Ctrl+A: every listed record.
    key(m_win.get(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(pickedTitles(), titles);
    QCOMPARE(text(m_win.get(), "#bulkCount"), selectedText(4));

    // Star them all; the bar then offers to take the stars off.
    QVERIFY(click(m_win.get(), "#bulkBar button[data-cmd=star]"));
    for (const QString& title : titles) {
        QCOMPARE(TestVault::findRecord(title).value("Star").toString(), QStringLiteral("1"));
    }
    QCOMPARE(js("document.querySelector('#bulkBar button[data-cmd=star]').getAttribute('aria-label')").toString(),
             lngText("bulk.unstar"));
    QCOMPARE(pickedTitles(), titles);

    // A label for all of them from the bar's menu, and off again.
    QVERIFY(click(m_win.get(), "#bulkBar button[data-cmd=labels]"));
    const QString labelCmd = js("document.querySelector('#labelMenu button').getAttribute('data-cmd')").toString();
    const QString labelId = labelCmd.mid(QStringLiteral("label-").size());
    QVERIFY(click(m_win.get(), QStringLiteral("#labelMenu button[data-cmd=\"%1\"]").arg(labelCmd)));
    for (const QString& title : titles) {
        QVERIFY(TestVault::findRecord(title).value("Labels").toString().split(QLatin1Char(',')).contains(labelId));
    }
    QVERIFY(click(m_win.get(), "#bulkBar button[data-cmd=labels]"));
    QCOMPARE(
        js(QStringLiteral("document.querySelector('#labelMenu button[data-cmd=\"%1\"]').getAttribute('aria-checked')")
               .arg(labelCmd))
            .toString(),
        QStringLiteral("true"));
    QVERIFY(click(m_win.get(), QStringLiteral("#labelMenu button[data-cmd=\"%1\"]").arg(labelCmd)));
    for (const QString& title : titles) {
        QVERIFY(!TestVault::findRecord(title).value("Labels").toString().split(QLatin1Char(',')).contains(labelId));
    }

    // To the trash, and back with Undo, still selected.
    QVERIFY(click(m_win.get(), "#bulkBar button[data-cmd=trash]"));
    for (const QString& title : titles) {
        QCOMPARE(TestVault::findRecord(title).value("Deleted").toString(), QStringLiteral("1"));
    }
    QTRY_COMPARE(shownRows(), 0);
    QCOMPARE(text(m_win.get(), "#qv-toast .toast-text"),
             lngText("bulk.movedToTrash").replace(QStringLiteral("{0}"), QStringLiteral("4")));
    QVERIFY(click(m_win.get(), "#qv-toast .toast-act"));
    for (const QString& title : titles) {
        QCOMPARE(TestVault::findRecord(title).value("Deleted").toString(), QStringLiteral("0"));
    }
    QTRY_COMPARE(shownRows(), 4);
    QCOMPARE(pickedTitles(), titles);

    // Ctrl+D sends the selection to the trash; there Ctrl+A and the bar restore or delete for good.
    js("document.getElementById('list').focus()");
    key(m_win.get(), Qt::Key_D, Qt::ControlModifier);
    QTRY_COMPARE(shownRows(), 0);
    QVERIFY(click(m_win.get(), "#navFixed button[data-id=\"-3\"]"));
    QTRY_COMPARE(shownRows(), 4);
    js("document.getElementById('list').focus()");
    key(m_win.get(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(js("Array.prototype.map.call(document.querySelectorAll('#bulkBar button'),"
                "function(b){return b.getAttribute('data-cmd');}).join(' ')")
                 .toString(),
             QStringLiteral("restore deleteForever clear"));
    QString asked;
    whenDialog(QStringLiteral("confirm.html"), [&](XPopupDialog* d) {
        asked = text(d, "#dlgMessage");
        key(d, Qt::Key_Escape);
    });
    QVERIFY(click(m_win.get(), "#bulkBar button[data-cmd=deleteForever]"));
    QVERIFY(dialogStepsDone());
    QCOMPARE(asked, lngText("bulk.deleteForeverAsk").replace(QStringLiteral("{0}"), QStringLiteral("4")));
    QCOMPARE(TestVault::records().size() > 0, true);
    QVERIFY(!TestVault::findRecord(QStringLiteral("Bulk A")).isEmpty());
    QVERIFY(pickRow(QStringLiteral("Bulk A")));
    QVERIFY(pickRow(QStringLiteral("Bulk B"), Qt::ShiftModifier));
    QVERIFY(click(m_win.get(), "#bulkBar button[data-cmd=restore]"));
    QCOMPARE(TestVault::findRecord(QStringLiteral("Bulk A")).value("Deleted").toString(), QStringLiteral("0"));
    QCOMPARE(TestVault::findRecord(QStringLiteral("Bulk B")).value("Deleted").toString(), QStringLiteral("0"));
    QTRY_COMPARE(shownRows(), 2);
    js("document.getElementById('list').focus()");
    key(m_win.get(), Qt::Key_A, Qt::ControlModifier);
    whenDialog(QStringLiteral("confirm.html"), [&](XPopupDialog* d) { QVERIFY(click(d, "#btnOk")); });
    key(m_win.get(), Qt::Key_D, Qt::ControlModifier);
    QVERIFY(dialogStepsDone());
    QVERIFY(TestVault::findRecord(QStringLiteral("Bulk C")).isEmpty());
    QVERIFY(TestVault::findRecord(QStringLiteral("Bulk D")).isEmpty());
    QVERIFY(!TestVault::findRecord(QStringLiteral("Bulk A")).isEmpty());
    QTRY_COMPARE(shownRows(), 0);
}

void TestUiEndToEnd::dragRecordsOntoTheSidebar()
{
    openVault();
    QVERIFY(!addRecord(QStringLiteral("Drag One")).isEmpty());
    QVERIFY(!addRecord(QStringLiteral("Drag Two")).isEmpty());
    startMainWindow();
    searchFor(QStringLiteral("drag"), 2);
    const QString labelId = js("document.querySelector('#navLabels .nav-item').getAttribute('data-id')").toString();
    QVERIFY(!labelId.isEmpty());

    // Both selected, dragged by one of them with the mouse onto a label: both get it.
    QVERIFY(pickRow(QStringLiteral("Drag One")));
    QVERIFY(pickRow(QStringLiteral("Drag Two"), Qt::ControlModifier));
    QVERIFY(drag(m_win.get(), "#listInner .row-item[data-index=\"0\"]",
                 QStringLiteral("#navLabels .nav-item[data-id=\"%1\"]").arg(labelId)));
    QCOMPARE(TestVault::findRecord(QStringLiteral("Drag One")).value("Labels").toString(), labelId);
    QCOMPARE(TestVault::findRecord(QStringLiteral("Drag Two")).value("Labels").toString(), labelId);
    QVERIFY(!visible(m_win.get(), "#dragGhost"));
    QCOMPARE(js("document.querySelectorAll('.droptarget').length").toInt(), 0);

    // One record dragged onto the star and onto the trash.
    QVERIFY(pickRow(QStringLiteral("Drag One")));
    QVERIFY(drag(m_win.get(), "#listInner .row-item[data-index=\"0\"]", "#navFixed .nav-item[data-id=\"-2\"]"));
    QCOMPARE(TestVault::findRecord(QStringLiteral("Drag One")).value("Star").toString(), QStringLiteral("1"));
    QCOMPARE(TestVault::findRecord(QStringLiteral("Drag Two")).value("Star").toString(), QStringLiteral("0"));
    QVERIFY(drag(m_win.get(), "#listInner .row-item[data-index=\"0\"]", "#navFixed .nav-item[data-id=\"-3\"]"));
    QCOMPARE(TestVault::findRecord(QStringLiteral("Drag One")).value("Deleted").toString(), QStringLiteral("1"));
    QTRY_COMPARE(shownRows(), 1);

    // A press and release without moving only chooses the row.
    QVERIFY(drag(m_win.get(), "#listInner .row-item[data-index=\"0\"]", "#listInner .row-item[data-index=\"0\"]"));
    QCOMPARE(text(m_win.get(), "#view .d-title"), QStringLiteral("Drag Two"));
}

void TestUiEndToEnd::sortOrderIsRemembered()
{
    openVault();
    QVERIFY(!addRecord(QStringLiteral("Sort B")).isEmpty());
    QVERIFY(!addRecord(QStringLiteral("Sort A")).isEmpty());
    const QString c = addRecord(QStringLiteral("Sort C"));
    QVERIFY(!c.isEmpty());
    startMainWindow();
    searchFor(QStringLiteral("sort"), 3);
    QCOMPARE(listedTitles(), (QStringList { "Sort A", "Sort B", "Sort C" }));

    // By creation: the newest first; the heading's button says so; kept for the next start.
    QVERIFY(click(m_win.get(), "#btnSort"));
    QVERIFY(visible(m_win.get(), "#sortMenu"));
    QCOMPARE(js("document.querySelector('#sortMenu button[aria-checked=true]').getAttribute('data-cmd')").toString(),
             QStringLiteral("sort-title"));
    QVERIFY(click(m_win.get(), "#sortMenu button[data-cmd=sort-created]"));
    QCOMPARE(listedTitles(), (QStringList { "Sort C", "Sort A", "Sort B" }));
    QCOMPARE(js("document.getElementById('btnSort').getAttribute('title')").toString(),
             lngText("main.sortBy").replace(QStringLiteral("{0}"), lngText("main.sortCreated")));
    m_win.reset();
    startMainWindow();
    searchFor(QStringLiteral("sort"), 3);
    QCOMPARE(listedTitles(), (QStringList { "Sort C", "Sort A", "Sort B" }));

    // By the last change: the record changed last comes first.
    QTest::qWait(5);
    QVERIFY(pickRow(QStringLiteral("Sort B")));
    QVERIFY(click(m_win.get(), QStringLiteral("#view button[aria-label=\"%1\"]").arg(lngText("detail.star"))));
    QVERIFY(click(m_win.get(), "#btnSort"));
    QVERIFY(click(m_win.get(), "#sortMenu button[data-cmd=sort-changed]"));
    QCOMPARE(listedTitles().value(0), QStringLiteral("Sort B"));
    QCOMPARE(AppSettings::value(QStringLiteral("ListSortOrder")).toString(), QStringLiteral("changed"));
}

void TestUiEndToEnd::windowFirstThenTheListInOrder()
{
    openVault();
    // Records enough for the list to come in several parts, before those below:
    // their icons are first sent in a later part than the first one.
    QJsonArray filler;
    for (int i = 0; i < 300; ++i) {
        const QJsonObject fields { { "Fields",
                                     QJsonArray { QJsonObject { { "Title", "Note" },
                                                                { "Type", "1" },
                                                                { "value", QString(1000, QLatin1Char('f')) } } } } };
        filler.append(QJsonObject { { "Title", QStringLiteral("Filler %1").arg(i) }, { "Fields", fields } });
    }
    QVERIFY(QVLData::instance().addPasswordData(QString::fromUtf8(QJsonDocument(filler).toJson())) > 0);
    // In id order; two share the import's icon, one has a small icon of its own.
    const QString icon = QVLDefaultIcon::dataUrl();
    const QString own = QStringLiteral("data:image/png;base64,iVBORw0KGgo=");
    const struct
    {
        const char* title;
        QString icon;
    } rows[] = { { "Qx beta", icon },
                 { "Qx Alpha", QString() },
                 { "qx alpha", own },
                 { "Qx Zulu", icon },
                 { "Qx gamma", QString() } };
    for (const auto& row : rows) {
        QJsonObject record { { "Title", QString::fromUtf8(row.title) }, { "Icon", row.icon } };
        QVERIFY(QVLData::instance().addPasswordData(
                    QString::fromUtf8(QJsonDocument(QJsonArray { record }).toJson(QJsonDocument::Compact)))
                > 0);
    }

    // The window shows at once with its loading list; the records follow once it is painted.
    m_win = std::make_unique<XAppMainWin>(nullptr);
    m_win->start();
    QVERIFY(m_win->isVisible());
    QVERIFY(visible(m_win.get(), "#listLoading"));
    QVERIFY(!visible(m_win.get(), "#listEmpty"));
    QCOMPARE(shownRows(), 0);
    QCOMPARE(text(m_win.get(), "#listCount"), lngText("main.loading"));
    QTRY_VERIFY(!visible(m_win.get(), "#listLoading"));

    // Title order (case ignored, equal titles by creation); each row with its own icon.
    searchFor(QStringLiteral("qx"), 5);
    QCOMPARE(listedTitles(), (QStringList { "Qx Alpha", "qx alpha", "Qx beta", "Qx gamma", "Qx Zulu" }));
    const QString iconsShown = QStringLiteral(
        "Array.prototype.filter.call(document.querySelectorAll('#listInner .row-item'),"
        "function(n){return n.style.display!=='none';}).map(function(n){var i=n.querySelector('img');"
        "return n.querySelector('.t1').textContent+'='+(i?i.getAttribute('src'):'');}).sort().join('|')");
    QCOMPARE(js(iconsShown).toString(),
             QStringList({ "Qx Alpha=", "Qx Zulu=" + icon, "Qx beta=" + icon, "Qx gamma=", "qx alpha=" + own })
                 .join(QLatin1Char('|')));

    // A renamed record moves to its place, in the order shown and in the one kept for later.
    const auto rename = [this](const QString& from, const QString& to) {
        QVERIFY(pickRow(from));
        QVERIFY(click(m_win.get(), QStringLiteral("#view button[aria-label=\"%1\"]").arg(lngText("detail.edit"))));
        QVERIFY(fill(m_win.get(), "#eTitle", to));
        QVERIFY(click(m_win.get(), "#edit .e-foot .btn.primary"));
        QTRY_VERIFY(!TestVault::findRecord(to).isEmpty());
    };
    rename(QStringLiteral("Qx beta"), QStringLiteral("Qx Aardvark"));
    QCOMPARE(listedTitles(), (QStringList { "Qx Aardvark", "Qx Alpha", "qx alpha", "Qx gamma", "Qx Zulu" }));
    QVERIFY(click(m_win.get(), "#btnSort"));
    QVERIFY(click(m_win.get(), "#sortMenu button[data-cmd=sort-created]"));
    QCOMPARE(listedTitles(), (QStringList { "Qx gamma", "Qx Zulu", "qx alpha", "Qx Alpha", "Qx Aardvark" }));
    rename(QStringLiteral("Qx gamma"), QStringLiteral("Qx Able"));
    QCOMPARE(listedTitles(), (QStringList { "Qx Able", "Qx Zulu", "qx alpha", "Qx Alpha", "Qx Aardvark" }));
    QVERIFY(click(m_win.get(), "#btnSort"));
    QVERIFY(click(m_win.get(), "#sortMenu button[data-cmd=sort-title]"));
    QCOMPARE(listedTitles(), (QStringList { "Qx Aardvark", "Qx Able", "Qx Alpha", "qx alpha", "Qx Zulu" }));
}

void TestUiEndToEnd::focusComesBackAfterDialogs()
{
    openVault();
    QVERIFY(!addRecord(QStringLiteral("Focus One")).isEmpty());
    QVERIFY(!addRecord(QStringLiteral("Focus Two")).isEmpty());
    startMainWindow();
    QTRY_VERIFY(m_win->isActiveWindow());
    searchFor(QStringLiteral("focus"), 2);
    QVERIFY(pickRow(QStringLiteral("Focus One")));
    key(m_win.get(), Qt::Key_E, Qt::ControlModifier);
    QVERIFY(fill(m_win.get(), "#eTitle", QStringLiteral("Focus One changed")));

    // "Unsaved changes", answered by staying: Ctrl+S through the window then saves.
    whenDialog(QStringLiteral("confirm.html"), [&](XPopupDialog* d) { key(d, Qt::Key_Escape); });
    QVERIFY(pickRow(QStringLiteral("Focus Two")));
    QVERIFY(dialogStepsDone());
    QTRY_VERIFY(m_win->isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(m_win->webView()));
    windowKey(m_win.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!TestVault::findRecord(QStringLiteral("Focus One changed")).isEmpty());

    // After a dialog of the menu, Ctrl+F and typing through the window reach the search box.
    whenDialog(QStringLiteral("about.html"), [&](XPopupDialog* d) { key(d, Qt::Key_Escape); });
    QVERIFY(click(m_win.get(), "#btnMenu"));
    QVERIFY(click(m_win.get(), "#menu button[data-cmd=about]"));
    QVERIFY(dialogStepsDone());
    QTRY_VERIFY(m_win->isActiveWindow());
    windowKey(m_win.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(js("document.activeElement.id").toString(), QStringLiteral("search"));
    for (const Qt::Key k : { Qt::Key_T, Qt::Key_W, Qt::Key_O }) {
        windowKey(m_win.get(), k);
    }
    QTRY_VERIFY(!listedTitles().contains(QStringLiteral("Focus One changed")));
    QVERIFY(listedTitles().contains(QStringLiteral("Focus Two")));
}

void TestUiEndToEnd::windowSizesTitlesAndLayout()
{
    openVault();
    for (int i = 0; i < 14; ++i) {
        QVERIFY(!addRecord(QStringLiteral("Filler %1").arg(i, 2, 10, QLatin1Char('0'))).isEmpty());
    }
    startMainWindow();
    QCOMPARE(m_win->windowTitle(), QStringLiteral("Quiverlock"));

    // The list opens on its first record, at the top.
    QTRY_COMPARE(js("document.querySelector('#listInner .row-item.sel').getAttribute('data-index')").toString(),
                 QStringLiteral("0"));
    QCOMPARE(js("document.getElementById('list').scrollTop").toInt(), 0);
    QCOMPARE(text(m_win.get(), "#view .d-title"), rowTitle(0));
    // Also when the records arrive while the view is tiny (as it is at the start, before the
    // window has its size): once it has its size, the first record is at the top.
    m_win->webView()->resize(100, 30);
    QVERIFY(js("window.onVaultUnlocked()").toBool());
    m_win->webView()->resize(m_win->size());
    QTRY_COMPARE(js("document.getElementById('list').scrollTop").toInt(), 0);
    QCOMPARE(js("document.querySelector('#listInner .row-item.sel').getAttribute('data-index')").toString(),
             QStringLiteral("0"));

    // Never smaller than its page can lay out.
    m_win->resize(400, 300);
    QCOMPARE(m_win->size(), QSize(XAppMainWin::kMinimumWidth, XAppMainWin::kMinimumHeight));
    const auto rect = [this](const char* selector) {
        const QVariantList r
            = js(QStringLiteral("(function(){var r=document.querySelector('%1').getBoundingClientRect();"
                                "return [r.left,r.top,r.right,r.bottom];})()")
                     .arg(QLatin1String(selector)))
                  .toList();
        return QRectF(QPointF(r.value(0).toDouble(), r.value(1).toDouble()),
                      QPointF(r.value(2).toDouble(), r.value(3).toDouble()));
    };
    // At the smallest size the title bar's parts do not overlap, and the detail pane is under the list.
    QTRY_VERIFY(rect("#detail").top() >= rect(".listcol").bottom() - 1);
    QVERIFY(rect("#btnNew").left() >= rect(".searchbox").right());
    QVERIFY(rect("#btnClose").right() <= m_win->width());
    QVERIFY(rect(".listcol").height() > 2 * 56);
    QVERIFY(rect("#detail").height() > 150);
    // Wide: side by side.
    m_win->resize(1040, 680);
    QTRY_VERIFY(rect("#detail").left() >= rect(".listcol").right() - 1);
    QVERIFY(qAbs(rect("#detail").top() - rect(".listcol").top()) < 1);
}

void TestUiEndToEnd::dialogsFitTheirContent_data()
{
    QTest::addColumn<QString>("lng");
    QTest::newRow("English") << "en";
    QTest::newRow("Chinese") << "zh-CN";
}

void TestUiEndToEnd::dialogsFitTheirContent()
{
    QFETCH(QString, lng);
    useLanguage(lng);
    openVault();
    startMainWindow();
    // Nothing of a dialog scrolls or falls off its window.
    const auto fits = [](XPopupDialog* d) {
        return eval(d,
                    "(function(){var b=document.querySelector('.dlg-body');var f=document.querySelector('.dlg-foot');"
                    "return b.scrollHeight<=b.clientHeight&&f.getBoundingClientRect().bottom<=window.innerHeight;})()")
            .toBool();
    };

    // Options: another language brings a note; the dialog grows for it and shrinks back.
    int declared = 0;
    int withNote = 0;
    int back = 0;
    bool fitNote = false;
    whenDialog(QStringLiteral("options.html"), [&](XPopupDialog* d) {
        declared = d->height();
        const QString other = eval(d,
                                   "(function(s){for(var i=0;i<s.options.length;i++)"
                                   "if(!s.options[i].selected)return s.options[i].value;return '';})"
                                   "(document.getElementById('optLng'))")
                                  .toString();
        QVERIFY(!other.isEmpty());
        const QString current = eval(d, "document.getElementById('optLng').value").toString();
        QVERIFY(fill(d, "#optLng", other));
        QCOMPARE(text(d, "#optMsg"), lngText("options.restartNote"));
        withNote = d->height();
        fitNote = fits(d);
        QVERIFY(fill(d, "#optLng", current));
        back = d->height();
        key(d, Qt::Key_Escape);
    });
    QVERIFY(click(m_win.get(), "#btnMenu"));
    QVERIFY(click(m_win.get(), "#menu button[data-cmd=options]"));
    QVERIFY(dialogStepsDone());
    QVERIFY(fitNote);
    QVERIFY(withNote >= declared);
    QCOMPARE(back, declared);

    // Import: a long path and a message below it.
    const QString longPath = TestHome::instance().documents()
        + QStringLiteral("/%1/%2/exported records.txt")
              .arg(QString(60, QLatin1Char('a')), QString(60, QLatin1Char('b')));
    DialogHooks::setNextFileName(longPath);
    bool fitPath = false;
    int importGrew = 0;
    whenDialog(QStringLiteral("import.html"), [&](XPopupDialog* d) {
        const int before = d->height();
        QVERIFY(click(d, "#impChoose"));
        QCOMPARE(text(d, "#impMsg"), lngText("import.badType"));
        fitPath = fits(d);
        importGrew = d->height() - before;
        key(d, Qt::Key_Escape);
    });
    QVERIFY(click(m_win.get(), "#btnMenu"));
    QVERIFY(click(m_win.get(), "#menu button[data-cmd=import]"));
    QVERIFY(dialogStepsDone());
    QVERIFY(fitPath);
    QVERIFY(importGrew > 0);

    // A long message (the backup's report names the file): all of it shows.
    bool fitMessage = false;
    whenDialog(QStringLiteral("confirm.html"), [&](XPopupDialog* d) {
        fitMessage = fits(d);
        key(d, Qt::Key_Escape);
    });
    js(QStringLiteral("QV.tell(QV.t('backup.title'), QV.t('backup.done', ['%1']))").arg(longPath));
    QVERIFY(dialogStepsDone());
    QVERIFY(fitMessage);
}

void TestUiEndToEnd::smallTexts_data()
{
    QTest::addColumn<QString>("lng");
    QTest::newRow("English") << "en";
    QTest::newRow("Chinese") << "zh-CN";
}

void TestUiEndToEnd::smallTexts()
{
    QFETCH(QString, lng);
    useLanguage(lng);
    openVault();
    // No starred record and one record in the trash.
    for (const QJsonValue& v : TestVault::records()) {
        QJsonObject record = v.toObject();
        if (record.value("Star").toString() == QLatin1String("1")) {
            record.insert("Star", "0");
            QVERIFY(QVLData::instance().updatePasswordData(
                QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact))));
        }
    }
    setDeletedInVault(addRecord(QStringLiteral("Lonely")), true);
    startMainWindow();

    // The starred view says how records get there, not to press Ctrl+N.
    QVERIFY(click(m_win.get(), "#navFixed button[data-id=\"-2\"]"));
    QTRY_COMPARE(shownRows(), 0);
    QCOMPARE(text(m_win.get(), "#listEmptyText"), lngText("main.starredEmpty"));
    QVERIFY(!text(m_win.get(), "#listEmptyText").contains(QStringLiteral("Ctrl+N")));

    // Emptying a trash of one record asks about that one record.
    QVERIFY(click(m_win.get(), "#navFixed button[data-id=\"-3\"]"));
    QTRY_COMPARE(shownRows(), 1);
    QString asked;
    whenDialog(QStringLiteral("confirm.html"), [&](XPopupDialog* d) {
        asked = text(d, "#dlgMessage");
        key(d, Qt::Key_Escape);
    });
    QVERIFY(click(m_win.get(), "#btnEmptyTrash"));
    QVERIFY(dialogStepsDone());
    QCOMPARE(asked, lngText("main.emptyTrashAskOne"));

    // A new record's colour is chosen (its swatch marked) and stays the same once saved.
    QVERIFY(click(m_win.get(), "#navFixed button[data-id=\"-1\"]"));
    QTRY_VERIFY(shownRows() > 1);
    // Icons sit in the middle of their buttons, and so of their focus rings.
    QVERIFY(pickRow(rowTitle(0)));
    const QStringList offCentre = js("Array.prototype.filter.call(document.querySelectorAll('.iconbtn'),function(b){"
                                     "var s=b.querySelector('svg');if(!s||!b.offsetWidth)return false;"
                                     "var r=b.getBoundingClientRect(),i=s.getBoundingClientRect();"
                                     "return Math.abs((r.left+r.right)-(i.left+i.right))>2||"
                                     "Math.abs((r.top+r.bottom)-(i.top+i.bottom))>2;})"
                                     ".map(function(b){return b.id||b.getAttribute('aria-label');})")
                                      .toStringList();
    QVERIFY2(offCentre.isEmpty(), qPrintable(offCentre.join(QLatin1Char(','))));
    QVERIFY(js("document.querySelectorAll('#view .iconbtn').length").toInt() > 0);
    key(m_win.get(), Qt::Key_N, Qt::ControlModifier);
    const QString colour = js("document.querySelector('#edit .e-iconbox .rec-icon').style.backgroundColor").toString();
    QVERIFY(!colour.isEmpty());
    QCOMPARE(js("document.querySelectorAll('#edit .swatch.sel').length").toInt(), 1);
    QCOMPARE(js("document.querySelector('#edit .swatch.sel').style.backgroundColor").toString(), colour);
    QTest::keyClicks(m_win->webView(), QStringLiteral("Colourful"));
    key(m_win.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!TestVault::findRecord(QStringLiteral("Colourful")).value("IconBGColor").toString().isEmpty());
    QCOMPARE(js("document.querySelector('#view .d-head .rec-icon').style.backgroundColor").toString(), colour);
    // A record without a colour of its own: the swatch of the colour it shows is marked.
    searchFor(QStringLiteral("lonely"), 0);
    QVERIFY(fill(m_win.get(), "#search", QString()));
    QTRY_VERIFY(shownRows() > 1);
    QVERIFY(pickRow(rowTitle(0)));
    key(m_win.get(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(js("document.querySelectorAll('#edit .swatch.sel').length").toInt(), 1);
    QCOMPARE(js("document.querySelector('#edit .swatch.sel').style.backgroundColor").toString(),
             js("document.querySelector('#edit .e-iconbox .rec-icon').style.backgroundColor").toString());
}

void TestUiEndToEnd::editorKeepsSaveAndCancelInView()
{
    openVault();
    QJsonArray fields;
    for (int i = 0; i < 14; ++i) {
        fields.append(QJsonObject { { "Title", QStringLiteral("Field %1").arg(i) },
                                    { "Type", "1" },
                                    { "value", "v" },
                                    { "expiredatas", "0" } });
    }
    QVERIFY(QVLData::instance().addPasswordData(QString::fromUtf8(
                QJsonDocument(QJsonArray { QJsonObject { { "Title", "Long Form" },
                                                         { "Fields", QJsonObject { { "Fields", fields } } } } })
                    .toJson(QJsonDocument::Compact)))
            > 0);
    startMainWindow();
    searchFor(QStringLiteral("long form"), 1);
    QVERIFY(pickRow(QStringLiteral("Long Form")));
    key(m_win.get(), Qt::Key_E, Qt::ControlModifier);
    // The fields scroll; Save and Cancel stay in the window wherever they are scrolled to.
    QVERIFY(
        js("(function(s){return s.scrollHeight>s.clientHeight;})(document.querySelector('#edit .e-scroll'))").toBool());
    const auto saveInView = [this] {
        return js("(function(r){return r.top>=0&&r.bottom<=window.innerHeight;})"
                  "(document.querySelector('#edit .e-foot .btn.primary').getBoundingClientRect())")
            .toBool();
    };
    QVERIFY(saveInView());
    js("document.querySelector('#edit .e-scroll').scrollTop = 100000");
    QVERIFY(saveInView());
    QVERIFY(click(m_win.get(), "#edit .e-foot .btn.primary"));
    QVERIFY(!visible(m_win.get(), "#edit .e-title"));
}

void TestUiEndToEnd::opaqueWithoutACompositor()
{
    openVault();
    const auto radius = [](XWebViewWindow* w, const char* selector) {
        return eval(w,
                    QStringLiteral("getComputedStyle(document.querySelector('%1')).borderTopLeftRadius")
                        .arg(QLatin1String(selector)))
            .toString();
    };
    // With a compositor: see-through corners.
    Translucency::force(1);
    startMainWindow();
    QVERIFY(m_win->testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(radius(m_win.get(), ".frame"), QStringLiteral("8px"));
    m_win.reset();

    // Without one: opaque windows, and pages that fill them with square corners.
    Translucency::force(0);
    startMainWindow();
    QVERIFY(!m_win->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(!js("xbxexternal.WinIsTranslucent()").toBool());
    QVERIFY(js("document.documentElement.className").toString().contains(QStringLiteral("opaque")));
    QCOMPARE(radius(m_win.get(), ".frame"), QStringLiteral("0px"));
    QString dialogRadius;
    bool dialogTranslucent = true;
    whenDialog(QStringLiteral("about.html"), [&](XPopupDialog* d) {
        dialogTranslucent = d->testAttribute(Qt::WA_TranslucentBackground);
        dialogRadius = radius(d, ".frame");
        key(d, Qt::Key_Escape);
    });
    QVERIFY(click(m_win.get(), "#btnMenu"));
    QVERIFY(click(m_win.get(), "#menu button[data-cmd=about]"));
    QVERIFY(dialogStepsDone());
    QVERIFY(!dialogTranslucent);
    QCOMPARE(dialogRadius, QStringLiteral("0px"));
    m_win->MiniszieToFloatWin();
    XFloatWin* bar = m_win->floatWin();
    QVERIFY(bar && !bar->testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(radius(bar, ".fbar"), QStringLiteral("0px"));
    QCOMPARE(bar->size(), QSize(300, 42));
    Translucency::force(-1);
}

void TestUiEndToEnd::secretsLeaveTheClipboard()
{
    openVault();
    QVERIFY(!addRecord(QStringLiteral("Clip Shop"), QString(), QStringLiteral("cl1p-pw")).isEmpty());
    startMainWindow();
    searchFor(QStringLiteral("clip shop"), 1);
    QVERIFY(pickRow(QStringLiteral("Clip Shop")));
    js("document.getElementById('list').focus()");

    // The program clears it after its delay; the page is not needed for that.
    SecretClipboard::instance().setClearDelayMs(300);
    key(m_win.get(), Qt::Key_Return);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("cl1p-pw"));
    js("window.pageTimers = window.setTimeout; window.setTimeout = function () { return 0; }");
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::clipboard()->text(), QString(), 3000);
    js("window.setTimeout = window.pageTimers");
    SecretClipboard::instance().setClearDelayMs(SecretClipboard::kClearDelayMs);

    // Locking clears it, unless the user copied something else since.
    key(m_win.get(), Qt::Key_Return);
    QApplication::clipboard()->setText(QStringLiteral("mine"));
    QMetaObject::invokeMethod(m_win.get(), "DecActiveNLock");
    QVERIFY(m_win->isVaultLocked());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("mine"));
    QVERIFY(fill(m_win.get(), "#lockPassword", kMaster));
    QVERIFY(click(m_win.get(), "#lockGo"));
    QTRY_VERIFY(!m_win->isVaultLocked());
    searchFor(QStringLiteral("clip shop"), 1);
    QVERIFY(pickRow(QStringLiteral("Clip Shop")));
    js("document.getElementById('list').focus()");
    key(m_win.get(), Qt::Key_Return);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("cl1p-pw"));
    QMetaObject::invokeMethod(m_win.get(), "DecActiveNLock");
    QCOMPARE(QApplication::clipboard()->text(), QString());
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
        { "generator.html", QSize(480, 500) }, { "options.html", QSize(500, 520) },
        { "about.html", QSize(440, 420) },     { "backup.html", QSize(470, 260) },
        { "restore.html", QSize(470, 260) },   { "export.html", QSize(470, 340) },
        { "import.html", QSize(560, 360) },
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

namespace {
const QString kOtpLink = QStringLiteral("otpauth://totp/ACME:alice?secret=JBSWY3DPEHPK3PXP&issuer=ACME");

// The current code of a one-time code text, or the one of the second before
// (a step may pass between reading the page and this).
bool isCurrentCode(const QString& shown, const QString& secret)
{
    const QVLOneTimeCode otp = QVLOneTimeCode::parse(secret);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QString bare = shown;
    bare.remove(QLatin1Char(' '));
    return !bare.isEmpty() && (bare == otp.codeAt(now) || bare == otp.codeAt(now - 1) || bare == otp.codeAt(now + 1));
}

QString filled(const QString& key, const QStringList& params)
{
    QString s = lngText(key);
    for (int i = 0; i < params.size(); ++i) {
        s.replace(QStringLiteral("{%1}").arg(i), params.at(i));
    }
    return s;
}
} // namespace

void TestUiEndToEnd::languages_data()
{
    QTest::addColumn<QString>("lng");
    QTest::newRow("en") << "en";
    QTest::newRow("zh-CN") << "zh-CN";
}

void TestUiEndToEnd::oneTimeCodeShownCopiedEditedAndKeptInHistory()
{
    QFETCH(QString, lng);
    useLanguage(lng);
    openVault(QJsonArray { TestVault::record(QStringLiteral("Two Factor"),
                                             QJsonArray { TestVault::field("User name", "alice", "1"),
                                                          TestVault::field("Password", "0ld-pw"),
                                                          TestVault::field("One-time code", kOtpLink, "7") }) });
    startMainWindow();
    QVERIFY(pickRow(QStringLiteral("Two Factor")));

    // The code, large and grouped, with its countdown and what it is; the secret stays out of the page.
    const QString code = text(m_win.get(), "#view .otp-code");
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{3} \\d{3}$")).match(code).hasMatch(), qPrintable(code));
    QVERIFY(isCurrentCode(code, kOtpLink));
    QCOMPARE(text(m_win.get(), "#view .otp-about"), QStringLiteral("ACME · alice"));
    const int left = text(m_win.get(), "#view .otp-secs").remove(QRegularExpression(QStringLiteral("\\D"))).toInt();
    QVERIFY(left >= 1 && left <= 30);
    QVERIFY(!js("document.getElementById('view').textContent").toString().contains(QStringLiteral("JBSWY3DP")));
    QVERIFY(!js("document.getElementById('listInner').textContent").toString().contains(QStringLiteral("JBSWY3DP")));
    // The secret only on request.
    QVERIFY(click(m_win.get(), "#view .f-row.otp .f-acts .iconbtn:first-child"));
    QCOMPARE(text(m_win.get(), "#view .otp-secret"), kOtpLink);

    // Copied by its button and by Ctrl+T, as a secret the program clears again.
    QVERIFY(click(m_win.get(), "#view .f-row.otp .f-acts .iconbtn:last-child"));
    QVERIFY(isCurrentCode(QApplication::clipboard()->text(), kOtpLink));
    QCOMPARE(text(m_win.get(), "#qv-toast .toast-text"), lngText("detail.copiedCode"));
    QApplication::clipboard()->clear();
    js("document.getElementById('list').focus()");
    key(m_win.get(), Qt::Key_T, Qt::ControlModifier);
    QVERIFY(isCurrentCode(QApplication::clipboard()->text(), kOtpLink));
    QVERIFY(SecretClipboard::instance().isWatching());
    // The float bar finds the record by its title, never by the secret, and copies its code.
    const QString id = TestVault::findRecord(QStringLiteral("Two Factor")).value("ID").toString();
    QCOMPARE(js("QVFloatSearch('jbswy3')").toString(), QStringLiteral("[]"));
    QVERIFY(js("JSON.parse(QVFloatSearch('two factor'))[0].code").toBool());
    QApplication::clipboard()->clear();
    QCOMPARE(js(QStringLiteral("QVFloatCopy('%1','code')").arg(id)).toString(), QStringLiteral("1"));
    QVERIFY(isCurrentCode(QApplication::clipboard()->text(), kOtpLink));

    // The editor says what it read, or why it could not; a bad secret is not saved.
    key(m_win.get(), Qt::Key_E, Qt::ControlModifier);
    QVERIFY(visible(m_win.get(), "#edit .e-title"));
    const QString otpInput = QStringLiteral("#edit .e-field:nth-of-type(3) .e-fvalue input");
    const QString pwInput = QStringLiteral("#edit .e-field:nth-of-type(2) .e-fvalue input");
    QCOMPARE(text(m_win.get(), "#edit .e-field:nth-of-type(3) .otp-parsed"),
             filled("otp.understood",
                    { QStringLiteral("ACME · alice · %1 · %2")
                          .arg(filled("otp.digits", { "6" }), filled("otp.period", { "30" })) }));
    QVERIFY(fill(m_win.get(), otpInput, QStringLiteral("JBSW Y3DP !")));
    QCOMPARE(text(m_win.get(), "#edit .e-field:nth-of-type(3) .otp-parsed"), lngText("otp.error.secretCharacters"));
    key(m_win.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(visible(m_win.get(), "#edit .e-title"));
    QCOMPARE(text(m_win.get(), "#eMsg"), lngText("otp.error.secretCharacters"));
    const QString newLink = QStringLiteral("otpauth://totp/Site:bob?secret=JBSWY3DPEHPK3PXP&digits=8&period=60");
    QVERIFY(fill(m_win.get(), otpInput, newLink));
    QCOMPARE(text(m_win.get(), "#edit .e-field:nth-of-type(3) .otp-parsed"),
             filled("otp.understood",
                    { QStringLiteral("Site · bob · %1 · %2")
                          .arg(filled("otp.digits", { "8" }), filled("otp.period", { "60" })) }));
    // The password's strength as it is typed.
    QVERIFY(fill(m_win.get(), pwInput, QStringLiteral("password")));
    QCOMPARE(text(m_win.get(), "#edit .e-field:nth-of-type(2) .zx-verdict").section(QStringLiteral(" · "), 0, 0),
             lngText("zx.score.0"));
    QVERIFY(!text(m_win.get(), "#edit .e-field:nth-of-type(2) .zx-why").isEmpty());
    QVERIFY(fill(m_win.get(), pwInput, QStringLiteral("n3w pass Word! tango 77")));
    QCOMPARE(text(m_win.get(), "#edit .e-field:nth-of-type(2) .zx-verdict").section(QStringLiteral(" · "), 0, 0),
             lngText("zx.score.4"));
    key(m_win.get(), Qt::Key_S, Qt::ControlModifier);
    QTRY_VERIFY(!visible(m_win.get(), "#edit .e-title"));
    QCOMPARE(
        TestVault::fieldValue(TestVault::findRecord(QStringLiteral("Two Factor")), QStringLiteral("One-time code")),
        newLink);
    const QString eight = text(m_win.get(), "#view .otp-code");
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4} \\d{4}$")).match(eight).hasMatch(), qPrintable(eight));
    QVERIFY(isCurrentCode(eight, newLink));

    // The version it replaced is in the history: its password can be copied and it can come back.
    QCOMPARE(text(m_win.get(), "#view .history-toggle"), filled("history.show", { "1" }));
    QVERIFY(!visible(m_win.get(), "#view .history-version"));
    QVERIFY(click(m_win.get(), "#view .history-toggle"));
    QCOMPARE(js("document.querySelectorAll('#view .history-version').length").toInt(), 1);
    QVERIFY(!js("document.getElementById('view').textContent").toString().contains(QStringLiteral("0ld-pw")));
    QVERIFY(click(m_win.get(), "#view .history-version .history-head .iconbtn"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("0ld-pw"));
    QVERIFY(click(m_win.get(), "#view .history-version .history-restore"));
    QCOMPARE(text(m_win.get(), "#qv-toast .toast-text"), lngText("history.restored"));
    const QJsonObject restored = TestVault::findRecord(QStringLiteral("Two Factor"));
    QCOMPARE(TestVault::fieldValue(restored, QStringLiteral("One-time code")), kOtpLink);
    QCOMPARE(TestVault::fieldValue(restored, QStringLiteral("Password")), QStringLiteral("0ld-pw"));
    QCOMPARE(restored.value("Fields").toObject().value("History").toArray().size(), 2);
    QCOMPARE(text(m_win.get(), "#view .history-toggle"), filled("history.hide", { "2" }));
    QVERIFY(isCurrentCode(text(m_win.get(), "#view .otp-code"), kOtpLink));
}

void TestUiEndToEnd::passwordHealthView()
{
    QFETCH(QString, lng);
    useLanguage(lng);
    const QString shared = QStringLiteral("Tundra-Violet-Ozone-48");
    QJsonObject old = TestVault::record(QStringLiteral("Old Forum"),
                                        QJsonArray { TestVault::field("Password", "Quiet-Harbor-Lantern-91") });
    old.insert("TimeStamp", QString::number(QDateTime::currentMSecsSinceEpoch() - 400LL * 24 * 3600 * 1000));
    openVault(QJsonArray {
        TestVault::record(QStringLiteral("Weak Shop"), QJsonArray { TestVault::field("Password", "password1") }),
        TestVault::record(QStringLiteral("Reuse A"), QJsonArray { TestVault::field("Password", shared) }),
        TestVault::record(QStringLiteral("Reuse B"), QJsonArray { TestVault::field("Password", shared) }),
        TestVault::record(QStringLiteral("No Password"), QJsonArray { TestVault::field("User name", "carol", "1") }),
        old });
    startMainWindow();

    // The sidebar counts each finding (the new vault's sample card has a weak PIN too).
    QTRY_COMPARE(js("document.querySelectorAll('#navHealth .health-item').length").toInt(), 4);
    const auto count = [this](const char* kind) {
        return text(m_win.get(), QStringLiteral("#navHealth [data-kind=%1] .count").arg(QLatin1String(kind)));
    };
    QCOMPARE(count("weak"), QStringLiteral("2"));
    QCOMPARE(count("reused"), QStringLiteral("2"));
    QCOMPARE(count("old"), QStringLiteral("1"));
    QCOMPARE(count("noPassword"), QStringLiteral("1"));
    QCOMPARE(text(m_win.get(), "#navHealth [data-kind=weak] .name"), lngText("health.weak"));

    // The pane lists them, weak ones with zxcvbn's words, reused ones grouped.
    QVERIFY(click(m_win.get(), "#navHealth [data-kind=weak]"));
    QVERIFY(visible(m_win.get(), "#healthPane"));
    const QString weakRow = QStringLiteral("#healthPane [data-kind=weak] .health-row[data-id=\"%1\"]")
                                .arg(TestVault::findRecord(QStringLiteral("Weak Shop")).value("ID").toString());
    QCOMPARE(text(m_win.get(), weakRow + " .health-name"), QStringLiteral("Weak Shop"));
    const QString why = text(m_win.get(), weakRow + " .health-why");
    QVERIFY2(why.startsWith(lngText("zx.score.0")) || why.startsWith(lngText("zx.score.1")), qPrintable(why));
    QVERIFY(why.contains(QStringLiteral(" · ")));
    QCOMPARE(js("document.querySelectorAll('#healthPane [data-kind=reused] .health-group').length").toInt(), 1);
    QCOMPARE(js("Array.prototype.map.call(document.querySelectorAll('#healthPane [data-kind=reused] .health-name'),"
                "function(n){return n.textContent;}).join(',')")
                 .toString(),
             QStringLiteral("Reuse A,Reuse B"));
    QCOMPARE(text(m_win.get(), "#healthPane [data-kind=old] .health-why"), filled("health.days", { "400" }));
    QCOMPARE(text(m_win.get(), "#healthPane [data-kind=noPassword] .health-name"), QStringLiteral("No Password"));

    // A row opens its record; the editor warns of the reuse, and a new password ends it.
    QVERIFY(click(m_win.get(), "#healthPane [data-kind=reused] .health-row:last-child"));
    QVERIFY(!visible(m_win.get(), "#healthPane"));
    QCOMPARE(text(m_win.get(), "#view .d-title"), QStringLiteral("Reuse B"));
    js("document.getElementById('list').focus()");
    key(m_win.get(), Qt::Key_E, Qt::ControlModifier);
    QTRY_VERIFY(visible(m_win.get(), "#edit .zx-reused"));
    QCOMPARE(text(m_win.get(), "#edit .zx-reused"),
             filled("zx.reusedOne", { "1", QStringLiteral("\u201cReuse A\u201d") }));
    QVERIFY(
        fill(m_win.get(), "#edit .e-field:nth-of-type(1) .e-fvalue input", QStringLiteral("Amber-Glacier-Pivot-73")));
    key(m_win.get(), Qt::Key_S, Qt::ControlModifier);
    QTRY_VERIFY(!visible(m_win.get(), "#edit .e-title"));
    QTRY_COMPARE(count("reused"), QStringLiteral("0"));
    QCOMPARE(count("weak"), QStringLiteral("2"));
}

void TestUiEndToEnd::generatorPasswordsAndPassphrases()
{
    QFETCH(QString, lng);
    useLanguage(lng);
    openVault();
    QString first, longest, bits, verdict, phrase, capped;
    whenDialog(QStringLiteral("generator.html"), [&](XPopupDialog* d) {
        first = eval(d, "document.getElementById('genOut').value").toString();
        fill(d, "#genLenText", QStringLiteral("500"));
        longest = eval(d, "document.getElementById('genOut').value").toString();
        bits = text(d, "#genBits");
        verdict = text(d, "#genStrength .zx-verdict");
        click(d, "#genLookAlike");
        click(d, "#genModePhrase");
        fill(d, "#genWordsText", QStringLiteral("3"));
        fill(d, "#genSep", QStringLiteral("+"));
        click(d, "#genCaps");
        phrase = eval(d, "document.getElementById('genOut').value").toString();
        key(d, Qt::Key_Escape);
    });
    XPopupDialog dialog(nullptr);
    dialog.exec(SystemUtils::GetQrcUrl(QStringLiteral("generator.html")));
    QVERIFY(dialogStepsDone());
    QCOMPARE(first.size(), 20);
    QCOMPARE(longest.size(), 128);
    // 128 characters of the 62 letters and digits: about 762 bits.
    const QString n = QString(bits).remove(QRegularExpression(QStringLiteral("\\D")));
    QCOMPARE(bits, filled("gen.bits", { n }));
    QVERIFY2(n.toInt() > 700 && n.toInt() < 770, qPrintable(n));
    QCOMPARE(verdict.section(QStringLiteral(" · "), 0, 0), lngText("zx.score.4"));
    QVERIFY2(
        QRegularExpression(QStringLiteral("^[A-Z][a-z-]+\\+[A-Z][a-z-]+\\+[A-Z][a-z-]+$")).match(phrase).hasMatch(),
        qPrintable(phrase));

    // The choices are remembered: the next generator makes passphrases like the last, without look-alikes.
    whenDialog(QStringLiteral("generator.html"), [&](XPopupDialog* d) {
        phrase = eval(d, "document.getElementById('genOut').value").toString();
        click(d, "#genModePassword");
        capped = eval(d, "document.getElementById('genOut').value").toString();
        key(d, Qt::Key_Escape);
    });
    XPopupDialog again(nullptr);
    again.exec(SystemUtils::GetQrcUrl(QStringLiteral("generator.html")));
    QVERIFY(dialogStepsDone());
    QVERIFY2(
        QRegularExpression(QStringLiteral("^[A-Z][a-z-]+\\+[A-Z][a-z-]+\\+[A-Z][a-z-]+$")).match(phrase).hasMatch(),
        qPrintable(phrase));
    QCOMPARE(capped.size(), 128);
    QVERIFY2(!capped.contains(QRegularExpression(QStringLiteral("[Il1O0]"))), qPrintable(capped));
}

QUIVERLOCK_TEST_MAIN(TestUiEndToEnd)
#include "TestUiEndToEnd.moc"
