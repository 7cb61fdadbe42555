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

// Runs step once, as soon as there is one, on the popup dialog whose page
// address contains urlPart and that is shown and running its loop; returns at
// once. The running test fails when no such dialog runs within 15 seconds;
// when the step fails the test and leaves its dialog running, the dialog is
// closed, so nothing waits for a person.
void whenDialog(const QString& urlPart, Step step);
// The same for whichever dialog other than skip runs next.
void whenAnyDialog(Step step, XPopupDialog* skip = nullptr);
// Whether every step given to whenDialog or whenAnyDialog has run (or given
// up waiting).
bool dialogStepsDone();

} // namespace DialogDriver
