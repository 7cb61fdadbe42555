#pragma once

#include "app/XFloatWin.h"
#include "webhost/XWebViewWindow.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSystemTrayIcon>

class AutoLockCountdown;
class VaultChangeWatch;
class QMenu;
class QVLPageOpera;

class XMsgHandleWidget;

// The main window: shows "index.html", lives on in the system tray when
// hidden, applies the user's options, locks itself a set time after it lost
// activation, and asks for the master password whenever it comes back. A
// locked window stays where it was and its page shows only the lock view
// (e-mail, master password, Unlock, Quit): the page's data, the record key,
// a protected vault's file key and the vault connection are gone meanwhile.
// It is never made smaller than its page can lay out (the page folds its
// detail pane under the list when narrow).
class XAppMainWin : public XWebViewWindow
{
    Q_OBJECT
public:
    explicit XAppMainWin(QWidget* parent = nullptr);
    ~XAppMainWin() override;

    // Loads the main page, sizes, titles, shows (unless started with
    // /AUTORUN) and builds the tray; sends the start report. The page shows
    // its frame, sidebar and a loading list at once; the window asks it to
    // read the records once that has been painted (at once when hidden), so
    // the window is never blank while a large vault is read.
    void start();

    void OnPageScriptBusy() override;

    // A second start's command line: quits on an argument holding "QUIT";
    // any other start brings the window to the front and gives it the keys (a
    // hidden window first asks for the master password). An argument that
    // starts with kStartupIdArgument carries the second start's launch id.
    void handleCommandLine(const QStringList& arguments);
    // Brings the program to the front: the open dialog when one runs, else
    // the window, shown again when it was minimised or hidden.
    void bringToFront(const QString& startupId = QString());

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
    // The main page and the float bar both drop their data through the same hook.
    static const QString kLockedScript;
    static const QString kChangedScript;
    // Asks the page to read the vault (its onVaultUnlocked); false when the page has no such hook.
    static const QString kUnlockedScript;
    // Added by a second start to the command line it hands over.
    static const QString kStartupIdArgument;
    static constexpr int kMinimumWidth = 640;
    static constexpr int kMinimumHeight = 480;
    static constexpr int kExportConfirmationMs = 60000;

signals:
    void FirstShowMainWinSignals();

public slots:
    void setCanQuitApp(QString strCanQuit);
    void quitApp();
    void restartApp();
    // Asks for the master password first (the export is not encrypted),
    // unless the page has just had it confirmed (ConfirmExport).
    bool ExportToFile();
    // The master-password question before an export, asked by the page so
    // that a cancel is no failure: true when the password was given; the
    // next ExportToFile within a minute then asks no more.
    bool ConfirmExport();
    bool ImportFromFile(QString strFilePath, QString strAppType);
    // The CSV for other password managers, behind the same master-password
    // question as ExportToFile.
    bool ExportForManagersToFile();
    // Imports like ImportFromFile ("CSV", "QVLE" or "JSON") and says what
    // happened: {"ok":bool,"error":text,"added":n,"skipped":n,"format":text}.
    QString ImportFileWithResult(QString strFilePath, QString strAppType);
    // The first records a file would add, as they will be stored, without
    // writing anything (QVLData::previewImport).
    QString PreviewImportFile(QString strFilePath, QString strAppType);
    // The names of the formats the import reads, as a JSON array.
    QString ImportFormats();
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
    void onVaultChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildTray();
    void lockVault();
    // Asks the page to read the vault (its onVaultUnlocked), once.
    void readVaultOnce();
    void evaluate(const QString& script);

    AutoLockCountdown* m_autoLock;
    VaultChangeWatch* m_vaultWatch;
    bool m_goingToFloat = false;
    bool m_hideOnMinimise = true;
    bool m_vaultLocked = false;
    // The page waits for the window's first paint to read the vault.
    bool m_readPending = false;
    // Set by ConfirmExport, used up by the next ExportToFile, dropped on lock.
    QElapsedTimer m_exportConfirmed;
    XMsgHandleWidget* m_msgWidget = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_trayMenu = nullptr;
    QPointer<XFloatWin> m_floatWin;
    QPointer<QVLPageOpera> m_vaultOp;
};
