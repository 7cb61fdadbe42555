#include "app/XAppMainWin.h"

#include "app/AppIcon.h"
#include "app/AutoLockCountdown.h"
#include "app/VaultChangeWatch.h"
#include "app/XApplication.h"
#include "app/XFloatWin.h"
#include "app/XMinisizeAnimationWin.h"
#include "app/XMsgHandleWidget.h"
#include "appapi/AppOptions.h"
#include "appapi/MasterPasswordCheck.h"
#include "appapi/QVLPageOpera.h"
#include "appapi/QVLSyncAdapterPageOpera.h"
#include "appapi/SecretClipboard.h"
#include "gui/ActivationToken.h"
#include "passtools/QVLSecretMemory.h"
#include "support/AppConstants.h"
#include "support/AppSettings.h"
#include "support/KAZInfoCollecter.h"
#include "support/KAZLng.h"
#include "support/SystemUtils.h"
#include "vault/QVLData.h"
#include "webhost/XWebPage.h"
#include "webhost/XWebPageExtension_sub.h"

#include <QAction>
#include <QApplication>
#include <QDesktopWidget>
#include <QMenu>
#include <QTimer>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

namespace {
// The first show of any main window in the process runs the first-show work.
bool g_firstShowDone = false;
constexpr int kFirstShowDelayMs = 100;
// The page reads the vault after the first paint, or after this long when no paint comes.
constexpr int kFirstPaintWaitMs = 500;
constexpr int kBalloonMs = 10000;
} // namespace

const QString XAppMainWin::kMainPage = QStringLiteral("index.html");
const QString XAppMainWin::kFloatPage = QStringLiteral("floatdlg.html");
const QString XAppMainWin::kLockedScript
    = QStringLiteral("if (typeof window.onVaultLocked === 'function') { window.onVaultLocked(); }");
// The page reads the vault again, keeping its view, its search, the record shown and an open editor.
const QString XAppMainWin::kChangedScript
    = QStringLiteral("if (typeof window.onVaultChanged === 'function') { window.onVaultChanged(); }");
const QString XAppMainWin::kStartupIdArgument = QStringLiteral("--desktop-startup-id=");
const QString XAppMainWin::kUnlockedScript
    = QStringLiteral("if (typeof window.onVaultUnlocked === 'function') { window.onVaultUnlocked(); true; } "
                     "else { false; }");

XAppMainWin::XAppMainWin(QWidget* parent)
    : XWebViewWindow(parent)
    , m_autoLock(new AutoLockCountdown(this))
    , m_vaultWatch(new VaultChangeWatch(QVLData::instance(), this))
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    setObjectName(AppConstants::kMainWindowName);
    setWindowTitle(AppConstants::kProductName);
    setWindowIcon(AppIcon::programIcon());
    setMinimumSize(kMinimumWidth, kMinimumHeight);

    m_msgWidget = new XMsgHandleWidget(this);
    connect(m_msgWidget, &XMsgHandleWidget::commandLineReceived, this, &XAppMainWin::handleCommandLine);

    auto* vaultOp = new QVLPageOpera(&QVLData::instance(), webView(), this);
    connect(vaultOp, &XPageOpera::onOptioinsChanged, this, &XAppMainWin::onReadOptioinsChanged);
    AddOperate(vaultOp);
    m_vaultOp = vaultOp;
    AddOperate(new QVLSyncAdapterPageOpera);

    webPage()->installEventFilter(this);
    setEditMenuEnabled(true);
    SetPageExtension(new XWebPageExtension_sub);

    // A page call that waits with events running (a transfer, a busy vault
    // operation) must return before the lock: its result would otherwise
    // reach the page after the page had dropped its data.
    m_autoLock->setLockAllowed([] { return !XApplication::insideWaitingCall(); });
    connect(m_autoLock, &AutoLockCountdown::lockDue, this, &XAppMainWin::DecActiveNLock);
    connect(m_vaultWatch, &VaultChangeWatch::changed, this, &XAppMainWin::onVaultChanged);
    // Records under another key (the password changed elsewhere): the master password is asked again.
    connect(m_vaultWatch, &VaultChangeWatch::unreadable, this, &XAppMainWin::LockWin);
}

XAppMainWin::~XAppMainWin()
{
    QVLData::instance().stopBackgroundWork();
    delete m_msgWidget;
    delete m_trayMenu;
}

void XAppMainWin::start()
{
    // The records are read and decrypted on a thread of their own while the page loads.
    QVLData::instance().startListReading();
    winId();
    gotoUrl(SystemUtils::GetQrcUrl(kMainPage));
    WaitForPageLoad();
    m_vaultWatch->start();
    ResizeToPageSize();
    const QString title = KAZLng::instance().translate(QStringLiteral("title"), QString());
    if (!title.isEmpty()) {
        setWindowTitle(title);
        SystemUtils::SaveAppTitle(title);
    }
    CenterOnScreen();
    m_readPending = true;
    if (SystemUtils::IsAutoRunStart()) {
        readVaultOnce();
    } else {
        show();
        QTimer::singleShot(kFirstPaintWaitMs, this, &XAppMainWin::readVaultOnce);
    }
    buildTray();
    KAZInfoCollecter::instance().send(AppSettings::webServerPage(AppConstants::kUsageReportPage),
                                      { QStringLiteral("P1=active") });
}

void XAppMainWin::buildTray()
{
    KAZLng& lng = KAZLng::instance();
    m_trayMenu = new QMenu(QApplication::desktop());
    QAction* showAction = new QAction(lng.translate(QStringLiteral("#Popmenu_Show"), QStringLiteral("Show")), this);
    connect(showAction, &QAction::triggered, this, &XAppMainWin::showFromHide);
    QAction* lockAction = new QAction(lng.translate(QStringLiteral("#Popmenu_Lock"), QStringLiteral("Lock")), this);
    connect(lockAction, &QAction::triggered, this, &XAppMainWin::LockWin);
    QAction* homeAction
        = new QAction(QIcon(QStringLiteral(":/App/images/menu/home.png")),
                      lng.translate(QStringLiteral("#Popmenu_Homepage"), QStringLiteral("Homepage")), this);
    connect(homeAction, &QAction::triggered, this, &XAppMainWin::onHomePage);
    QAction* exitAction = new QAction(QIcon(QStringLiteral(":/App/images/menu/exit.png")),
                                      lng.translate(QStringLiteral("#Popmenu_Exit"), QStringLiteral("Exit")), this);
    connect(exitAction, &QAction::triggered, this, &XAppMainWin::quitApp);
    m_trayMenu->addAction(showAction);
    m_trayMenu->addAction(lockAction);
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(homeAction);
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(exitAction);

    m_tray = new QSystemTrayIcon(AppIcon::programIcon(), this);
    m_tray->setContextMenu(m_trayMenu);
    m_tray->setToolTip(lng.translate(QStringLiteral("title"), AppConstants::kProductName));
    connect(m_tray, &QSystemTrayIcon::activated, this, &XAppMainWin::OnTrayIconActivated);
    m_tray->show();
}

void XAppMainWin::OnPageScriptBusy() { }

void XAppMainWin::handleCommandLine(const QStringList& arguments)
{
    // The launch id is no argument of the user's (and may hold any text).
    QStringList userArguments;
    QString startupId;
    for (const QString& arg : arguments) {
        if (arg.startsWith(kStartupIdArgument)) {
            startupId = arg.mid(kStartupIdArgument.size());
        } else {
            userArguments << arg;
        }
    }
    if (XMsgHandleWidget::handleCommandLine(userArguments)) {
        return;
    }
    bringToFront(startupId);
}

void XAppMainWin::bringToFront(const QString& startupId)
{
    ActivationToken::use(startupId);
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
        return;
    }
    if (!isVisible()) {
        // From the tray (or the float bar): through the master password.
        showFromHide();
        return;
    }
    if (isMinimized()) {
        showNormal();
    }
    raise();
    activateWindow();
    webView()->setFocus(Qt::ActiveWindowFocusReason);
}

void XAppMainWin::setCanQuitApp(QString strCanQuit)
{
    if (!m_trayMenu || m_trayMenu->actions().isEmpty()) {
        return;
    }
    m_trayMenu->actions().last()->setEnabled(strCanQuit != QLatin1String("0"));
}

void XAppMainWin::quitApp()
{
    QCoreApplication::quit();
}

void XAppMainWin::restartApp()
{
    SystemUtils::SetRestartFlag(true);
    QCoreApplication::quit();
}

bool XAppMainWin::ExportToFile()
{
    // Anyone at an unlocked screen could otherwise write every password to a
    // plain file.
    const bool confirmed = m_exportConfirmed.isValid() && !m_exportConfirmed.hasExpired(kExportConfirmationMs);
    m_exportConfirmed.invalidate();
    if (!confirmed && !ConfirmExport()) {
        return false;
    }
    m_exportConfirmed.invalidate();
    return QVLData::instance().exportDatas();
}

bool XAppMainWin::ConfirmExport()
{
    m_exportConfirmed.invalidate();
    if (!MasterPasswordCheck::ask(this, QStringLiteral("mpw.export"))) {
        return false;
    }
    m_exportConfirmed.start();
    return true;
}

bool XAppMainWin::ImportFromFile(QString strFilePath, QString strAppType)
{
    return QVLData::instance().importFromFile(strFilePath, strAppType);
}

bool XAppMainWin::ExportForManagersToFile()
{
    const bool confirmed = m_exportConfirmed.isValid() && !m_exportConfirmed.hasExpired(kExportConfirmationMs);
    m_exportConfirmed.invalidate();
    if (!confirmed && !ConfirmExport()) {
        return false;
    }
    m_exportConfirmed.invalidate();
    return QVLData::instance().exportForManagers();
}

QString XAppMainWin::ImportFileWithResult(QString strFilePath, QString strAppType)
{
    return QVLData::instance().importFromFileWithResult(strFilePath, strAppType);
}

QString XAppMainWin::PreviewImportFile(QString strFilePath, QString strAppType)
{
    return QVLData::previewImport(strFilePath, strAppType);
}

QString XAppMainWin::ImportFormats()
{
    return QVLData::importFormats();
}

void XAppMainWin::MainMiniSizeWin()
{
    // Without a tray, hiding would leave no way back: minimise instead.
    if (m_hideOnMinimise && QSystemTrayIcon::isSystemTrayAvailable()) {
        HideWin();
    } else {
        MiniSizeWin();
    }
}

void XAppMainWin::MiniszieToFloatWin()
{
    m_goingToFloat = true;
    if (!m_floatWin) {
        m_floatWin = new XFloatWin(this);
    }
    m_floatWin->showFloat(SystemUtils::GetQrcUrl(kFloatPage));
    saveGeometryForRestore();
    auto* animation = new XMinisizeAnimationWin(this);
    QRect target = m_floatWin->geometry();
    target.setSize(QSize(XMinisizeAnimationWin::kTargetWidth, XMinisizeAnimationWin::kTargetHeight));
    animation->animate(this, target, true);
    if (m_floatWin) {
        m_floatWin->setFocus();
    }
}

void XAppMainWin::ReturnMainWin()
{
    showFromHide();
}

bool XAppMainWin::LockWin()
{
    if (!m_vaultLocked) {
        lockVault();
    }
    // The window stays where it was, showing the lock view. A minimised
    // window goes to the tray as a minimised one would, where there is one.
    if (isMinimized() && m_hideOnMinimise && QSystemTrayIcon::isSystemTrayAvailable()) {
        HideWin();
    }
    return true;
}

int XAppMainWin::UnlockWin(QString strEmail, QString strPSW)
{
    const QVLData::UnlockResult result
        = m_vaultOp ? m_vaultOp->unlockVault(strEmail, strPSW) : QVLData::instance().unlock(strEmail, strPSW);
    QVLSecretMemory::wipe(strPSW);
    switch (result) {
    case QVLData::UnlockResult::Unlocked:
        QVLData::instance().startListReading();
        m_vaultLocked = false;
        m_vaultWatch->start();
        // Away time starts anew once the user is back.
        m_autoLock->setMinutes(m_autoLock->minutes());
        return 1;
    case QVLData::UnlockResult::WrongCredentials:
        return 0;
    case QVLData::UnlockResult::NoVault:
    case QVLData::UnlockResult::Busy:
        break;
    }
    return -1;
}

void XAppMainWin::OnTrayIconActivated(QSystemTrayIcon::ActivationReason reason)
{
    // A single click shows the window; the double click that may follow
    // finds it shown.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
        showFromHide();
    }
}

void XAppMainWin::FirstShowMainWin()
{
    onReadOptioinsChanged();
    emit FirstShowMainWinSignals();
}

void XAppMainWin::showFromHide()
{
    const bool fromFloat = m_floatWin && m_floatWin->isVisible();
    if (m_floatWin) {
        m_floatWin->hide();
    }
    // Coming back from the tray or the float bar always asks for the master
    // password: the window shows its lock view.
    if (!m_vaultLocked && (fromFloat || !isVisible() || isMinimized())) {
        lockVault();
    }
    RestoreWinFromHidden();
}

void XAppMainWin::onReadOptioinsChanged()
{
    SystemUtils::SetAutoRun(AppOptions::startWithWindow(), AppConstants::kProductName);
    m_autoLock->setMinutes(AppOptions::autoLockMinutes());
    m_hideOnMinimise = AppOptions::hideInMinisize();
    if (AppOptions::needRestart().toInt() == 1) {
        AppOptions::clearNeedRestart();
        SystemUtils::SetRestartFlag(true);
        QCoreApplication::quit();
    }
}

void XAppMainWin::DecActiveNLock()
{
    // A modal dialog or a popup in use keeps the window up, and so does a
    // vault operation under way (it changes the file while events run); the
    // countdown ends.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || QVLData::instance().isBusy()) {
        return;
    }
    LockWin();
}

void XAppMainWin::lockVault()
{
    // A locked program keeps no readable passwords: the page drops its data
    // and shows its lock view, the float bar forgets what it showed, the
    // record key and the file key go and the vault connection closes.
    evaluate(kLockedScript);
    // A reading still waiting for the first paint has nothing to read now.
    m_readPending = false;
    m_vaultWatch->stop();
    SecretClipboard::instance().clearIfStillThere();
    m_exportConfirmed.invalidate();
    if (m_floatWin) {
        m_floatWin->webView()->page()->mainFrame()->evaluateJavaScript(kLockedScript);
    }
    QVLData::instance().lock();
    m_vaultLocked = true;
}

void XAppMainWin::readVaultOnce()
{
    if (!m_readPending) {
        return;
    }
    m_readPending = false;
    evaluate(kUnlockedScript);
}

void XAppMainWin::onHomePage()
{
    evaluate(QStringLiteral("window.onHomePage();"));
}

void XAppMainWin::onVaultChanged()
{
    if (!m_vaultLocked) {
        evaluate(kChangedScript);
    }
}

void XAppMainWin::evaluate(const QString& script)
{
    webView()->page()->mainFrame()->evaluateJavaScript(script);
}

bool XAppMainWin::eventFilter(QObject* watched, QEvent* event)
{
    // The page's frame and loading list are on screen once this paint is flushed.
    if (m_readPending && watched == webView() && event->type() == QEvent::Paint) {
        QTimer::singleShot(0, this, &XAppMainWin::readVaultOnce);
    }
    // Once locked there is nothing left to count until the user is back.
    if (event->type() == QEvent::WindowDeactivate && !m_vaultLocked) {
        m_autoLock->deactivated();
    }
    return XWebViewWindow::eventFilter(watched, event);
}

void XAppMainWin::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && !m_vaultLocked) {
        m_autoLock->deactivated();
    }
    // Back in the window: what other programs changed meanwhile shows at once.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_vaultLocked) {
        QTimer::singleShot(0, m_vaultWatch, &VaultChangeWatch::check);
    }
    XWebViewWindow::changeEvent(event);
}

void XAppMainWin::showEvent(QShowEvent* event)
{
    XWebViewWindow::showEvent(event);
    if (!g_firstShowDone) {
        g_firstShowDone = true;
        QTimer::singleShot(kFirstShowDelayMs, this, &XAppMainWin::FirstShowMainWin);
    }
}

void XAppMainWin::hideEvent(QHideEvent* event)
{
    XWebViewWindow::hideEvent(event);
    if (!m_goingToFloat && !isMinimized() && m_tray) {
        KAZLng& lng = KAZLng::instance();
        m_tray->showMessage(lng.translate(QStringLiteral("title"), AppConstants::kProductName),
                            lng.translate(QStringLiteral("minitotray"), QStringLiteral("We are here.")),
                            QSystemTrayIcon::Information, kBalloonMs);
    }
    m_goingToFloat = false;
}
