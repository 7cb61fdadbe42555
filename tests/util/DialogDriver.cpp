#include "util/DialogDriver.h"

#include "appapi/XPopupDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>
#include <QtTest>
#include <memory>

namespace DialogDriver {

namespace {
int g_pendingSteps = 0;
constexpr int kPollMs = 10;
constexpr int kDialogWaitMs = 15000;

// The dialog a step waits for; none while there is no such dialog.
XPopupDialog* runningDialog(const QString& urlPart, XPopupDialog* skip)
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget* w : widgets) {
        auto* dialog = qobject_cast<XPopupDialog*>(w);
        if (dialog && dialog != skip && dialog->isExecuting() && dialog->isVisible()
            && dialog->url().contains(urlPart)) {
            return dialog;
        }
    }
    return nullptr;
}

// Steps wait on a timer of their own, polling for their dialog.
void schedule(const QString& urlPart, Step step, XPopupDialog* skip)
{
    ++g_pendingSteps;
    auto* timer = new QTimer(QCoreApplication::instance());
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, waited, urlPart, step, skip] {
        QPointer<XPopupDialog> dialog = runningDialog(urlPart, skip);
        if (!dialog) {
            if (waited->elapsed() > kDialogWaitMs) {
                timer->stop();
                timer->deleteLater();
                --g_pendingSteps;
                QTest::qFail(qPrintable(QStringLiteral("no dialog %1").arg(urlPart)), __FILE__, __LINE__);
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        step(dialog);
        --g_pendingSteps;
        if (QTest::currentTestFailed() && dialog && dialog->isExecuting()) {
            dialog->CloseWin(0);
        }
    });
    timer->start(kPollMs);
}

} // namespace

QVariant eval(XWebViewWindow* window, const QString& script)
{
    return window->webView()->page()->mainFrame()->evaluateJavaScript(script);
}

void whenDialog(const QString& urlPart, Step step)
{
    schedule(urlPart, std::move(step), nullptr);
}

void whenAnyDialog(Step step, XPopupDialog* skip)
{
    schedule(QString(), std::move(step), skip);
}

bool dialogStepsDone()
{
    return g_pendingSteps == 0;
}

} // namespace DialogDriver
