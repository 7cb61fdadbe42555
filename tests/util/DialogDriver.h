#pragma once

#include "appapi/XPopupDialog.h"

#include <QString>
#include <QVariant>
#include <functional>

// Drives popup dialogs while they run their own modal loops: a step waits on
// a timer until its dialog is shown and running, then acts on it from inside
// the dialog's loop.
namespace DialogDriver {

using Step = std::function<void(XPopupDialog*)>;

// Runs script in the window's page and gives its value.
QVariant eval(XWebViewWindow* window, const QString& script);

// The popup dialog other than skip whose page address contains urlPart
// ("" for any), shown and running its loop; none when there is no such dialog.
XPopupDialog* runningDialog(const QString& urlPart, XPopupDialog* skip = nullptr);

// Runs step once on the dialog of runningDialog(urlPart, skip) as soon as
// there is one; returns at once. The running test fails when no such dialog
// runs within 15 seconds; when the step fails the test and leaves its dialog
// running, the dialog is closed, so nothing waits for a person.
void whenDialog(const QString& urlPart, Step step, XPopupDialog* skip = nullptr);
// The same for whichever dialog other than skip runs next.
void whenAnyDialog(Step step, XPopupDialog* skip = nullptr);
// Whether every step given to whenDialog has run (or given up).
bool dialogStepsDone();

} // namespace DialogDriver
