/*
 * The main page's keyboard shortcuts (the list's arrow keys are the virtual list's own, the
 * editor's Ctrl+S and Escape the editor's, a menu's keys the menu's):
 *   Ctrl+F   search            Ctrl+N   new record
 *   on the list: Delete   the current record to the trash (in the trash: delete it for good)
 *                Enter    copy the current record's password
 */
(function () {
  'use strict';
  const QV = window.QV;
  const { $ } = QV;

  const KEY = { ENTER: 13, DELETE: 46, F: 70, N: 78 };

  function bindKeys(store, commands, list) {
    document.addEventListener('keydown', (ev) => {
      if (store.locked) return;
      const ctrl = ev.ctrlKey || ev.metaKey;
      if (ctrl && ev.keyCode === KEY.F) {
        ev.preventDefault();
        list.focusSearch();
      } else if (ctrl && ev.keyCode === KEY.N) {
        ev.preventDefault();
        commands.newRecord();
      }
    });
    $('#list').addEventListener('keydown', (ev) => {
      if (!store.current) return;
      if (ev.keyCode === KEY.DELETE) {
        ev.preventDefault();
        commands.deleteCurrent();
      } else if (ev.keyCode === KEY.ENTER) {
        ev.preventDefault();
        commands.copyPassword();
      }
    });
  }

  QV.bindMainKeys = bindKeys;
})();
