#pragma once

// The GUI-free layers below ask the user nothing themselves: where they need
// a person (a file chosen, a busy sign, a message) they call a seam. The
// program installs the GUI's answers into those seams once at start-up.
namespace CoreSeams {

// The vault's file dialogs become the toolkit's (through DialogHooks, so
// tests answer them), its busy sign the wait cursor, and the language files'
// load failure a message box. The login page needs the popup dialog of the
// layers above: app/LoginDialog installs it.
void install();

} // namespace CoreSeams
