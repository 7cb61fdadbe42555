#pragma once

class QWidget;

// The master-password dialog: the vault's start page shown as a modal popup
// dialog with the vault's script object.
namespace LoginDialog {

// Makes the vault show its start page through this dialog.
void install();

} // namespace LoginDialog
