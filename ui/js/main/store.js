/*
 * The main page's state, and the only code that changes it.
 *
 * Views read the store and subscribe to it; the commands change it through the methods below.
 * Every change ends in one notice to the subscribers, in the order they subscribed, saying what
 * changed (batch() folds several changes into one notice). A notice is an object whose flags
 * name what changed:
 *   labels, fieldNames, records, view, query, sort, current, editing, locked, loading, problem,
 *   selection
 *   shown: the list's records were worked out again (records, labels, view, query, sort or the
 *          lock changed); the current record is then one of them, or none, unless it is being
 *          edited, and the selection holds only listed records.
 *
 * Views: ALL, STARRED, TRASH or a label id. Records are the page's records (records.js); the
 * store keeps each record's version (_ver, for the list's row cache) and search text up to date.
 *
 * Selection: the current record is the one in the detail pane. Several records are selected
 * (Ctrl+click, Shift+click, Ctrl+A) when the selection holds two or more ids; an empty selection
 * means "the current record alone". The anchor is where a Shift range starts.
 *
 * Order: the store keeps every order it has shown as a sorted array of all records (records
 * carry their sort keys, see records.js), sorted once and then kept in order as records change
 * (a changed record is moved to its place), so working out the list is one pass with no sort.
 * The vault sends its records in title order: that one is taken as it comes.
 *
 * Loading: between unlocking and the records' arrival the page shows its frame, the sidebar and
 * a loading list (loading is true); the records come in one load().
 */
(function () {
  'use strict';
  const QV = window.QV;
  const R = QV.records;

  const ALL = '-1';
  const STARRED = '-2';
  const TRASH = '-3';

  /* Whether a view lists a record: the trash its deleted records, the others none of those. */
  function inView(rec, view) {
    if (view === TRASH) return rec.deleted;
    if (rec.deleted) return false;
    if (view === ALL) return true;
    if (view === STARRED) return rec.star;
    return rec.labels.indexOf(view) >= 0;
  }

  /* The words of a search text, lower case. */
  function searchWords(query) {
    return String(query || '').toLowerCase().split(/\s+/).filter((w) => w);
  }

  /*
   * All words are found in the record's title or in one of its values that are not secret.
   * The loops over every record are plain loops: in this engine the array methods that take a
   * function (filter, every, some) are several times slower over 10,000 records.
   */
  function matches(rec, words) {
    if (!words.length) return true;
    const text = R.searchText(rec);
    for (let i = 0; i < words.length; i++) if (text.indexOf(words[i]) < 0) return false;
    return true;
  }

  /* The records of a view that match the search words, in the order of sorted. */
  function select(sorted, view, words) {
    const out = [];
    for (let i = 0; i < sorted.length; i++) {
      const r = sorted[i];
      if (inView(r, view) && matches(r, words)) out.push(r);
    }
    return out;
  }

  function indexOfId(records, id) {
    for (let i = 0; i < records.length; i++) if (records[i].id === id) return i;
    return -1;
  }

  /* A record's content changed: rows and the search text are made anew. */
  function touch(rec) {
    rec._ver = (rec._ver || 0) + 1;
    rec.search = null;
  }

  class MainStore {
    constructor() {
      this._records = [];           /* every record, trash included */
      this._orders = {};            /* sort -> every record in that order, for the orders used */
      this._byId = new Map();
      this._labels = [];            /* [{id, name}] */
      this._fieldNames = [];        /* the vault's own field names, no duplicates */
      this._view = ALL;
      this._query = '';
      this._sort = 'title';         /* the list's order: a key of R.SORTS */
      this._shown = [];             /* the list's records, in order */
      this._currentId = null;       /* the record in the detail pane (or in the editor) */
      this._selected = new Set();   /* ids of the selected records when several are; else empty */
      this._anchorId = null;        /* where a Shift range starts */
      this._editing = false;        /* false, 'record' or 'new' */
      this._locked = false;         /* the page holds no vault data */
      this._loading = false;        /* unlocked, the records not read yet */
      this._lockedByPage = false;   /* ... because of the page's own "Lock" */
      this._problem = null;         /* {unreadable, broken} of the last reading */
      this._subscribers = [];
      this._pending = null;
      this._depth = 0;
    }

    /* ---- reading ---- */

    get records() { return this._records; }
    get labels() { return this._labels; }
    get fieldNames() { return this._fieldNames; }
    get view() { return this._view; }
    get query() { return this._query; }
    get sort() { return this._sort; }
    get shown() { return this._shown; }
    get currentId() { return this._currentId; }
    get current() { return this._currentId === null ? null : this._byId.get(this._currentId) || null; }
    get editing() { return this._editing; }
    get locked() { return this._locked; }
    get loading() { return this._loading; }
    get lockedByPage() { return this._lockedByPage; }
    get problem() { return this._problem; }
    get anchorId() { return this._anchorId; }

    /* Whether two or more records are selected. */
    get multi() { return this._selected.size > 1; }

    isSelected(id) {
      return this._selected.size ? this._selected.has(id) : id !== null && id === this._currentId;
    }

    /* The records the bulk commands act on, in list order: the selected ones, else the current one. */
    get selection() {
      if (!this._selected.size) {
        const cur = this.current;
        return cur ? [cur] : [];
      }
      const out = [];
      for (let i = 0; i < this._shown.length; i++) if (this._selected.has(this._shown[i].id)) out.push(this._shown[i]);
      return out;
    }

    record(id) { return this._byId.get(String(id)) || null; }

    labelName(id) {
      const label = this._labels.find((l) => l.id === id);
      return label ? label.name : null;
    }

    labelExists(id) {
      return id === ALL || id === STARRED || id === TRASH || this.labelName(id) !== null;
    }

    /* How many records each view lists: a Map from view id to count. */
    counts() {
      const counts = new Map([[ALL, 0], [STARRED, 0], [TRASH, 0]]);
      this._labels.forEach((l) => counts.set(l.id, 0));
      for (let i = 0; i < this._records.length; i++) {
        const rec = this._records[i];
        if (rec.deleted) {
          counts.set(TRASH, counts.get(TRASH) + 1);
          continue;
        }
        counts.set(ALL, counts.get(ALL) + 1);
        if (rec.star) counts.set(STARRED, counts.get(STARRED) + 1);
        for (let j = 0; j < rec.labels.length; j++) {
          const id = rec.labels[j];
          if (id !== ALL && id !== STARRED && id !== TRASH && counts.has(id)) counts.set(id, counts.get(id) + 1);
        }
      }
      return counts;
    }

    /* Readable records outside the trash that match a search text, in list order. */
    find(query) {
      const words = searchWords(query);
      if (!words.length) return [];
      return select(this._records, ALL, words, 'title').filter((r) => r.readable);
    }

    /* Where the record with this id is in the list; -1 when it is not listed. */
    shownIndex(id) {
      return id === null ? -1 : indexOfId(this._shown, id);
    }

    /* ---- notices ---- */

    subscribe(fn) {
      this._subscribers.push(fn);
    }

    /* Runs fn; the changes it makes end in one notice. */
    batch(fn) {
      this._depth++;
      try {
        fn();
      } finally {
        this._depth--;
      }
      if (!this._depth) this._flush();
    }

    _changed(flags) {
      this._pending = Object.assign(this._pending || {}, flags);
      if (!this._depth) this._flush();
    }

    _flush() {
      const notice = this._pending;
      if (!notice) return;
      this._pending = null;
      if (notice.records || notice.labels || notice.view || notice.query || notice.sort || notice.locked) {
        if (this._refilter()) notice.selection = true;
        notice.shown = true;
      }
      for (const fn of this._subscribers) fn(notice, this);
    }

    /* Works out the listed records again; true when the selection lost records. */
    _refilter() {
      this._shown = select(this._sorted(), this._view, searchWords(this._query));
      /* the detail pane shows a record of the list, or none; the editor keeps its record */
      if (!this._editing && this.shownIndex(this._currentId) < 0) this._currentId = null;
      if (!this._selected.size) return false;
      const before = this._selected.size;
      const kept = new Set();
      for (let i = 0; i < this._shown.length; i++) if (this._selected.has(this._shown[i].id)) kept.add(this._shown[i].id);
      this._selected = kept.size > 1 ? kept : new Set();
      if (this._anchorId !== null && this.shownIndex(this._anchorId) < 0) this._anchorId = null;
      return this._selected.size !== before;
    }

    /* Every record in the list's order, sorted once per order and kept. */
    _sorted() {
      let sorted = this._orders[this._sort];
      if (!sorted) {
        sorted = this._records.slice().sort(R.comparator(this._sort));
        this._orders[this._sort] = sorted;
      }
      return sorted;
    }

    /* oldRec (if any) leaves every kept order, newRec (if any) goes to its place in each. */
    _reorder(oldRec, newRec) {
      /* many changes in one batch: sorted again once, when the list is worked out */
      if (this._depth) {
        this._orders = {};
        return;
      }
      for (const sort of Object.keys(this._orders)) {
        const sorted = this._orders[sort];
        if (oldRec) {
          const i = sorted.indexOf(oldRec);
          if (i >= 0) sorted.splice(i, 1);
        }
        if (newRec) {
          const cmp = R.comparator(sort);
          sorted.splice(R.insertionPlace(sorted, newRec, cmp), 0, newRec);
        }
      }
    }

    /* ---- changing ---- */

    /* The labels and field names the vault holds; a view of a label that is gone is left. */
    loadNames({ labels, fieldNames }) {
      this._labels = labels;
      this._fieldNames = fieldNames.filter((n, i) => n && fieldNames.indexOf(n) === i);
      if (!this.labelExists(this._view)) this._view = ALL;
      this._changed({ labels: true, fieldNames: true, view: true });
    }

    /* The records are being read: the list shows that it is loading, with no records yet. */
    startLoading() {
      this._records = [];
      this._orders = {};
      this._byId = new Map();
      this._loading = true;
      this._changed({ records: true, loading: true, current: true });
    }

    /*
     * What the vault holds: records as read and what went wrong reading them; labels and field
     * names too when given. byTitle: the records come in title order (checked in one pass, and
     * sorted when they are not). A current record that is gone is left.
     */
    load({ labels, fieldNames, records, byTitle, problem }) {
      if (labels) this.loadNames({ labels, fieldNames });
      this._records = records;
      this._orders = {};
      if (byTitle && R.isSorted(records, R.compare)) this._orders.title = records.slice();
      const byId = new Map();
      for (let i = 0; i < records.length; i++) byId.set(records[i].id, records[i]);
      this._byId = byId;
      this._problem = problem;
      this._loading = false;
      if (this._currentId !== null && !this._byId.has(this._currentId)) this._currentId = null;
      this._changed({ records: true, view: true, current: true, loading: true, problem: true });
    }

    /* The vault is open again: the page may read it, starting in view. */
    unlock(view) {
      this._locked = false;
      this._loading = false;
      this._lockedByPage = false;
      this._view = view;
      this._changed({ locked: true, view: true });
    }

    /* Everything the page holds of the vault goes; byPage: the page's own "Lock" (kept until unlock). */
    drop(byPage) {
      this._records = [];
      this._orders = {};
      this._byId = new Map();
      this._labels = [];
      this._fieldNames = [];
      this._currentId = null;
      this._selected = new Set();
      this._anchorId = null;
      this._editing = false;
      this._query = '';
      this._problem = null;
      this._locked = true;
      this._loading = false;
      this._lockedByPage = this._lockedByPage || !!byPage;
      this._changed({ labels: true, fieldNames: true, records: true, query: true, current: true, editing: true, locked: true, loading: true, problem: true, selection: true });
    }

    setView(view) {
      this._view = view;
      this._changed({ view: true });
    }

    setQuery(query) {
      this._query = query;
      this._changed({ query: true });
    }

    /* The list's order: 'title', 'changed' or 'created' (anything else: 'title'). */
    setSort(sort) {
      this._sort = R.isSort(sort) ? sort : 'title';
      this._changed({ sort: true });
    }

    /*
     * The record shown in the detail pane (id or null); shown anew even when it is the same. It
     * becomes the anchor of Shift ranges, and a selection of several records is given up.
     */
    setCurrent(id) {
      this._currentId = id === null || id === undefined ? null : String(id);
      this._anchorId = this._currentId;
      const flags = { current: true };
      if (this._selected.size) {
        this._selected = new Set();
        flags.selection = true;
      }
      this._changed(flags);
    }

    /*
     * Selects the listed records with these ids (fewer than two: the current record alone);
     * current becomes the current record, anchor (when given) the start of Shift ranges.
     */
    setSelection(ids, current, anchor) {
      const kept = new Set();
      for (let i = 0; i < ids.length; i++) if (this.shownIndex(String(ids[i])) >= 0) kept.add(String(ids[i]));
      this._selected = kept.size > 1 ? kept : new Set();
      if (current !== undefined) this._currentId = current === null ? null : String(current);
      if (anchor !== undefined) this._anchorId = anchor === null ? null : String(anchor);
      this._changed({ selection: true, current: true });
    }

    /* false, or what the editor works on: 'record' (a copy of the current one) or 'new'. */
    setEditing(editing) {
      this._editing = editing || false;
      this._changed({ editing: true });
    }

    /* Applies changes ({star}, {deleted, ts}, ...) to a record of the store. */
    patchRecord(rec, changes) {
      const title = rec.title;
      const ts = rec.ts;
      Object.assign(rec, changes);
      touch(rec);
      const moved = { title: rec.title !== title, changed: rec.title !== title || rec.ts !== ts, created: false };
      /* one record moves to its place; many changed in one batch are sorted again once */
      for (const sort of Object.keys(this._orders)) {
        if (!moved[sort]) continue;
        if (this._depth) {
          delete this._orders[sort];
        } else {
          const sorted = this._orders[sort];
          const i = sorted.indexOf(rec);
          if (i >= 0) sorted.splice(i, 1);
          sorted.splice(R.insertionPlace(sorted, rec, R.comparator(sort)), 0, rec);
        }
      }
      this._changed({ records: true });
    }

    /*
     * The editor's record was stored: it takes the place of the record with its id (or is
     * added), the editor is done and it becomes the current record, listed even when the view
     * or the search would have hidden it.
     */
    recordSaved(rec) {
      touch(rec);
      const old = this._byId.get(rec.id);
      const i = old ? this._records.indexOf(old) : -1;
      if (i >= 0) this._records[i] = rec;
      else this._records.push(rec);
      this._reorder(old, rec);
      this._byId.set(rec.id, rec);
      this._editing = false;
      this._currentId = rec.id;
      const flags = { records: true, editing: true, current: true };
      if (!inView(rec, this._view)) {
        this._view = ALL;
        flags.view = true;
      }
      if (this._query && !matches(rec, searchWords(this._query))) {
        this._query = '';
        flags.query = true;
      }
      this._changed(flags);
    }

    removeRecord(rec) {
      const i = this._records.indexOf(rec);
      if (i >= 0) this._records.splice(i, 1);
      this._reorder(rec, null);
      this._byId.delete(rec.id);
      this._selected.delete(rec.id);
      if (this._currentId === rec.id) this._currentId = null;
      this._changed({ records: true, current: true });
    }

    /* The trash was emptied. */
    removeDeleted() {
      this._records = this._records.filter((r) => {
        if (r.deleted) this._byId.delete(r.id);
        return !r.deleted;
      });
      for (const sort of Object.keys(this._orders)) this._orders[sort] = this._orders[sort].filter((r) => !r.deleted);
      this._changed({ records: true });
    }

    addLabel(id, name) {
      this._labels.push({ id: String(id), name });
      this._changed({ labels: true });
    }

    renameLabel(id, name) {
      this._labels.forEach((l) => { if (l.id === id) l.name = name; });
      this._changed({ labels: true });
    }

    /* A deleted label's records keep its id; a view of it goes back to ALL. */
    removeLabel(id) {
      this._labels = this._labels.filter((l) => l.id !== id);
      const flags = { labels: true };
      if (this._view === id) {
        this._view = ALL;
        flags.view = true;
      }
      this._changed(flags);
    }

    addFieldName(name) {
      this._fieldNames.push(name);
      this._changed({ fieldNames: true });
    }
  }

  MainStore.ALL = ALL;
  MainStore.STARRED = STARRED;
  MainStore.TRASH = TRASH;

  QV.MainStore = MainStore;
})();
