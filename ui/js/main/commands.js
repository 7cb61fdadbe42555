/*
 * What the user does on the main page, and what the page does when the vault opens or locks:
 * each command asks the vault (through the bridge) and, when that worked, changes the store,
 * which tells the views. A failed vault call changes nothing and says so.
 *
 * Sections: reading and dropping the vault's data; choosing what the list and the pane show and
 * the selection; records (star, trash, delete, copy, open), each also for every selected record
 * at once; labels; the editor.
 *
 * Records that cannot be read with the current key are never written back (that would replace
 * their fields): star, labels and the trash leave them as they are; deleting them for good works.
 */
(function () {
  'use strict';
  const QV = window.QV;
  const B = QV.bridge;
  const R = QV.records;
  const { t } = QV;
  const { ALL, STARRED, TRASH } = QV.MainStore;

  /* Where the first of records is in the list (0 when none is listed). */
  function firstListed(store, records) {
    let at = -1;
    for (const rec of records) {
      const i = store.shown.indexOf(rec);
      if (i >= 0 && (at < 0 || i < at)) at = i;
    }
    return Math.max(at, 0);
  }

  class MainCommands {
    /* views: {list, detail}, asked only for what they show (focus, which pane is up) */
    constructor(store, views) {
      this.store = store;
      this.list = views.list;
      this.detail = views.detail;
      this.reading = 0;   /* counts the readings begun, so that a later one or a lock cancels a pending one */
    }

    /* ---- the vault's data ---- */

    /* Reads the labels, the field names and the list's order from the vault. */
    loadNames() {
      this.store.setSort(String(B.app('getListSortOrder', [], 'title') || 'title'));
      this.store.loadNames({
        labels: QV.parse.idNames(B.app('getAllLabelsData', [], '[]')),
        fieldNames: QV.parse.idNames(B.app('getAllFields', [], '[]')).map((x) => x.name)
      });
    }

    /* Reads the records (QV.ListReading); a reading still pending is done with. */
    loadRecords() {
      this.reading++;
      this.store.load(new QV.ListReading().read());
    }

    /* Reads labels, field names and records from the vault, at once. */
    load() {
      this.store.batch(() => {
        this.loadNames();
        this.loadRecords();
      });
    }

    /*
     * The vault is open (at start, on the page's first frame): the sidebar and a loading list
     * show in the view last open; the records come when the main window has shown that
     * (onVaultUnlocked).
     */
    open() {
      this.reading++;
      this.store.batch(() => {
        this.store.unlock(String(B.app('getLastOpenLabelID', [], ALL) || ALL));
        this.loadNames();
        this.store.startLoading();
      });
    }

    /*
     * The vault is open (the main window is up, or the master password was given again): the
     * sidebar and the loading list are drawn first, then the records are read, in the view
     * last open. A lock in between cancels the reading.
     */
    readAgain() {
      this.open();
      const reading = this.reading;
      /* a timer runs after the page is painted */
      setTimeout(() => {
        if (reading === this.reading) this.finishReading();
      }, 0);
    }

    /* Reads the records now if the page is still waiting for them (the float bar asks early). */
    finishReading() {
      if (this.store.locked || !this.store.loading) return;
      this.loadRecords();
      this.showAt(0);
      this.list.focus();
    }

    /*
     * Everything the page shows or holds of the vault goes: the list, the detail pane, the
     * editor, values shown in clear, the page's copy of the records, and the clipboard when it
     * still holds what the page copied. byPage: the page's own "Lock".
     */
    drop(byPage) {
      this.reading++;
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

    /*
     * A row chosen in the list; the editor is left first (asking when it holds changes).
     * mods.ctrl adds the record to the selection or takes it out; mods.shift selects the range
     * from the anchor to the record.
     */
    listSelected(rec, how, mods) {
      mods = mods || {};
      if (this.store.editing) {
        if (!this.leaveEditor()) {
          this.store.setCurrent(this.store.currentId);   /* the row of the edited record again */
          return;
        }
      }
      if (mods.shift) return this.selectRange(rec);
      if (mods.ctrl) return this.toggleSelected(rec);
      if (this.store.currentId !== rec.id || how === 'mouse' || !this.detail.showsRecord() || this.store.multi) this.show(rec);
    }

    /* Ctrl+click: rec joins the selection, or leaves it (the last selected record stays). */
    toggleSelected(rec) {
      const store = this.store;
      const ids = store.selection.map((r) => r.id);
      const i = ids.indexOf(rec.id);
      if (i < 0) {
        ids.push(rec.id);
        store.setSelection(ids, rec.id, rec.id);
      } else if (ids.length > 1) {
        ids.splice(i, 1);
        store.setSelection(ids, rec.id === store.currentId ? ids[ids.length - 1] : store.currentId, rec.id);
      }
    }

    /* Shift+click, Shift+arrows: every listed record from the anchor to rec. */
    selectRange(rec) {
      const store = this.store;
      const anchor = store.anchorId !== null ? store.anchorId : (store.currentId !== null ? store.currentId : rec.id);
      let a = store.shownIndex(anchor);
      const b = store.shownIndex(rec.id);
      if (b < 0) return;
      if (a < 0) a = b;
      const ids = [];
      for (let i = Math.min(a, b); i <= Math.max(a, b); i++) ids.push(store.shown[i].id);
      store.setSelection(ids, rec.id, store.shown[a].id);
    }

    /* Ctrl+A: every listed record. */
    selectAll() {
      const store = this.store;
      if (store.editing || !store.shown.length) return;
      const cur = store.currentId !== null ? store.currentId : store.shown[0].id;
      store.setSelection(store.shown.map((r) => r.id), cur, store.anchorId !== null ? store.anchorId : cur);
    }

    /* Escape on the list: back to the current record alone. */
    clearSelection() {
      if (this.store.multi) this.store.setSelection([], this.store.currentId);
    }

    /* The list's order, remembered for the next start. */
    setSort(sort) {
      if (!R.isSort(sort)) return;
      B.app('setListSortOrder', [sort], null);
      this.store.setSort(sort);
      const i = this.store.shownIndex(this.store.currentId);
      if (i >= 0) this.list.focus();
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

    /*
     * Changes every readable record of records with change(copy) and stores it; the store takes
     * the changes of those the vault stored, in one notice. Returns how many were stored, or -1
     * (and says so) when one of them could not be.
     */
    updateAll(records, change) {
      let done = 0;
      let failed = false;
      this.store.batch(() => {
        for (const rec of records) {
          if (!rec.readable) continue;
          const copy = R.clone(rec);
          if (change(copy) === false) continue;
          if (!this.save(copy)) {
            failed = true;
            continue;
          }
          this.store.patchRecord(rec, { star: copy.star, deleted: copy.deleted, labels: copy.labels, ts: copy.ts });
          done++;
        }
      });
      if (failed) {
        this.failed();
        return -1;
      }
      return done;
    }

    toggleStar(rec) {
      this.starAll([rec], !rec.star);
    }

    /* Stars (on) or unstars every record of records. */
    starAll(records, on) {
      const n = this.updateAll(records, (copy) => {
        if (copy.star === on) return false;
        copy.star = on;
      });
      if (n > 0 && records.length > 1) QV.toast(QV.tn(on ? 'bulk.starred' : 'bulk.unstarred', n));
    }

    /* To the trash or back; the record next to it in the list is shown when it leaves the list. */
    setDeleted(rec, deleted) {
      this.setDeletedAll([rec], deleted);
    }

    /*
     * Moves records to the trash (deleted) or back. When the current record leaves the list the
     * one next to where it was is shown. Moving to the trash offers Undo in its message.
     */
    setDeletedAll(records, deleted) {
      const store = this.store;
      const cur = store.current;
      const at = firstListed(store, records);
      const moved = [];
      const n = this.updateAll(records, (copy) => {
        if (copy.deleted === deleted) return false;
        copy.deleted = deleted;
        moved.push(copy.id);
      });
      if (n <= 0) return;
      if (cur && store.shown.indexOf(cur) >= 0 && records.length === 1) this.show(cur);
      else if (!cur || store.shown.indexOf(cur) < 0) this.showAt(at);
      const text = n === 1 ? t(deleted ? 'detail.movedToTrash' : 'detail.restored') : t(deleted ? 'bulk.movedToTrash' : 'bulk.restored', [n]);
      if (deleted) QV.toast(text, null, { label: t('main.undo'), run: () => this.undoTrash(moved) });
      else QV.toast(text);
    }

    /* Undo in the message after moving to the trash: those records come back where they were. */
    undoTrash(ids) {
      const records = [];
      for (const id of ids) {
        const rec = this.store.record(id);
        if (rec && rec.deleted) records.push(rec);
      }
      if (!records.length) return;
      const n = this.updateAll(records, (copy) => {
        copy.deleted = false;
      });
      if (n <= 0) return;
      const back = records.filter((r) => this.store.shownIndex(r.id) >= 0);
      if (back.length === 1) this.show(back[0]);
      else if (back.length > 1) this.store.setSelection(back.map((r) => r.id), back[0].id, back[0].id);
      QV.toast(n === 1 ? t('detail.restored') : t('bulk.restored', [n]));
    }

    deleteForever(rec) {
      this.deleteForeverAll([rec]);
    }

    /* Deletes records for good, after one question. */
    deleteForeverAll(records) {
      if (!records.length) return;
      const one = records.length === 1;
      const sure = QV.confirm({
        title: t('detail.deleteForever'),
        message: one ? t('detail.deleteForeverAsk', [records[0].title || t('main.untitled')]) : t('bulk.deleteForeverAsk', [records.length]),
        ok: t('detail.deleteForever'),
        danger: true
      });
      if (!sure) return;
      const store = this.store;
      const at = firstListed(store, records);
      let failed = false;
      store.batch(() => {
        for (const rec of records) {
          if (B.app('deletePasswordData', [rec.id], false)) store.removeRecord(rec);
          else failed = true;
        }
        store.setCurrent(null);
      });
      this.showAt(at);
      if (failed) this.failed();
    }

    /* Ctrl+D, Delete: the selected records to the trash; in the trash, deleted for good. */
    deleteSelected() {
      const records = this.store.selection;
      if (!records.length || this.store.editing) return;
      let allDeleted = true;
      for (const rec of records) allDeleted = allDeleted && rec.deleted;
      if (allDeleted) this.deleteForeverAll(records);
      else this.setDeletedAll(records, true);
    }

    /* Adds the label to every record of records (add) or takes it off. */
    labelAll(records, labelId, add) {
      const name = this.store.labelName(labelId);
      if (name === null) return;
      const n = this.updateAll(records, (copy) => {
        const i = copy.labels.indexOf(labelId);
        if (add === (i >= 0)) return false;
        if (add) copy.labels.push(labelId);
        else copy.labels.splice(i, 1);
      });
      if (n > 0) QV.toast(QV.tn(add ? 'bulk.labelAdded' : 'bulk.labelRemoved', n, [name, n]));
      else if (n === 0) QV.toast(t(add ? 'bulk.labelHadIt' : 'bulk.labelHadNot', [name]));
    }

    /* Records dragged onto a sidebar entry: a label is added, the star set, or they go to the trash. */
    dropOn(viewId, records) {
      if (!records.length || this.store.editing) return;
      if (viewId === TRASH) this.setDeletedAll(records, true);
      else if (viewId === STARRED) this.starAll(records, true);
      else if (viewId !== ALL) this.labelAll(records, viewId, true);
    }

    emptyTrash() {
      const n = this.store.records.filter((r) => r.deleted).length;
      if (!n) return;
      const sure = QV.confirm({ title: t('main.emptyTrash'), message: QV.tn('main.emptyTrashAsk', n), ok: t('main.emptyTrash'), danger: true });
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

    /* Enter on the list, Ctrl+C: the current record's first password. */
    copyPassword() {
      const rec = this.store.current;
      if (!rec) return;
      const secret = R.firstSecret(rec);
      if (secret) this.copyValue(secret.value, true);
      else QV.toast(t('detail.noPassword'), 'error');
    }

    /* Ctrl+B: the current record's user name (not a secret: it stays on the clipboard). */
    copyUserName() {
      const rec = this.store.current;
      if (!rec) return;
      const field = R.userNameField(rec);
      if (!field) {
        QV.toast(t('detail.noUserName'), 'error');
        return;
      }
      B.app('CopyTextToClipbord', [field.value], null);
      QV.toast(t('detail.copiedUserName'));
    }

    /*
     * Ctrl+T: the current one-time code, worked out and copied by the program from the record's
     * one-time code field (type "7"); the program's clipboard clear takes it off again. A record
     * without one does nothing; a secret that gives no code says why.
     */
    copyOneTimeCode() {
      const rec = this.store.current;
      const field = rec ? R.oneTimeCodeField(rec) : null;
      if (!field) return;
      this.copyCode(field.value);
    }

    /* Copies the current code of a one-time code secret, or tells why there is none. */
    copyCode(secret) {
      if (B.app('CopyOneTimeCode', [secret], false)) {
        QV.toast(t('detail.copiedCode'));
        return;
      }
      const info = QV.parse.json(String(B.app('getOneTimeCode', [secret], '') || ''));
      QV.toast(info && info.error ? QV.lt(info.error) : t('otp.unavailable'), 'error');
    }

    /* Ctrl+U: the current record's web address in the browser. */
    openCurrentUrl() {
      const rec = this.store.current;
      if (!rec) return;
      const field = R.urlField(rec);
      if (field) this.openUrl(field.value);
      else QV.toast(t('detail.noUrl'), 'error');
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

    /* Ctrl+Shift+N and the sidebar's plus button. */
    addLabel() {
      if (!this.leaveEditor()) return;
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
      /* its colour is picked now, so the icon keeps it when the vault gives the record its id */
      const color = R.PALETTE[this.store.records.length % R.PALETTE.length];
      const T = R.TYPE;
      const field = (key, type) => ({ title: t(key), type, value: '', expire: '0' });
      this.openEditor({
        id: '', title: '', deleted: false, star: view === STARRED, labels: view === ALL || view === STARRED || view === TRASH ? [] : [view],
        color, icon: '', ts: 0, ext: '',
        fields: [field('field.username', T.TEXT), field('field.password', T.PASSWORD), field('field.website', T.URL)],
        notes: [], readable: true, search: null
      }, true);
    }

    editRecord(rec) {
      if (!rec.readable) return;
      this.openEditor(R.clone(rec), false);
    }

    /* A double click on the list, Ctrl+E: the current record, unless it cannot be edited now. */
    editCurrent() {
      const rec = this.store.current;
      if (rec && !rec.deleted && rec.readable && !this.store.editing && !this.store.multi) this.editRecord(rec);
    }

    /* F2: the editor on the current record with its title chosen, ready to be typed over. */
    renameCurrent() {
      this.editCurrent();
      if (this.store.editing === 'record') QV.Editor.selectTitle();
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
      /* deleted by another program while it was being edited: what was typed comes back as a new record */
      if (!isNew && !this.store.record(rec.id)) {
        rec.id = '';
        rec.deleted = false;
        isNew = true;
      }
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
      this.readHistory(rec);
      this.store.recordSaved(rec);
      QV.toast(t('editor.saved'));
      return true;
    }

    /* The vault's history of rec after a change (the vault writes it, the page only reads it). */
    readHistory(rec) {
      const text = String(B.app('getPasswordData', [rec.id], '') || '');
      const raw = text ? QV.parse.json(text) : null;
      if (raw && typeof raw === 'object') rec.history = R.fromVault(raw).history;
    }

    /* Makes an earlier version of rec its current fields and notes; the current ones join the history. */
    restoreVersion(rec, index) {
      const version = rec.history[index];
      if (!version || !rec.readable || rec.deleted) return;
      const copy = R.clone(rec);
      copy.fields = version.fields.map((f) => ({ title: f.title, type: f.type, value: f.value, expire: f.expire }));
      copy.notes = version.notes.slice();
      if (!this.save(copy)) {
        this.failed();
        return;
      }
      this.readHistory(copy);
      this.store.recordSaved(copy);
      QV.toast(t('history.restored'));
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
