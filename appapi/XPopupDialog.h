#pragma once

#include "webhost/XWebViewWindow.h"

#include <QEventLoop>
#include <QPointer>
#include <QStringList>

class XPageOpera;

// A modal dialog that shows one page: it loads the page, runs the caller's
// scripts in it, takes its title from the page, centres itself over its
// parent and runs until the page closes it. The result is the code the page
// passed to CloseWin, 2 when the dialog was closed any other way. Once it has
// closed, the window that was active before gets the activation and the
// keyboard focus back, so its keys work without a click.
class XPopupDialog : public XWebViewWindow
{
    Q_OBJECT
public:
    // op null: the dialog makes its own XPageOpera. The dialog owns op.
    XPopupDialog(QWidget* parent, XPageOpera* op);
    explicit XPopupDialog(QWidget* parent = nullptr);
    ~XPopupDialog() override;

    // A script run in the page once it has loaded, before it is shown.
    void addInitScript(const QString& script);
    // Shows url modally; the result code (0 when already executing).
    int exec(const QString& url);
    QString url() const { return m_url; }
    bool isExecuting() const { return !m_loop.isNull(); }

    // A dialog with parent on the program page pageName; its result code.
    static int ShowHtmlPage(QWidget* parent, const QString& pageName);

    void OnPageScriptBusy() override;

    static const QString kTitleElementId;
    static const QString kTitleFallback;
    static const QString kBrokenAppScript;

signals:
    void closedlg();

public slots:
    void popupSubWin(QString strUrl);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void takeTitleFromPage();
    void placeOverParent();
    // Gives activation and keyboard focus back to window (and within it to
    // focus) when both still exist and the window is shown.
    static void giveFocusBack(QWidget* window, QWidget* focus);

    QPointer<QEventLoop> m_loop;
    QString m_url;
    QStringList m_initScripts;
    bool m_closed = false;
};
