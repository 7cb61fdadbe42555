/*
 * The bulk-action bar: shown above the list while two or more records are selected. It says how
 * many and offers what can be done to all of them at once: star (or unstar when all are
 * starred), add or remove a label, move to the trash, and in the trash restore or delete for
 * good; the cross gives up the selection.
 */
(function () {
  'use strict';
  const QV = window.QV;
  const { $, el, t } = QV;

  class BulkBar {
    constructor(store, commands, recordMenu) {
      this.store = store;
      this.commands = commands;
      this.recordMenu = recordMenu;
      this.bar = $('#bulkBar');
      store.subscribe((notice) => {
        if (notice.selection || notice.shown || notice.records || notice.locked) this.render();
      });
    }

    render() {
      const store = this.store;
      const bar = this.bar;
      if (!store.multi || store.locked) {
        /* the usual case, on every change of the list: nothing to draw */
        if (bar.firstChild) QV.clear(bar);
        if (bar.className !== 'bulkbar hidden') bar.className = 'bulkbar hidden';
        return;
      }
      QV.clear(bar);
      const records = store.selection;
      let inTrash = true;
      let allStarred = true;
      for (const rec of records) {
        inTrash = inTrash && rec.deleted;
        allStarred = allStarred && rec.star;
      }
      const c = this.commands;
      bar.appendChild(el('span', { className: 'bulk-count', id: 'bulkCount' }, t('bulk.selected', [records.length])));
      const button = (icon, key, cmd, run, on) => {
        const b = QV.iconButton(icon, key, () => {
          run();
          /* the bar is drawn anew: the keys go to the list rather than nowhere */
          if (!document.activeElement || document.activeElement === document.body) $('#list').focus();
        }, { on });
        b.setAttribute('data-cmd', cmd);
        bar.appendChild(b);
        return b;
      };
      if (inTrash) {
        button('restore', 'bulk.restore', 'restore', () => c.setDeletedAll(store.selection, false));
        button('trash', 'bulk.deleteForever', 'deleteForever', () => c.deleteForeverAll(store.selection));
      } else {
        button('star', allStarred ? 'bulk.unstar' : 'bulk.star', 'star', () => c.starAll(store.selection, !allStarred), allStarred);
        const labels = button('label', 'bulk.labels', 'labels', () => {
          const r = labels.getBoundingClientRect();
          this.recordMenu.openLabels(r.left, r.bottom + 4, () => labels.focus());
        });
        if (!store.labels.length) labels.disabled = true;
        button('trash', 'bulk.toTrash', 'trash', () => c.setDeletedAll(store.selection, true));
      }
      bar.appendChild(el('span', { className: 'spacer' }));
      button('close', 'bulk.clear', 'clear', () => c.clearSelection());
      bar.className = 'bulkbar';
    }
  }

  QV.BulkBar = BulkBar;
})();
