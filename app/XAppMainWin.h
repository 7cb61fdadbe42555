#pragma once

#include "app/XFloatWin.h"
#include "webhost/XWebViewWindow.h"

#include <QPointer>
#include <QSystemTrayIcon>

class AutoLockCountdown;
class VaultChangeWatch;
class QMenu;

class XMsgHandleWidget;

// The main window: shows "index.html", lives on in the system tray when
// hidden, applies the user's options, locks itself a set time after it lost
// activation, and asks for the master password whenever it comes back.
class XAppMainWin : public XWebViewWindow
{
    Q_OBJECT
public:
    explicit XAppMainWin(QWidget* parent = nullptr);
    ~XAppMainWin() override;

    // Loads the main page, sizes, titles, shows (unless started with
    // /AUTORUN) and builds the tray; sends the start report.
    void start();

    void OnPageScriptBusy() override;

    // A second start's command line: quits on an argument holding "QUIT";
    // without a system tray any other start shows the window again.
    void handleCommandLine(const QStringList& arguments);

    AutoLockCountdown* autoLock() const { return m_autoLock; }
    bool hideOnMinimise() const { return m_hideOnMinimise; }
    XFloatWin* floatWin() const { return m_floatWin; }
    QSystemTrayIcon* trayIcon() const { return m_tray; }
    QMenu* trayMenu() const { return m_trayMenu; }
    // Whether the auto-lock dropped the record key and the page's data.
    bool isVaultLocked() const { return m_vaultLocked; }
    // Notices changes that other programs make to the vault.
    VaultChangeWatch* vaultChangeWatch() const { return m_vaultWatch; }

    static const QString kMainPage;
    static const QString kFloatPage;
    static const QString kLockedScript;
    static const QString kUnlockedScript;
    static const QString kChangedScript;

signals:
    void FirstShowMainWinSignals();

public slots:
    void setCanQuitApp(QString strCanQuit);
    void quitApp();
    void restartApp();
    bool ExportToFile();
    bool ImportFromFile(QString strFilePath, QString strAppType);
    void MainMiniSizeWin();
    void MiniszieToFloatWin();
    void ReturnMainWin();
    // Locks now, as the auto-lock does: the page drops its data, the record
    // key goes, the vault closes and the window hides. True when done.
    bool LockWin();

private slots:
    void OnTrayIconActivated(QSystemTrayIcon::ActivationReason reason);
    void FirstShowMainWin();
    void showFromHide();
    void onReadOptioinsChanged();
    void DecActiveNLock();
    void onHomePage();
    void onVaultChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildTray();
    void lockVault();
    void evaluate(const QString& script);

    AutoLockCountdown* m_autoLock;
    VaultChangeWatch* m_vaultWatch;
    bool m_goingToFloat = false;
    bool m_hideOnMinimise = true;
    bool m_vaultLocked = false;
    XMsgHandleWidget* m_msgWidget = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_trayMenu = nullptr;
    QPointer<XFloatWin> m_floatWin;
};
