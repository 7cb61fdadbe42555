/*
 * The record list with its heading, and the search box that filters it. It shows the store's
 * listed records (a virtual list: only the rows in view exist) in the store's order, marks the
 * current record and the selected ones, shows placeholder rows while the records are being read,
 * and hands what the user does to its handlers:
 *   onSelect(rec, how, mods)  a row was chosen with the mouse ('mouse') or the keys ('key');
 *                             mods {shift, ctrl}: Shift extends the selection to rec, Ctrl adds
 *                             or removes rec
 *   onOpen()                  a double click on the list (edit the current record)
 *   onSearch(text)            the search text, trimmed, once typing pauses (at once when cleared)
 *   onEmptyTrash()
 *   onSort(sort)              an order picked in the heading's menu ('title', 'changed', 'created')
 *   onContextMenu(x, y)       a right click on a row (it is selected first, unless it already is)
 *   onDrop(viewId, records)   records dragged from the list were dropped on a sidebar entry
 *                             (an element with data-drop, whose data-id names the view)
 */
(function () {
  'use strict';
  const QV = window.QV;
  const R = QV.records;
  const { $, el, t } = QV;
  const { ALL, STARRED, TRASH } = QV.MainStore;

  const ROW_HEIGHT = 56;
  const TYPING_PAUSE_MS = 60;
  const LOADING_ROWS = 12;
  const DRAG_START_PX = 5;
  const SORT_KEYS = { title: 'main.sortTitle', changed: 'main.sortChanged', created: 'main.sortCreated' };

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

  function mods(ev) {
    return { shift: !!(ev && ev.shiftKey), ctrl: !!(ev && (ev.ctrlKey || ev.metaKey)) };
  }

  /* What an empty view says: the starred view and the trash have their own words. */
  function emptyText(view) {
    if (view === TRASH) return t('main.trashEmpty');
    if (view === STARRED) return t('main.starredEmpty');
    if (view === ALL) return t('main.listEmpty');
    return t('main.labelEmpty');
  }

  class RecordList {
    constructor(store, handlers) {
      this.store = store;
      this.on = handlers;
      this.scroller = $('#list');
      this.search = $('#search');
      this.searchClear = $('#searchClear');
      this.rows = new QV.VList(this.scroller, $('#listInner'), ROW_HEIGHT, fillRow);
      this.loadingRows = $('#listLoading');
      for (let i = 0; i < LOADING_ROWS; i++) {
        const row = el('div', { className: 'sk-row' });
        row.appendChild(el('span', { className: 'sk-icon' }));
        const lines = el('span', { className: 'sk-lines' });
        lines.appendChild(el('span', { className: 'sk-line' }));
        lines.appendChild(el('span', { className: 'sk-line short' }));
        row.appendChild(lines);
        this.loadingRows.appendChild(row);
      }
      this.rows.isPicked = (rec) => store.multi && store.isSelected(rec.id);
      this.rows.onSelect = (i, rec, how, ev) => this.on.onSelect(rec, how, mods(ev));
      this.rows.onPress = (i, rec, ev) => this.press(rec, ev);
      $('#listInner').addEventListener('dblclick', (ev) => {
        if (!ev.shiftKey && !ev.ctrlKey && !ev.metaKey) this.on.onOpen();
      });
      $('#listInner').addEventListener('contextmenu', (ev) => {
        ev.preventDefault();
        if (ev.target.closest && ev.target.closest('.row-item')) this.on.onContextMenu(ev.clientX, ev.clientY);
      });
      $('#btnEmptyTrash').addEventListener('click', () => this.on.onEmptyTrash());
      this.bindSearch();
      this.bindSort();
      this.bindDrag();
      store.subscribe((notice) => this.update(notice));
    }

    /*
     * A mouse button went down on a row. Left: the row is chosen (with Shift or Ctrl: the
     * selection grows or shrinks); a press on one of several selected rows waits for the release,
     * so that the selection can be dragged. Right: the row is chosen unless it is selected.
     */
    press(rec, ev) {
      const store = this.store;
      this.drag = null;
      if (ev.button === 2) {
        if (!store.isSelected(rec.id)) this.on.onSelect(rec, 'mouse', {});
        return;
      }
      if (ev.button !== 0) return;
      const m = mods(ev);
      const keep = !m.shift && !m.ctrl && store.multi && store.isSelected(rec.id);
      /* leaving the editor may ask first: the button is up again by then, nothing to drag */
      const wasEditing = !!store.editing;
      if (!keep) this.on.onSelect(rec, 'mouse', m);
      if (wasEditing || store.editing || store.currentId === null) return;
      this.drag = { x: ev.clientX, y: ev.clientY, rec, keep, moving: false, target: null };
    }

    /* ---- dragging records onto the sidebar ---- */

    bindDrag() {
      document.addEventListener('mousemove', (ev) => {
        const d = this.drag;
        if (!d) return;
        if (!d.moving) {
          if (Math.abs(ev.clientX - d.x) + Math.abs(ev.clientY - d.y) < DRAG_START_PX) return;
          d.moving = true;
          d.records = this.store.selection;
          this.ghost(d.records);
        }
        ev.preventDefault();
        const g = $('#dragGhost');
        g.style.left = (ev.clientX + 12) + 'px';
        g.style.top = (ev.clientY + 10) + 'px';
        const hit = ev.target && ev.target.closest ? ev.target.closest('[data-drop]') : null;
        if (hit !== d.target) {
          if (d.target) d.target.className = d.target.className.replace(/\s*droptarget\b/, '');
          d.target = hit;
          if (hit) hit.className += ' droptarget';
        }
      });
      /* a release the page never sees (outside the window) ends the drag where it is */
      window.addEventListener('blur', () => {
        const d = this.drag;
        this.drag = null;
        if (d && d.moving) {
          $('#dragGhost').className = 'dragghost hidden';
          if (d.target) d.target.className = d.target.className.replace(/\s*droptarget\b/, '');
        }
      });
      document.addEventListener('mouseup', (ev) => {
        const d = this.drag;
        this.drag = null;
        if (!d) return;
        if (!d.moving) {
          if (d.keep && ev.button === 0) this.on.onSelect(d.rec, 'mouse', {});
          return;
        }
        $('#dragGhost').className = 'dragghost hidden';
        if (d.target) {
          d.target.className = d.target.className.replace(/\s*droptarget\b/, '');
          this.on.onDrop(d.target.getAttribute('data-id'), d.records);
        }
      });
    }

    ghost(records) {
      let g = $('#dragGhost');
      if (!g) {
        g = el('div', { id: 'dragGhost', className: 'dragghost hidden' });
        document.body.appendChild(g);
      }
      g.textContent = records.length === 1 ? (records[0].title || t('main.untitled')) : t('main.dragCount', [records.length]);
      g.className = 'dragghost';
    }

    /* ---- the list's order ---- */

    bindSort() {
      const button = $('#btnSort');
      button.addEventListener('click', () => {
        const r = button.getBoundingClientRect();
        const items = R.SORTS.map((sort) => ({
          text: t(SORT_KEYS[sort]),
          checked: sort === this.store.sort,
          dot: null,
          icon: sort === this.store.sort ? 'check' : 'blank',
          cmd: 'sort-' + sort,
          run: () => this.on.onSort(sort)
        }));
        QV.openMenu($('#sortMenu'), items, r.right - 200, r.bottom + 4, () => button.focus());
      });
    }

    showSort() {
      const tip = t('main.sortBy', [t(SORT_KEYS[this.store.sort] || SORT_KEYS.title)]);
      const b = $('#btnSort');
      b.setAttribute('title', tip);
      b.setAttribute('aria-label', tip);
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
      if (notice.loading || notice.locked) this.loadingRows.className = 'list-loading' + (store.loading ? '' : ' hidden');
      if (notice.sort) this.showSort();
      if (store.locked) {
        if (notice.locked) this.clear();
      } else if (notice.shown) {
        this.refresh();
      } else if (notice.current || notice.editing || notice.selection) {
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
        msg.textContent = QV.tn('main.broken', problem.broken);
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
      const { shown, query, view, loading } = this.store;
      $('#listTitle').textContent = query ? t('main.searchIn', [this.viewTitle()]) : this.viewTitle();
      $('#listCount').textContent = loading ? t('main.loading') : t(shown.length === 1 ? 'main.countOne' : 'main.count', [shown.length]);
      const trashFull = view === TRASH && this.store.records.some((r) => r.deleted);
      $('#btnEmptyTrash').className = 'btn danger small' + (trashFull ? '' : ' hidden');
      if (shown.length || loading) {
        $('#listEmpty').className = 'list-empty hidden';
      } else {
        $('#listEmpty').className = 'list-empty';
        $('#listEmptyText').textContent = query ? t('main.noMatch') : emptyText(view);
      }
      this.rows.setItems(shown, false);
      this.mark();
    }

    /* Marks the current record's row (none while a new record is edited) and the selected rows, and scrolls to the current one. */
    mark() {
      const i = this.store.editing === 'new' ? -1 : this.store.shownIndex(this.store.currentId);
      this.rows.selected = i;
      if (i >= 0) this.rows.ensureVisible(i);
      this.rows.render();
      const cls = 'list-scroll' + (this.store.multi ? ' multi' : '');
      if (this.scroller.className !== cls) this.scroller.className = cls;
    }

    /* Where the current record's row is on the page (for a menu opened from the keyboard). */
    currentRowRect() {
      const i = this.store.shownIndex(this.store.currentId);
      if (i < 0) return null;
      this.rows.ensureVisible(i);
      return this.rows.rowRect(i);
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
