#pragma once

#include "webhost/FramelessHitTest.h"

#include <QByteArray>
#include <QFileDialog>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class QGridLayout;
class QWebFrame;
class QWebView;
class XWebPage;
class XWebPageExtension;

// The frameless window around one web view, translucent where the desktop can
// show that (see Translucency). It publishes itself to the page's scripts as
// "xbxexternal" (its public slots are the window operations pages call), keeps
// the page's operation objects, and does its own edge resizing and moving
// because it has no native frame. Its title is the program's name until a
// subclass or its page gives another. Only the program's own pages
// ("qrc:/App/...") in the main frame get "xbxexternal" and the parent frames;
// data: pages and child frames get nothing.
class XWebViewWindow : public QWidget
{
    Q_OBJECT
public:
    explicit XWebViewWindow(QWidget* parent = nullptr);
    ~XWebViewWindow() override;

    // Called when the page reports a script that has run for a long time.
    virtual void OnPageScriptBusy() = 0;
    // Turns line feeds of w's tool tip into line breaks; returns the tool tip.
    virtual QString FormatToolTip(QWidget* w);

    // Adds a script object to the page's operation list; the window owns it
    // from then on. A null object or a name already listed (ignoring case) is
    // refused and false returned; a refused object stays with the caller.
    bool AddOperate(QObject* op);
    // Installs ext on the page (the page deletes the previous handler).
    void SetPageExtension(XWebPageExtension* ext);

    // Waits until the current load has finished, at most 10 seconds.
    void WaitForPageLoad();
    // The size the page asks for ("#XBXFormWidth"/"#XBXFormHeight"), else the
    // main frame's contents size.
    QSize ComputePageSize() const;
    void ResizeToPageSize();
    void ResizeToContents();
    void CenterOnScreen();
    // Evaluates scripts in the main frame, in order; the results are dropped.
    void runScripts(const QStringList& scripts);
    // Shows the window with the web view as focus proxy and focus, activates
    // it, repaints the view and lets pending events run.
    void showFocused();
    // Keeps the current geometry for ShowRestoreWin.
    void saveGeometryForRestore() { m_savedGeometry = saveGeometry(); }

    QWebView* webView() const { return m_view; }
    XWebPage* webPage() const { return m_page; }
    int result() const { return m_result; }
    void setResult(int result) { m_result = result; }
    QWidget* parentWidgetGiven() const { return m_parent; }
    bool isPageLoaded() const { return m_pageLoaded; }
    bool isResizeable() const { return m_resizeable; }
    bool isMaximisedByPage() const { return m_maximised; }
    bool editMenuEnabled() const { return m_editMenu; }
    // Whether the window was made see-through (its page then draws rounded
    // corners on a transparent background); fixed when the window is made.
    bool isTranslucent() const { return m_translucent; }
    void setEditMenuEnabled(bool on) { m_editMenu = on; }
    // A window opened by this one; closed and deleted with it.
    QWidget* childWindow() const { return m_childWindow; }
    void setChildWindow(QWidget* w) { m_childWindow = w; }
    QList<QObject*> operations() const;

    // The hit code of a point in window coordinates, with the window's flags.
    FramelessHitTest::Hit hitTestAt(const QPoint& pos) const;
    // The option names of the file dialogs turned into their flags.
    static QFileDialog::Options fileDialogOptions(const QString& options);

    static const QString kWindowName;
    static const QString kViewName;
    static const QString kLayoutName;
    static const QString kExternalName;
    static const QString kParentTopName;
    static const QString kParentUpName;

signals:
    void exitwait();

public slots:
    void SetWinResizeable(bool bResizeale);
    void processEvents();
    void HideWin();
    void MiniSizeWin();
    void MoveWin();
    void ShowMaxWin();
    void ShowRestoreWin();
    void RestoreWinFromHidden();
    void CloseWin(int iResult);
    void OpenNewWin(QString strUrl);
    void ResizeWin(int w, int h);
    void ResizeWin();
    QObject* GetOperate(QString OperateName);
    void gotoUrl(QString strUrl);
    void PasswordInputFocus(bool bFocusIn);
    QString GetClipboardText();
    void SetClipboardText(QString strText);
    QString getOpenFileName(QString caption, QString dir, QString filter, QString selectedFilter, QString options);
    QString getOpenFileName(QString caption, QString dir, QString filter, QString selectedFilter);
    QString getOpenFileName(QString caption, QString dir, QString filter);
    QString getOpenFileName(QString caption, QString dir);
    QString getOpenFileName(QString caption);
    QString getOpenFileName();
    QString getSaveFileName(QString caption, QString dir, QString filter, QString selectedFilter, QString options);
    QString getSaveFileName(QString caption, QString dir, QString filter, QString selectedFilter);
    QString getSaveFileName(QString caption, QString dir, QString filter);
    QString getSaveFileName(QString caption, QString dir);
    QString getSaveFileName(QString caption);
    QString getSaveFileName();
    void invokeUpdateWebView();
    void SetMenuItemText(int type, QString strItemText, QString strIconName);
    void SetMenuItemText(int type, QString strItemText);
    // The page's question whether the window shows see-through parts: false
    // means draw opaque, with square corners that fill the window.
    bool WinIsTranslucent();
    // Resizes the window to w x h (a page that grew or shrank) and keeps its
    // top-left corner where it is, moved up or left only as far as needed to
    // stay on the screen's free area.
    void FitWinToPage(int w, int h);

private slots:
    void StartedDo();
    void FinishedDo(bool ok);
    void SetupWindowObject();
    void onFrameCreated(QWebFrame* frame);
    bool onShouldInterruptJavaScript();
    void onLinkClicked(QUrl url);
    void continueUpdateWebView();
    void onJavaScriptInterrupted();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The folder a file dialog opens in for the folder a page named.
    static QString startFolder(const QString& dir);
    QString fileDialog(bool save, const QString& caption, const QString& dir, const QString& filter,
                       const QString& selectedFilter, const QString& options);
    bool filterInputMethod(QEvent* event);
    bool filterContextMenu(QEvent* event);
    bool filterMouse(QEvent* event);
    void publishParentFrames(QWebFrame* target);
    void closeChildWindow();

    int m_result = 2;
    bool m_pageLoaded = false;
    bool m_resizeable = true;
    bool m_maximised = false;
    bool m_closeRequested = false;
    bool m_editMenu = false;
    bool m_cursorOverridden = false;
    bool m_translucent = true;
    QByteArray m_savedGeometry;
    QGridLayout* m_layout = nullptr;
    QPointer<QWidget> m_parent;
    QList<QPointer<QObject>> m_operations;
    QWebView* m_view = nullptr;
    XWebPage* m_page = nullptr;
    QPointer<QWidget> m_childWindow;
};
