/*
 * The menu of a record (a right click on a row, Shift+F10 or the menu key on the list) and the
 * menu of labels that the bulk bar and the record menu open. Both act on the store's selection:
 * the current record, or every selected one. Each entry names its keyboard shortcut.
 */
(function () {
  'use strict';
  const QV = window.QV;
  const R = QV.records;
  const { $, t } = QV;

  class RecordMenu {
    constructor(store, commands, list) {
      this.store = store;
      this.commands = commands;
      this.list = list;
      this.menu = $('#recordMenu');
      store.subscribe((notice) => {
        if ((notice.locked && store.locked) || (notice.editing && store.editing)) QV.closeMenu();
      });
    }

    /* Opens at (x, y), or below the current row when no place is given. */
    open(x, y) {
      const records = this.store.selection;
      if (!records.length || this.store.editing) return;
      if (x === undefined) {
        const r = this.list.currentRowRect();
        if (!r) return;
        x = r.left + 40;
        y = r.top + r.height - 6;
      }
      const items = records.length === 1 ? this.oneRecord(records[0], x, y) : this.several(records, x, y);
      QV.openMenu(this.menu, items, x, y, () => this.list.focus());
    }

    oneRecord(rec, x, y) {
      const c = this.commands;
      if (!rec.readable) return [{ icon: 'trash', text: t('detail.deleteForever'), keys: 'Ctrl+D', cmd: 'deleteForever', run: () => c.deleteForeverAll([rec]) }];
      if (rec.deleted) {
        return [
          { icon: 'restore', text: t('detail.restore'), cmd: 'restore', run: () => c.setDeletedAll([rec], false) },
          { icon: 'trash', text: t('detail.deleteForever'), keys: 'Ctrl+D', cmd: 'deleteForever', run: () => c.deleteForeverAll([rec]) }
        ];
      }
      const items = [
        { icon: 'key', text: t('rmenu.copyPassword'), keys: 'Ctrl+C', cmd: 'copyPassword', disabled: !R.firstSecret(rec), run: () => c.copyPassword() },
        { icon: 'user', text: t('rmenu.copyUserName'), keys: 'Ctrl+B', cmd: 'copyUserName', disabled: !R.userNameField(rec), run: () => c.copyUserName() }
      ];
      /* shown only for records with a one-time code field */
      if (R.oneTimeCodeField(rec)) items.push({ icon: 'clock', text: t('rmenu.copyCode'), keys: 'Ctrl+T', cmd: 'copyCode', run: () => c.copyOneTimeCode() });
      items.push(
        { icon: 'open', text: t('rmenu.openUrl'), keys: 'Ctrl+U', cmd: 'openUrl', disabled: !R.urlField(rec), run: () => c.openCurrentUrl() },
        { sep: true },
        { icon: 'edit', text: t('detail.edit'), keys: 'Ctrl+E', cmd: 'edit', run: () => c.editCurrent() },
        { icon: 'rename', text: t('rmenu.rename'), keys: 'F2', cmd: 'rename', run: () => c.renameCurrent() },
        { icon: 'star', text: t(rec.star ? 'detail.unstar' : 'detail.star'), cmd: 'star', run: () => c.toggleStar(rec) },
        { icon: 'label', text: t('rmenu.labels'), cmd: 'labels', disabled: !this.store.labels.length, run: () => this.openLabels(x, y) },
        { sep: true },
        { icon: 'trash', text: t('detail.toTrash'), keys: 'Ctrl+D', cmd: 'trash', run: () => c.setDeletedAll([rec], true) }
      );
      return items;
    }

    several(records, x, y) {
      const c = this.commands;
      const n = records.length;
      let inTrash = true;
      let allStarred = true;
      for (const rec of records) {
        inTrash = inTrash && rec.deleted;
        allStarred = allStarred && rec.star;
      }
      const items = [{ head: t('bulk.selected', [n]) }];
      if (inTrash) {
        items.push(
          { icon: 'restore', text: t('bulk.restore'), cmd: 'restore', run: () => c.setDeletedAll(this.store.selection, false) },
          { icon: 'trash', text: t('bulk.deleteForever'), keys: 'Ctrl+D', cmd: 'deleteForever', run: () => c.deleteForeverAll(this.store.selection) }
        );
        return items;
      }
      items.push(
        { icon: 'star', text: t(allStarred ? 'bulk.unstar' : 'bulk.star'), cmd: 'star', run: () => c.starAll(this.store.selection, !allStarred) },
        { icon: 'label', text: t('rmenu.labels'), cmd: 'labels', disabled: !this.store.labels.length, run: () => this.openLabels(x, y) },
        { sep: true },
        { icon: 'trash', text: t('bulk.toTrash'), keys: 'Ctrl+D', cmd: 'trash', run: () => c.setDeletedAll(this.store.selection, true) }
      );
      return items;
    }

    /*
     * The labels, each marked as held by every selected record (ticked), by some (a dash) or by
     * none; choosing one gives it to all of them, or takes it off when all have it.
     */
    openLabels(x, y, onClose) {
      const store = this.store;
      const records = store.selection;
      const items = store.labels.map((label) => {
        let have = 0;
        for (const rec of records) if (rec.labels.indexOf(label.id) >= 0) have++;
        const all = have === records.length;
        return {
          text: label.name,
          dot: R.labelColor(label.id),
          checked: all ? true : (have ? 'mixed' : false),
          cmd: 'label-' + label.id,
          run: () => this.commands.labelAll(store.selection, label.id, !all)
        };
      });
      QV.openMenu($('#labelMenu'), items, x, y, onClose || (() => this.list.focus()));
    }
  }

  QV.RecordMenu = RecordMenu;
})();
