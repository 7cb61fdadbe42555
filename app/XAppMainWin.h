#pragma once

#include "app/XFloatWin.h"
#include "webhost/XWebViewWindow.h"

#include <QPointer>
#include <QSystemTrayIcon>

class AutoLockCountdown;
class QMenu;
class QVLPageOpera;

class XMsgHandleWidget;

// The main window: shows "index.html", lives on in the system tray when
// hidden, applies the user's options, locks itself a set time after it lost
// activation, and asks for the master password whenever it comes back. A
// locked window stays where it was and its page shows only the lock view
// (e-mail, master password, Unlock, Quit): the page's data, the record key,
// a protected vault's file key and the vault connection are gone meanwhile.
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

    static const QString kMainPage;
    static const QString kFloatPage;
    static const QString kLockedScript;
    static const QString kFloatLockedScript;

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
    // Locks now, as the auto-lock does: the page drops its data and shows
    // its lock view, the record key and the file key go and the vault
    // closes. The window stays as it is; a minimised one goes to the tray
    // when the options hide a minimised window. True when done.
    bool LockWin();
    // The lock view's Unlock: 1 unlocked (the page then reads the vault
    // again), 0 wrong e-mail or password (or a damaged file), -1 no vault or
    // it is busy. Progress of the key derivation goes to the vault object's
    // onKeyProgress.
    int UnlockWin(QString strEmail, QString strPSW);

private slots:
    void OnTrayIconActivated(QSystemTrayIcon::ActivationReason reason);
    void FirstShowMainWin();
    void showFromHide();
    void onReadOptioinsChanged();
    void DecActiveNLock();
    void onHomePage();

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
    bool m_goingToFloat = false;
    bool m_hideOnMinimise = true;
    bool m_vaultLocked = false;
    XMsgHandleWidget* m_msgWidget = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_trayMenu = nullptr;
    QPointer<XFloatWin> m_floatWin;
    QPointer<QVLPageOpera> m_vaultOp;
};
