#pragma once

#include "webhost/XWebViewWindow.h"

#include <QStringList>

class XAppMainWin;

// The small always-on-top window that the main window turns into. It shows
// "floatdlg.html" and remembers where it was left.
class XFloatWin : public XWebViewWindow
{
    Q_OBJECT
public:
    explicit XFloatWin(XAppMainWin* parent);
    ~XFloatWin() override;

    // Loads url, places the window at its saved position and shows it.
    void showFloat(const QString& url);
    void addInitScript(const QString& script) { m_initScripts << script; }

    void OnPageScriptBusy() override;

    // The saved "x,y" position; the fallback when it is malformed or off
    // every screen.
    static QPoint positionFromSetting(const QString& value);

    static const QPoint kFallbackPosition;
    static constexpr int kKeepOnTopDelayMs = 1000;

private slots:
    void KeepInTopWin();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QStringList m_initScripts;
};
