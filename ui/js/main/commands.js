/*
 * What the user does on the main page, and what the page does when the vault opens or locks:
 * each command asks the vault (through the bridge) and, when that worked, changes the store,
 * which tells the views. A failed vault call changes nothing and says so.
 *
 * Sections: reading and dropping the vault's data; choosing what the list and the pane show;
 * records (star, trash, delete, copy, open); labels; the editor.
 */
(function () {
  'use strict';
  const QV = window.QV;
  const B = QV.bridge;
  const R = QV.records;
  const { t } = QV;
  const { ALL, STARRED, TRASH } = QV.MainStore;

  class MainCommands {
    /* views: {list, detail}, asked only for what they show (focus, which pane is up) */
    constructor(store, views) {
      this.store = store;
      this.list = views.list;
      this.detail = views.detail;
    }

    /* ---- the vault's data ---- */

    /* Reads labels, field names and records from the vault. */
    load() {
      const labels = QV.parse.idNames(B.app('getAllLabelsData', [], '[]'));
      const fieldNames = QV.parse.idNames(B.app('getAllFields', [], '[]')).map((x) => x.name);
      const parsed = QV.parse.records(B.app('getAllPasswordData', [], '[]'));
      this.store.load({
        labels,
        fieldNames,
        records: parsed.records.map(R.fromVault),
        problem: { unreadable: parsed.unreadable, broken: parsed.broken }
      });
    }

    /* The vault is open (at start, after unlocking): read it, in the view last open. */
    readAgain() {
      this.store.batch(() => {
        this.store.unlock(String(B.app('getLastOpenLabelID', [], ALL) || ALL));
        this.load();
      });
      this.showAt(0);
      this.list.focus();
    }

    /*
     * Everything the page shows or holds of the vault goes: the list, the detail pane, the
     * editor, values shown in clear, the page's copy of the records, and the clipboard when it
     * still holds what the page copied. byPage: the page's own "Lock".
     */
    drop(byPage) {
      if (this.store.editing || QV.Editor.isDirty()) QV.Editor.close();
      this.store.drop(byPage);
      QV.dropClipboard();
    }

    /*
     * "Lock" from the menu: the main window locks the vault (it calls onVaultLocked, so the page
     * drops its data and shows its lock view); the lock view's Unlock reads the vault anew.
     * Without the window's lock the page drops its data itself and the window hides.
     */
    lock() {
      if (!this.leaveEditor()) return;
      if (B.win('LockWin', [], false) === true) return;
      this.drop(true);
      B.win('HideWin', [], null);
    }

    /* The program is about to end: nothing is left in clear. */
    forget() {
      if (this.store.editing) QV.Editor.close();
      this.store.batch(() => {
        this.store.setEditing(false);
        this.store.setCurrent(null);
      });
    }

    /* ---- what the list and the pane show ---- */

    show(rec) {
      this.store.setCurrent(rec ? rec.id : null);
    }

    /* The listed record at index i, kept within the list; none when the list is empty. */
    showAt(i) {
      const shown = this.store.shown;
      this.show(shown.length ? shown[Math.min(Math.max(i, 0), shown.length - 1)] : null);
    }

    /* A row chosen in the list; the editor is left first (asking when it holds changes). */
    listSelected(rec, how) {
      if (this.store.editing) {
        if (!this.leaveEditor()) {
          this.store.setCurrent(this.store.currentId);   /* the row of the edited record again */
          return;
        }
      }
      if (this.store.currentId !== rec.id || how === 'mouse' || !this.detail.showsRecord()) this.show(rec);
    }

    chooseView(id) {
      if (!this.leaveEditor()) return;
      B.app('setLastOpenLabelID', [id], null);
      this.store.batch(() => {
        this.store.setView(id);
        this.store.setCurrent(null);
      });
      this.showAt(0);
    }

    search(query) {
      this.store.setQuery(query);
      const { shown, currentId, editing } = this.store;
      if (!editing && currentId === null && shown.length) this.show(shown[0]);
    }

    /* The tray's "Homepage": every record, no search, the first one shown; unsaved work stays. */
    home() {
      const store = this.store;
      if (store.locked) return;
      if (store.editing && QV.Editor.isDirty()) return;
      if (store.editing) QV.Editor.close();
      B.app('setLastOpenLabelID', [ALL], null);
      store.batch(() => {
        store.setEditing(false);
        store.setQuery('');
        store.setView(ALL);
        store.setCurrent(null);
      });
      this.showAt(0);
    }

    /* ---- records ---- */

    /* Stores rec (a copy) in the vault; on success its time stamp is now. */
    save(rec) {
      const ok = !!B.app('updatePasswordData', [JSON.stringify(R.toVault(rec, false))], false);
      if (ok) rec.ts = Date.now();
      return ok;
    }

    failed() {
      QV.tell(t('app.name'), t('main.saveFailed'), 'error');
      return false;
    }

    toggleStar(rec) {
      const copy = R.clone(rec);
      copy.star = !rec.star;
      if (!this.save(copy)) return this.failed();
      this.store.patchRecord(rec, { star: copy.star });
    }

    /* To the trash or back; the record next to it in the list is shown when it leaves the list. */
    setDeleted(rec, deleted) {
      const copy = R.clone(rec);
      copy.deleted = deleted;
      if (!this.save(copy)) return this.failed();
      const at = this.store.shown.indexOf(rec);
      this.store.patchRecord(rec, { deleted, ts: copy.ts });
      if (this.store.shown.indexOf(rec) < 0) this.showAt(at);
      else this.show(rec);
      QV.toast(t(deleted ? 'detail.movedToTrash' : 'detail.restored'));
    }

    deleteForever(rec) {
      const sure = QV.confirm({
        title: t('detail.deleteForever'),
        message: t('detail.deleteForeverAsk', [rec.title || t('main.untitled')]),
        ok: t('detail.deleteForever'),
        danger: true
      });
      if (!sure) return;
      if (!B.app('deletePasswordData', [rec.id], false)) return this.failed();
      const at = this.store.shown.indexOf(rec);
      this.store.batch(() => {
        this.store.removeRecord(rec);
        this.store.setCurrent(null);
      });
      this.showAt(at);
    }

    emptyTrash() {
      const n = this.store.records.filter((r) => r.deleted).length;
      if (!n) return;
      const sure = QV.confirm({ title: t('main.emptyTrash'), message: t('main.emptyTrashAsk', [n]), ok: t('main.emptyTrash'), danger: true });
      if (!sure) return;
      if (!B.app('emptyTrash', [], false)) return this.failed();
      this.store.batch(() => {
        this.store.removeDeleted();
        this.store.setCurrent(null);
      });
    }

    copyValue(value, secret) {
      QV.copySecret(value);
      QV.toast(t(secret ? 'detail.copiedSecret' : 'detail.copied'));
    }

    /* Enter on the list: the current record's first password. */
    copyPassword() {
      const rec = this.store.current;
      const secret = rec ? R.firstSecret(rec) : null;
      if (secret) this.copyValue(secret.value, true);
    }

    /* Delete on the list: the current record to the trash, or out of the trash for good. */
    deleteCurrent() {
      const rec = this.store.current;
      if (!rec) return;
      if (rec.deleted) this.deleteForever(rec);
      else this.setDeleted(rec, true);
    }

    /* A web address in the browser: http, https and ftp only; a bare host gets http://. */
    openUrl(value) {
      let v = String(value).trim();
      if (!/^[a-z][a-z0-9+.\-]*:/i.test(v)) v = 'http://' + v;
      if (!/^(https?|ftp):\/\//i.test(v)) {
        QV.toast(t('detail.badUrl'), 'error');
        return;
      }
      B.win('OpenNewWin', [v], null);
    }

    openMail(value) {
      const v = String(value).trim();
      if (!/^[^\s@:\/?]+@[^\s@:\/?]+$/.test(v)) {
        QV.toast(t('detail.badMail'), 'error');
        return;
      }
      B.win('OpenNewWin', ['mailto:' + v], null);
    }

    /* ---- labels ---- */

    addLabel() {
      const r = QV.ask({ title: t('main.addLabel'), message: t('label.askNew'), input: { label: t('label.name'), maxLength: 50 } });
      if (!r.ok || !r.value) return;
      const name = String(r.value);
      const exists = this.store.labels.some((l) => l.name === name);
      const id = Number(B.app('addNewLabel', [name], -1));
      if (id < 0) return this.failed();
      /* the vault gives the id of a label that has the name already */
      if (exists) QV.toast(t('label.exists'));
      else this.store.addLabel(id, name);
      this.chooseView(String(id));
    }

    renameLabel(id) {
      const old = this.store.labelName(id);
      if (old === null) return;
      const r = QV.ask({ title: t('main.renameLabel'), message: t('label.askRename', [old]), input: { label: t('label.name'), value: old, maxLength: 50 } });
      if (!r.ok || !r.value || r.value === old) return;
      if (!B.app('renameLabel', [id, String(r.value)], false)) return this.failed();
      this.store.renameLabel(id, String(r.value));
    }

    deleteLabel(id) {
      const name = this.store.labelName(id);
      if (name === null) return;
      const sure = QV.confirm({ title: t('main.deleteLabel'), message: t('label.askDelete', [name]), ok: t('main.deleteLabel'), danger: true });
      if (!sure) return;
      if (!B.app('deleteLabel', [id], false)) return this.failed();
      this.store.removeLabel(id);
      B.app('setLastOpenLabelID', [this.store.view], null);
    }

    /* ---- the editor ---- */

    /* A new record in the current label (starred in the starred view) with the usual fields. */
    newRecord() {
      if (this.store.locked || !this.leaveEditor()) return;
      const view = this.store.view;
      const T = R.TYPE;
      const field = (key, type) => ({ title: t(key), type, value: '', expire: '0' });
      this.openEditor({
        id: '', title: '', deleted: false, star: view === STARRED, labels: view === ALL || view === STARRED || view === TRASH ? [] : [view],
        color: '', icon: '', ts: 0, ext: '',
        fields: [field('field.username', T.TEXT), field('field.password', T.PASSWORD), field('field.website', T.URL)],
        notes: [], readable: true, search: null
      }, true);
    }

    editRecord(rec) {
      if (!rec.readable) return;
      this.openEditor(R.clone(rec), false);
    }

    /* A double click on the list: the current record, unless it cannot be edited now. */
    editCurrent() {
      const rec = this.store.current;
      if (rec && !rec.deleted && rec.readable && !this.store.editing) this.editRecord(rec);
    }

    openEditor(rec, isNew) {
      this.store.setEditing(isNew ? 'new' : 'record');
      this.detail.openEditor(rec, isNew, {
        labels: this.store.labels,
        fieldNames: this.store.fieldNames,
        onSave: (edited, asNew) => this.finishEdit(edited, asNew),
        onCancel: (edited) => this.cancelEdit(edited)
      });
    }

    /* Leaves the editor; asks first when it holds changes. False: the user stays. */
    leaveEditor() {
      if (!this.store.editing) return true;
      if (QV.Editor.isDirty()) {
        const sure = QV.confirm({ title: t('editor.discardTitle'), message: t('editor.discardAsk'), ok: t('editor.discard'), danger: true });
        if (!sure) return false;
      }
      QV.Editor.close();
      this.store.setEditing(false);
      return true;
    }

    /* The editor's Save: stores the record; false keeps the editor open. */
    finishEdit(rec, isNew) {
      this.rememberFieldNames(rec);
      if (isNew) {
        const id = Number(B.app('addPasswordData', [JSON.stringify([R.toVault(rec, false)])], -1));
        if (id < 0) return this.failed();
        rec.id = String(id);
        rec.ts = Date.now();
        /* a new record is never starred in the vault: the star comes with an update */
        if (rec.star && !this.save(rec)) rec.star = false;
      } else if (!this.save(rec)) {
        return this.failed();
      }
      this.store.recordSaved(rec);
      QV.toast(t('editor.saved'));
      return true;
    }

    cancelEdit(rec) {
      if (rec && rec.id && this.store.record(rec.id)) {
        this.store.setEditing(false);
        return;
      }
      /* a new record: the list's first record is shown */
      this.store.batch(() => {
        this.store.setEditing(false);
        this.store.setCurrent(null);
      });
      this.showAt(0);
    }

    /* Field names the user typed become the vault's own, offered in later records. */
    rememberFieldNames(rec) {
      for (const f of rec.fields) {
        const name = f.title.trim();
        if (!name || this.store.fieldNames.indexOf(name) >= 0 || QV.Editor.isPresetName(name)) continue;
        if (B.app('addFieldData', [name], false)) this.store.addFieldName(name);
      }
    }
  }

  QV.MainCommands = MainCommands;
})();
