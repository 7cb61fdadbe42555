#pragma once

#include "appapi/XPopupDialog.h"

#include <QApplication>
#include <QTimer>
#include <QWebFrame>
#include <QWebView>
#include <functional>

// Acts on a running dialog: as soon as a popup dialog other than skip is
// shown and waiting in its loop, action runs on it (once).
inline void whenDialogRuns(std::function<void(XPopupDialog*)> action, XPopupDialog* skip = nullptr)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action, skip]() {
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget* w : windows) {
            auto* dialog = qobject_cast<XPopupDialog*>(w);
            if (dialog && dialog != skip && dialog->isVisible() && dialog->isExecuting()) {
                timer->stop();
                timer->deleteLater();
                action(dialog);
                return;
            }
        }
    });
    timer->start();
}

inline QVariant runInDialog(XPopupDialog* dialog, const QString& script)
{
    return dialog->webView()->page()->mainFrame()->evaluateJavaScript(script);
}
