#pragma once

// The vault shows no window of its own. This gives it this program's: the
// master-password dialog for its start page, the file dialogs it asks for
// (through DialogHooks, so tests answer them) and the wait cursor while it
// works. Installed once at start-up, before the vault is first used.
namespace VaultUi {

void install();

} // namespace VaultUi
