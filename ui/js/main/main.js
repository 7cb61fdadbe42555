/*
 * index.html, the main page: wires the store, the views, the commands, the menu, the keys and
 * the native hooks, and the title bar's buttons. The main window holds the vault operations
 * ("XPageOpera") and the sync adapter ("QVLSyncAdapter"); its own slots (xbxexternal) move,
 * minimise, float, export, import, lock, restart and quit.
 *
 *   store.js     the state; tells the views what changed
 *   sidebar.js   views and labels        list.js     the list, its order and the search box
 *   detail.js    the record, or the editor (editor.js)
 *   health.js    the password health view (its sidebar section and pane)
 *   bulkbar.js   what can be done to several selected records
 *   recordmenu.js  a record's menu and the labels menu
 *   commands.js  what the user does, and reading or dropping the vault's data
 *   menu.js      the main menu and its dialogs       keys.js    keyboard shortcuts
 *   lockview.js  what the page shows while the vault is locked
 *   hooks.js     what the native side, the float bar and the dialogs call
 */
(function () {
  'use strict';
  const QV = window.QV;
  const B = QV.bridge;
  const { $, t } = QV;

  QV.ready(() => {
    const bar = QV.titlebar($('#bar'), {
      maximise: true,
      onMaxChange: (max) => {
        document.body.classList.toggle('maximised', max);
        const b = $('#btnMax');
        QV.clear(b);
        b.appendChild(QV.icon(max ? 'restorewin' : 'maximize'));
        const tip = t(max ? 'main.restoreWin' : 'main.maximise');
        b.setAttribute('title', tip);
        b.setAttribute('aria-label', tip);
      }
    });

    const store = new QV.MainStore();
    let commands = null;
    /* views subscribe in this order, so a notice reaches the sidebar, the list, then the pane */
    new QV.Sidebar(store, {
      onChoose: (id) => commands.chooseView(id),
      onAddLabel: () => commands.addLabel(),
      onRenameLabel: (id) => commands.renameLabel(id),
      onDeleteLabel: (id) => commands.deleteLabel(id)
    });
    let recordMenu = null;
    const list = new QV.RecordList(store, {
      onSelect: (rec, how, mods) => commands.listSelected(rec, how, mods),
      onOpen: () => commands.editCurrent(),
      onSearch: (text) => commands.search(text),
      onEmptyTrash: () => commands.emptyTrash(),
      onSort: (sort) => commands.setSort(sort),
      onContextMenu: (x, y) => recordMenu.open(x, y),
      onDrop: (viewId, records) => commands.dropOn(viewId, records)
    });
    const detail = new QV.DetailPane(store, {
      onStar: (rec) => commands.toggleStar(rec),
      onEdit: (rec) => commands.editRecord(rec),
      onTrash: (rec) => commands.setDeleted(rec, true),
      onRestore: (rec) => commands.setDeleted(rec, false),
      onDeleteForever: (rec) => commands.deleteForever(rec),
      onCopy: (value, secret) => commands.copyValue(value, secret),
      onOpenUrl: (value) => commands.openUrl(value),
      onOpenMail: (value) => commands.openMail(value),
      onCopyCode: (secret) => commands.copyCode(secret),
      onRestoreVersion: (rec, index) => commands.restoreVersion(rec, index)
    });
    new QV.HealthView(store, {
      onOpen: (id) => {
        const rec = store.record(id);
        if (!rec) return;
        commands.chooseView(QV.MainStore.ALL);
        commands.show(rec);
        list.focus();
      },
      onLeaveEditor: () => commands.leaveEditor()
    });
    commands = new QV.MainCommands(store, { list, detail });
    recordMenu = new QV.RecordMenu(store, commands, list);
    new QV.BulkBar(store, commands, recordMenu);
    const menu = new QV.MainMenu(store, commands);
    new QV.LockView(store, commands);
    QV.bindMainKeys(store, commands, list, recordMenu, () => menu.run('shortcuts'));
    QV.installMainHooks(store, commands);

    $('#btnMin').addEventListener('click', () => B.win('MainMiniSizeWin', [], null));
    $('#btnMax').addEventListener('click', () => bar.toggleMax());
    $('#btnClose').addEventListener('click', () => B.win('HideWin', [], null));
    $('#btnFloat').addEventListener('click', () => B.win('MiniszieToFloatWin', [], null));
    $('#btnNew').addEventListener('click', () => commands.newRecord());
    $('#btnSync').addEventListener('click', () => menu.run('sync'));

    /* the frame, the sidebar and a loading list; the main window asks for the records once it shows them */
    commands.open();
  });
})();
