/*
 * The main page's keyboard shortcuts (the list's arrow keys are the virtual list's own, the
 * editor's Ctrl+S and Escape the editor's, a menu's keys the menu's). shortcuts.html lists them.
 *
 *   Ctrl+F  search              Ctrl+N  new record          Ctrl+Shift+N  new label
 *   Ctrl+L  lock                F1, ?   keyboard shortcuts
 *   on the current record (or every selected one), outside the editor:
 *   Ctrl+C  copy the password (in a text field only when nothing is selected there)
 *   Ctrl+B  copy the user name  Ctrl+T  copy the one-time code   Ctrl+U  open the web address
 *   Ctrl+E  edit                F2      rename                   Ctrl+D  to the trash (in the
 *                                                                        trash: delete for good)
 *   Ctrl+Z  undo the last move to the trash (while its message shows)
 *   on the list: Delete as Ctrl+D, Enter copies the password, Ctrl+A selects every record,
 *                Shift+Up/Down select a range, Escape gives up the selection, Shift+F10 or the
 *                menu key open the record's menu
 */
(function () {
  'use strict';
  const QV = window.QV;
  const { $ } = QV;

  const KEY = {
    ENTER: 13, ESCAPE: 27, DELETE: 46, A: 65, B: 66, C: 67, D: 68, E: 69, F: 70, L: 76, N: 78,
    T: 84, U: 85, Z: 90, F1: 112, F2: 113, F10: 121, MENU: 93
  };

  /* Whether the key goes to a field the user types in. */
  function typing(node) {
    const tag = node && node.tagName;
    return tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT' || !!(node && node.isContentEditable);
  }

  /* Whether text is selected in the page or in the focused field (Ctrl+C then copies it). */
  function textSelected(node) {
    if (typing(node) && typeof node.selectionStart === 'number') return node.selectionStart !== node.selectionEnd;
    const sel = window.getSelection ? window.getSelection() : null;
    return !!sel && String(sel) !== '';
  }

  /* An open menu of the page takes its own keys. */
  function menuOpen() {
    return !!document.querySelector('.menu:not(.hidden)');
  }

  function bindKeys(store, commands, list, recordMenu, showShortcuts) {
    /* the shortcuts that act on records: none while the editor is open or nothing is shown */
    const onRecord = {};
    onRecord[KEY.B] = () => commands.copyUserName();
    onRecord[KEY.T] = () => commands.copyOneTimeCode();
    onRecord[KEY.U] = () => commands.openCurrentUrl();
    onRecord[KEY.E] = () => commands.editCurrent();
    onRecord[KEY.D] = () => commands.deleteSelected();

    document.addEventListener('keydown', (ev) => {
      if (ev.defaultPrevented || store.locked || menuOpen()) return;
      const ctrl = ev.ctrlKey || ev.metaKey;
      const target = document.activeElement;
      let run = null;
      if (ctrl && ev.shiftKey && ev.keyCode === KEY.N) run = () => commands.addLabel();
      else if (ctrl && ev.shiftKey) return;
      else if (ctrl && ev.keyCode === KEY.F) run = () => list.focusSearch();
      else if (ctrl && ev.keyCode === KEY.N) run = () => commands.newRecord();
      else if (ctrl && ev.keyCode === KEY.L) run = () => commands.lock();
      else if (ev.keyCode === KEY.F1) run = showShortcuts;
      else if (store.editing) return;
      else if (ctrl && ev.keyCode === KEY.C && !textSelected(target)) run = () => commands.copyPassword();
      else if (ctrl && ev.keyCode === KEY.Z && !typing(target)) {
        if (!QV.runToastAction()) return;
        run = () => {};
      } else if (ctrl && onRecord[ev.keyCode] && store.current) run = onRecord[ev.keyCode];
      else if (ev.keyCode === KEY.F2 && !typing(target)) run = () => commands.renameCurrent();
      if (!run) return;
      ev.preventDefault();
      run();
    });

    /* "?" is a character, not a key: it comes as a key press */
    document.addEventListener('keypress', (ev) => {
      if (store.locked || store.editing || menuOpen() || typing(document.activeElement)) return;
      if (ev.charCode === 63 && !ev.ctrlKey && !ev.metaKey && !ev.altKey) {
        ev.preventDefault();
        showShortcuts();
      }
    });

    $('#list').addEventListener('keydown', (ev) => {
      const ctrl = ev.ctrlKey || ev.metaKey;
      if (ctrl && ev.keyCode === KEY.A) {
        ev.preventDefault();
        commands.selectAll();
      } else if (ev.keyCode === KEY.ESCAPE && store.multi) {
        ev.preventDefault();
        commands.clearSelection();
      } else if (ev.keyCode === KEY.MENU || (ev.shiftKey && ev.keyCode === KEY.F10)) {
        ev.preventDefault();
        recordMenu.open();
      } else if (!store.current) {
        /* nothing to act on */
      } else if (ev.keyCode === KEY.DELETE) {
        ev.preventDefault();
        commands.deleteSelected();
      } else if (ev.keyCode === KEY.ENTER) {
        ev.preventDefault();
        commands.copyPassword();
      }
    });
  }

  QV.bindMainKeys = bindKeys;
})();
