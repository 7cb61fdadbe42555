/*
 * The record list with its heading, and the search box that filters it. It shows the store's
 * listed records (a virtual list: only the rows in view exist), marks the current record, and
 * hands what the user does to its handlers:
 *   onSelect(rec, how)   a row was chosen with the mouse ('mouse') or the keys ('key')
 *   onOpen()             a double click on the list (edit the current record)
 *   onSearch(text)       the search text, trimmed, once typing pauses (at once when cleared)
 *   onEmptyTrash()
 */
(function () {
  'use strict';
  const QV = window.QV;
  const R = QV.records;
  const { $, el, t } = QV;
  const { ALL, STARRED, TRASH } = QV.MainStore;

  const ROW_HEIGHT = 56;
  const TYPING_PAUSE_MS = 60;

  function fillRow(node, rec) {
    if (node._rec === rec && node._ver === rec._ver) return;
    node._rec = rec;
    node._ver = rec._ver;
    QV.clear(node);
    node.appendChild(R.iconNode(rec));
    const texts = el('div', { className: 'texts' });
    texts.appendChild(el('div', { className: 't1' }, rec.title || t('main.untitled')));
    texts.appendChild(el('div', { className: 't2' }, R.subtitle(rec)));
    node.appendChild(texts);
    if (rec.star) {
      const s = el('span', { className: 'starmark' });
      s.appendChild(QV.icon('star', true));
      node.appendChild(s);
    }
  }

  class RecordList {
    constructor(store, handlers) {
      this.store = store;
      this.on = handlers;
      this.scroller = $('#list');
      this.search = $('#search');
      this.searchClear = $('#searchClear');
      this.rows = new QV.VList(this.scroller, $('#listInner'), ROW_HEIGHT, fillRow);
      this.rows.onSelect = (i, rec, how) => this.on.onSelect(rec, how);
      $('#listInner').addEventListener('dblclick', () => this.on.onOpen());
      $('#btnEmptyTrash').addEventListener('click', () => this.on.onEmptyTrash());
      this.bindSearch();
      store.subscribe((notice) => this.update(notice));
    }

    bindSearch() {
      const search = this.search;
      let timer = 0;
      search.addEventListener('input', () => {
        clearTimeout(timer);
        timer = setTimeout(() => this.on.onSearch(search.value.trim()), TYPING_PAUSE_MS);
      });
      search.addEventListener('keydown', (ev) => {
        if (ev.keyCode === 27) {                            /* Escape clears */
          ev.preventDefault();
          search.value = '';
          this.on.onSearch('');
        } else if (ev.keyCode === 40 || ev.keyCode === 13) { /* Down, Enter: into the list */
          ev.preventDefault();
          this.focus();
          if (this.store.shown.length) this.rows.select(this.rows.selected < 0 ? 0 : this.rows.selected, 'key');
        }
      });
      this.searchClear.addEventListener('click', () => {
        search.value = '';
        this.on.onSearch('');
        search.focus();
      });
    }

    focus() {
      this.scroller.focus();
    }

    focusSearch() {
      this.search.focus();
      this.search.select();
    }

    update(notice) {
      const store = this.store;
      if (notice.problem) this.showProblem();
      if (notice.query) this.showQuery();
      if (store.locked) {
        if (notice.locked) this.clear();
      } else if (notice.shown) {
        this.refresh();
      } else if (notice.current || notice.editing) {
        this.mark();
      }
    }

    showProblem() {
      const problem = this.store.problem;
      const msg = $('#loadMsg');
      if (problem && problem.unreadable) {
        msg.textContent = t('main.unreadable');
        msg.className = 'msg error';
      } else if (problem && problem.broken) {
        msg.textContent = t('main.broken', [problem.broken]);
        msg.className = 'msg error';
      } else {
        msg.className = 'msg error hidden';
      }
    }

    /* The box shows the store's search text (it is left alone while the user types it). */
    showQuery() {
      const query = this.store.query;
      if (this.search.value.trim() !== query) this.search.value = query;
      this.searchClear.className = 'iconbtn' + (query ? '' : ' hidden');
    }

    viewTitle() {
      const view = this.store.view;
      if (view === ALL) return t('main.all');
      if (view === STARRED) return t('main.starred');
      if (view === TRASH) return t('main.trash');
      return this.store.labelName(view) || '';
    }

    refresh() {
      const { shown, query, view } = this.store;
      $('#listTitle').textContent = query ? t('main.searchIn', [this.viewTitle()]) : this.viewTitle();
      $('#listCount').textContent = t(shown.length === 1 ? 'main.countOne' : 'main.count', [shown.length]);
      const trashFull = view === TRASH && this.store.records.some((r) => r.deleted);
      $('#btnEmptyTrash').className = 'btn danger small' + (trashFull ? '' : ' hidden');
      if (shown.length) {
        $('#listEmpty').className = 'list-empty hidden';
      } else {
        $('#listEmpty').className = 'list-empty';
        $('#listEmptyText').textContent = query ? t('main.noMatch') : (view === TRASH ? t('main.trashEmpty') : t('main.listEmpty'));
      }
      this.rows.setItems(shown, false);
      this.mark();
    }

    /* Marks the current record's row (none while a new record is edited) and scrolls to it. */
    mark() {
      const i = this.store.editing === 'new' ? -1 : this.store.shownIndex(this.store.currentId);
      if (i < 0 && this.rows.selected < 0) return;
      this.rows.selected = i;
      if (i >= 0) this.rows.ensureVisible(i);
      this.rows.render();
    }

    /* The page holds no vault data: no rows, no heading. */
    clear() {
      this.rows.setItems([], false);
      this.rows.clearRows();
      $('#listTitle').textContent = '';
      $('#listCount').textContent = '';
    }
  }

  QV.RecordList = RecordList;
})();
