// Renders the main screens of the program into PNG files: the real windows
// on a sample vault in a private home. Run through take.sh (under Xvfb).
//   ui_screenshots OUTDIR [lng] [--x11]
// The pictures show the windows as a desktop with a compositor shows them.
// With --x11 the windows are taken from the X server's screen as it is, with
// no compositor (Xvfb has none): "*-x11.png"; the run fails when the float
// bar's window shows black where the bar is not (see-through parts that
// cannot be).
#include "UiDriver.h"
#include "app/LoginDialog.h"
#include "app/XAppMainWin.h"
#include "app/XFloatWin.h"
#include "appapi/XPopupDialog.h"
#include "gui/CoreSeams.h"
#include "gui/DialogHooks.h"
#include "gui/Translucency.h"
#include "support/AppConstants.h"
#include "support/AppSettings.h"
#include "support/KAZLng.h"
#include "support/SettingsKeys.h"
#include "support/SystemUtils.h"
#include "sync/QVLSync.h"
#include "util/DialogDriver.h"
#include "util/TestHome.h"
#include "vault/QVLData.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QWebView>
#include <QtTest>

#include <cstdio>

using namespace DialogDriver;
using namespace UiDriver;

namespace {

QString g_out;
QString g_suffix; // "-zh-CN" for another language than English
bool g_x11 = false; // take the windows from the screen, no compositor

// Lets pending paints and image loads finish.
void settle(int ms = 300)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// The window as shown, on a plain backdrop with a margin (the windows are
// frameless and draw their own rounded frame and shadow). settleMs: how long
// pending paints may run first (0: the window as it is now).
void save(QWidget* window, const QString& name, int settleMs = 300)
{
    settle(settleMs);
    const QPixmap shot = g_x11
        ? window->screen()->grabWindow(0, window->x(), window->y(), window->width(), window->height())
        : window->grab();
    const int margin = 24;
    QImage out(shot.size() + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
    out.fill(QColor(0xdf, 0xe4, 0xec));
    QPainter p(&out);
    p.drawPixmap(margin, margin, shot);
    p.end();
    const QString path
        = QDir(g_out).filePath(name + g_suffix + (g_x11 ? QStringLiteral("-x11") : QString()) + QStringLiteral(".png"));
    if (!out.save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    } else {
        std::printf("%s\n", qPrintable(path));
    }
}

// Whether the window's pixels on the screen are all drawn: without a
// compositor, see-through parts of a window come out black.
bool opaqueOnScreen(QWidget* window)
{
    settle();
    const QImage shot
        = window->screen()->grabWindow(0, window->x(), window->y(), window->width(), window->height()).toImage();
    int black = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            black += (shot.pixel(x, y) & 0xffffff) == 0;
        }
    }
    std::printf("%s: %dx%d, %d black pixels\n", qPrintable(window->windowTitle()), shot.width(), shot.height(), black);
    return black == 0;
}

void dialogShot(const QString& page, const QString& name, std::function<void(XPopupDialog*)> before = {})
{
    whenDialog(page, [name, before](XPopupDialog* d) {
        if (before) {
            before(d);
        }
        save(d, name);
        d->CloseWin(0);
    });
}

// Waits (up to 20 s) until the page's condition holds.
void waitFor(XWebViewWindow* d, const char* condition)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000 && !eval(d, QLatin1String(condition)).toBool()) {
        settle(100);
    }
}

// Uploads the vault, lets a second computer (a copy of the vault) change a
// record and add one and upload, and changes two records here: both sides
// then changed since the last sync.
bool makeBothChanged()
{
    QVLData& vault = QVLData::instance();
    {
        QVLSync sync;
        sync.VerifyWhickDataFileIsNewer();
        if (!sync.UploadQVLDataToSvr()) {
            return false;
        }
    }
    const QString otherPath = SystemUtils::GetDocumentsDataPath() + QStringLiteral("Other.qvld");
    vault.closeDatabase();
    if (!QFile::copy(vault.dataFilePath(), otherPath)) {
        return false;
    }
    const auto edit = [](QVLData& data, const QString& title, const QString& field, const QString& value) {
        const QJsonArray all = QJsonDocument::fromJson(data.getAllPasswordData().toUtf8()).array();
        for (const QJsonValue& v : all) {
            QJsonObject rec = v.toObject();
            if (rec.value(QStringLiteral("Title")).toString() != title) {
                continue;
            }
            QJsonObject body = rec.value(QStringLiteral("Fields")).toObject();
            QJsonArray fields = body.value(QStringLiteral("Fields")).toArray();
            for (int i = 0; i < fields.size(); ++i) {
                QJsonObject f = fields.at(i).toObject();
                if (f.value(QStringLiteral("Title")).toString() == field) {
                    f.insert(QStringLiteral("value"), value);
                    fields[i] = f;
                }
            }
            body.insert(QStringLiteral("Fields"), fields);
            rec.insert(QStringLiteral("Fields"), body);
            rec.insert(QStringLiteral("TimeStamp"), QString());
            return data.updatePasswordData(QString::fromUtf8(QJsonDocument(rec).toJson(QJsonDocument::Compact)));
        }
        return false;
    };
    {
        QVLData other(otherPath, QStringLiteral("ScreenshotOther"));
        // The same vault on another computer: the same file key.
        other.setFileKey(vault.fileKeyCopy());
        if (!edit(other, QStringLiteral("GitHub"), QStringLiteral("Password"), QStringLiteral("gh-Other-Desk-42"))
            || other.addPasswordData(QStringLiteral(
                   "[{\"Title\":\"Dentist\",\"IconBGColor\":\"#c2410c\",\"Fields\":{\"Fields\":["
                   "{\"Title\":\"Phone\",\"Type\":\"1\",\"value\":\"555-0142\",\"expiredatas\":\"0\"}]}}]"))
                < 0) {
            return false;
        }
        QVLSync sync(&other);
        sync.VerifyWhickDataFileIsNewer();
        if (!sync.UploadQVLDataToSvr()) {
            return false;
        }
        other.closeDatabase();
    }
    vault.reloadPasswordKey();
    settle(1100); // this computer's change comes a second later
    return edit(vault, QStringLiteral("GitHub"), QStringLiteral("Password"), QStringLiteral("gh-Laptop-Brave-7"))
        && edit(vault, QStringLiteral("Home Wi-Fi"), QStringLiteral("Network"), QStringLiteral("Doe-Home-6G"));
}

} // namespace

const QString kMasterPassword = QStringLiteral("Quiet-Lantern-Harbor-19");

int main(int argc, char** argv)
{
    TestHome::isolate();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: ui_screenshots OUTDIR [lng] [--x11]\n");
        return 2;
    }
    g_out = args.at(1);
    QDir().mkpath(g_out);
    g_x11 = args.contains(QStringLiteral("--x11"));
    // Without --x11 the windows are drawn as with a compositor, whatever runs.
    if (!g_x11) {
        Translucency::force(1);
    }
    const QString lng
        = args.size() > 2 && !args.at(2).startsWith(QLatin1String("--")) ? args.at(2) : QStringLiteral("en");
    g_suffix = lng == QLatin1String("en") ? QString() : QLatin1Char('-') + lng;
    AppSettings::setValue(SettingsKeys::kLng, lng);
    KAZLng::instance().reset();
    if (!SystemUtils::RegisterUiData(AppConstants::kUiDataName)) {
        std::fprintf(stderr, "ui.data missing beside the program\n");
        return 1;
    }
    CoreSeams::install();
    LoginDialog::install();
    SystemUtils::EnsurePath(SystemUtils::GetDocumentsDataPath());

    // The new-vault face, filled in.
    whenDialog(QStringLiteral("face=newdata"), [](XPopupDialog* d) {
        fill(d, "#newEmail", QStringLiteral("jane.doe@example.com"));
        fill(d, "#newPassword", kMasterPassword);
        fill(d, "#newPassword2", kMasterPassword);
        eval(d, "document.activeElement.blur()");
        save(d, QStringLiteral("login-new"));
        click(d, "#newGo");
    });
    if (!QVLData::instance().initQVLData()) {
        std::fprintf(stderr, "no vault\n");
        return 1;
    }
    QVLData::instance().addPasswordData(QStringLiteral(
        "[{\"Title\":\"GitHub\",\"IconBGColor\":\"#24292f\",\"Labels\":\"2\",\"Fields\":{\"Fields\":["
        "{\"Title\":\"Username\",\"Type\":\"1\",\"value\":\"janedoe\",\"expiredatas\":\"0\"},"
        "{\"Title\":\"Password\",\"Type\":\"2\",\"value\":\"gh-Quiet-Lantern-19\",\"expiredatas\":\"0\"},"
        "{\"Title\":\"Website\",\"Type\":\"3\",\"value\":\"https://github.com\",\"expiredatas\":\"0\"},"
        "{\"Title\":\"One-time code\",\"Type\":\"7\",\"value\":"
        "\"otpauth://totp/GitHub:janedoe?secret=JBSWY3DPEHPK3PXP&issuer=GitHub\",\"expiredatas\":\"0\"}]}},"
        "{\"Title\":\"Old Forum\",\"IconBGColor\":\"#d9822b\",\"Fields\":{\"Fields\":["
        "{\"Title\":\"Username\",\"Type\":\"1\",\"value\":\"jane\",\"expiredatas\":\"0\"},"
        "{\"Title\":\"Password\",\"Type\":\"2\",\"value\":\"sunshine1\",\"expiredatas\":\"0\"}]}},"
        "{\"Title\":\"Pet Shop\",\"IconBGColor\":\"#c2417a\",\"Fields\":{\"Fields\":["
        "{\"Title\":\"Username\",\"Type\":\"1\",\"value\":\"jane.doe@example.com\",\"expiredatas\":\"0\"},"
        "{\"Title\":\"Password\",\"Type\":\"2\",\"value\":\"Sunny-Garden-88\",\"expiredatas\":\"0\"}]}},"
        "{\"Title\":\"Home Wi-Fi\",\"IconBGColor\":\"#0f8b8d\",\"Labels\":\"1\",\"Fields\":{\"Fields\":["
        "{\"Title\":\"Network\",\"Type\":\"1\",\"value\":\"Doe-Home-5G\",\"expiredatas\":\"0\"},"
        "{\"Title\":\"Password\",\"Type\":\"2\",\"value\":\"Sunny-Garden-88\",\"expiredatas\":\"0\"}]}},"
        "{\"Title\":\"City Library\",\"IconBGColor\":\"#7b4fd6\",\"Fields\":{\"Fields\":["
        "{\"Title\":\"Card number\",\"Type\":\"5\",\"value\":\"2900 1234 5678\",\"expiredatas\":\"0\"},"
        "{\"Title\":\"PIN\",\"Type\":\"2\",\"value\":\"4821\",\"expiredatas\":\"0\"}]}}]"));

    // The unlock face.
    whenDialog(QStringLiteral("face=login"), [](XPopupDialog* d) {
        fill(d, "#loginPassword", kMasterPassword);
        save(d, QStringLiteral("login"));
        click(d, "#loginGo");
    });
    QVLData::instance().initQVLData();

    XAppMainWin win(nullptr);
    win.start();
    // Its first frame: the sidebar and the loading list, before the records are read.
    if (!g_x11) {
        save(&win, QStringLiteral("main-loading"), 0);
    }
    settle(500);
    // The password health section comes once its check, made in the background, is done.
    waitFor(&win, "document.querySelectorAll('#navHealth .health-item').length > 0");
    click(&win, "#listInner .row-item[data-index=\"1\"]");
    save(&win, QStringLiteral("main"));

    // The password health view, opened from the sidebar.
    click(&win, "#navHealth [data-kind=weak]");
    settle(300);
    save(&win, QStringLiteral("health"));
    click(&win, "#healthClose");

    click(&win, "#listInner .row-item[data-index=\"1\"]");
    eval(&win, "var b=document.querySelectorAll('#view .d-actions button'); b[1] && b[1].click();");
    save(&win, QStringLiteral("editor"));
    key(&win, Qt::Key_Escape);

    // A record's menu, as a right click on its row opens it.
    click(&win, "#listInner .row-item[data-index=\"1\"]");
    eval(&win,
         "(function(){var r=document.querySelector('#listInner .row-item[data-index=\"1\"]').getBoundingClientRect();"
         "document.querySelector('#listInner .row-item[data-index=\"1\"] .t1').dispatchEvent("
         "new MouseEvent('contextmenu',{bubbles:true,cancelable:true,button:2,"
         "clientX:r.left+90,clientY:r.top+30}));})()");
    save(&win, QStringLiteral("record-menu"));
    key(&win, Qt::Key_Escape);

    // Three records chosen with Ctrl+click: the bulk bar.
    for (int row : { 1, 2, 4 }) {
        eval(&win,
             QStringLiteral("document.querySelector('#listInner .row-item[data-index=\"%1\"]').dispatchEvent("
                            "new MouseEvent('mousedown',{bubbles:true,cancelable:true,button:0,ctrlKey:%2}))")
                 .arg(row)
                 .arg(row == 1 ? QStringLiteral("false") : QStringLiteral("true")));
        eval(&win, "document.dispatchEvent(new MouseEvent('mouseup',{bubbles:true,button:0}))");
    }
    save(&win, QStringLiteral("multiselect"));
    key(&win, Qt::Key_Escape);

    // A narrow window: the detail pane under the list.
    const QRect wide = win.geometry();
    win.resize(760, 560);
    click(&win, "#listInner .row-item[data-index=\"1\"]");
    save(&win, QStringLiteral("main-narrow"));
    win.setGeometry(wide);

    dialogShot(QStringLiteral("shortcuts.html"), QStringLiteral("shortcuts"));
    eval(&win, "document.getElementById('list').focus()");
    key(&win, Qt::Key_F1);

    dialogShot(QStringLiteral("options.html"), QStringLiteral("options"));
    click(&win, "#btnMenu");
    click(&win, "#menu button[data-cmd=options]");

    dialogShot(QStringLiteral("generator.html"), QStringLiteral("generator"));
    click(&win, "#btnMenu");
    click(&win, "#menu button[data-cmd=generator]");

    // The import page with another manager's export chosen: the formats it
    // reads and the first records as they will be stored.
    {
        const QString exported = SystemUtils::GetDocumentsDataPath() + QStringLiteral("keepassxc-export.csv");
        QFile f(exported);
        if (f.open(QIODevice::WriteOnly)) {
            f.write("\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\",\"Icon\","
                    "\"Last Modified\",\"Created\"\n"
                    "\"Root/Internet/Mail\",\"Fastmail\",\"jane@example.com\",\"x7!Lantern\","
                    "\"https://www.fastmail.com/login\",\"\",\"\",\"0\",\"2023-05-06T07:08:09Z\",\"\"\n"
                    "\"Root/Shopping\",\"\",\"jane.doe\",\"Blue-Kettle-4\",\"https://shop.example.com/account\","
                    "\"\",\"\",\"0\",\"\",\"\"\n"
                    "\"Root/Work\",\"VPN\",\"jdoe\",\"Quiet-Harbor-21\",\"https://vpn.example.org\",\"\","
                    "\"otpauth://totp/VPN:jdoe?secret=JBSWY3DPEHPK3PXP\",\"0\",\"\",\"\"\n");
            f.close();
        }
        DialogHooks::setNextFileName(exported);
        dialogShot(QStringLiteral("import.html"), QStringLiteral("import"), [](XPopupDialog* d) {
            click(d, "#impChoose");
            settle(300);
        });
        click(&win, "#btnMenu");
        click(&win, "#menu button[data-cmd=import]");
        dialogShot(QStringLiteral("export.html"), QStringLiteral("export"));
        click(&win, "#btnMenu");
        click(&win, "#menu button[data-cmd=export]");
    }

    // The sync dialog as the page's sync button opens it (the engine's first
    // answer shown, whatever the network gives here).
    dialogShot(QStringLiteral("syncdlg.html"), QStringLiteral("sync"), [](XPopupDialog*) { settle(1500); });
    click(&win, "#btnSync");

    // Both computers changed the vault since the last sync: the dialog offers
    // the merge, then says what it did.
    if (!makeBothChanged()) {
        std::fprintf(stderr, "could not set up two changed copies\n");
        return 1;
    }
    whenDialog(QStringLiteral("syncdlg.html"), [](XPopupDialog* d) {
        waitFor(d, "document.getElementById('syncLead').textContent === QV.t('sync.bothChanged')");
        save(d, QStringLiteral("sync-both"));
        click(d, "#btnMerge");
        waitFor(d, "document.getElementById('syncLead').textContent === QV.t('sync.merged')");
        save(d, QStringLiteral("sync-merged"));
        d->CloseWin(0);
    });
    click(&win, "#btnSync");
    dialogShot(QStringLiteral("changepwd.html"), QStringLiteral("changepwd"), [](XPopupDialog* d) {
        fill(d, "#pwdOld", kMasterPassword);
        fill(d, "#pwdNew", QStringLiteral("short"));
        eval(d, "document.activeElement.blur()");
    });
    click(&win, "#btnMenu");
    click(&win, "#menu button[data-cmd=password]");

    // Locked: the window shows only the lock view.
    click(&win, "#btnMenu");
    click(&win, "#menu button[data-cmd=lock]");
    settle(300);
    save(&win, QStringLiteral("lock"));
    fill(&win, "#lockPassword", kMasterPassword);
    click(&win, "#lockGo");
    settle(500);

    win.MiniszieToFloatWin();
    settle(600);
    if (XFloatWin* bar = win.floatWin()) {
        save(bar, QStringLiteral("float-bar"));
        type(bar, "#fq", QStringLiteral("i"));
        settle(400);
        save(bar, QStringLiteral("float"));
        if (g_x11 && !opaqueOnScreen(bar)) {
            std::fprintf(stderr, "the float window shows black where nothing is drawn\n");
            return 1;
        }
    }
    return dialogStepsDone() ? 0 : 1;
}
