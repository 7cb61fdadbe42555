#pragma once

// The GUI-free layers below ask the user nothing themselves: where they need
// a person (a message, a file chosen, a busy cursor) they call a seam. The
// program installs the GUI's answers into those seams once at start-up.
namespace CoreSeams {

// The language files' load failure becomes a message box.
void install();

} // namespace CoreSeams
