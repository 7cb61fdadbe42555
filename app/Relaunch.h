#pragma once

#include <QString>

class SingleInstance;

// The end of a run: the single-instance lock goes first, so that a program
// started again becomes the first instance itself.
namespace Relaunch {

// Releases lock; then, when the restart flag is set, starts program once more.
// True when a new process was started.
bool finishRun(SingleInstance& lock, const QString& program);

} // namespace Relaunch
