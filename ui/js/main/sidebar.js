/*
 * The sidebar: all records, starred, trash and the user's labels, each label with its own colour
 * and each entry with its count. It shows the store and hands what the user picks to its
 * handlers:
 *   onChoose(viewId), onAddLabel(), onRenameLabel(id), onDeleteLabel(id)
 * Starred, the trash and the labels take records dragged from the list (data-drop; list.js).
 */
(function () {
  'use strict';
  const QV = window.QV;
  const { $, el, t } = QV;
  const { ALL, STARRED, TRASH } = QV.MainStore;

  class Sidebar {
    constructor(store, handlers) {
      this.store = store;
      this.on = handlers;
      this.fixed = $('#navFixed');
      this.labels = $('#navLabels');
      $('#btnAddLabel').addEventListener('click', () => this.on.onAddLabel());
      store.subscribe((notice) => {
        if (notice.labels || notice.records || notice.view || notice.locked) this.render();
      });
    }

    render() {
      const counts = this.store.counts();
      QV.clear(this.fixed);
      this.fixed.appendChild(this.item(ALL, 'all', t('main.all'), counts.get(ALL)));
      this.fixed.appendChild(this.item(STARRED, 'star', t('main.starred'), counts.get(STARRED)));
      this.fixed.appendChild(this.item(TRASH, 'trash', t('main.trash'), counts.get(TRASH)));
      this.fixed.lastChild.setAttribute('data-drop', 'trash');
      this.fixed.childNodes[1].setAttribute('data-drop', 'star');
      QV.clear(this.labels);
      for (const label of this.store.labels) this.labels.appendChild(this.labelItem(label, counts.get(label.id)));
      if (!this.store.labels.length) this.labels.appendChild(el('div', { className: 'muted nav-none' }, t('main.noLabels')));
    }

    item(id, icon, name, count, extra) {
      const active = this.store.view === id;
      const b = el('button', { className: 'nav-item' + (active ? ' active' : ''), 'data-id': id, role: 'option' });
      /* the engine does not lay out a button itself as a flex box: an inner box does it */
      const inner = el('span', { className: 'nav-in' });
      if (icon) {
        inner.appendChild(QV.icon(icon));
      } else {
        const dot = el('span', { className: 'dot' });
        dot.style.backgroundColor = QV.records.labelColor(id);
        inner.appendChild(dot);
      }
      inner.appendChild(el('span', { className: 'name' }, name));
      inner.appendChild(el('span', { className: 'count' }, count ? String(count) : ''));
      if (extra) inner.appendChild(extra);
      b.appendChild(inner);
      b.setAttribute('aria-selected', active ? 'true' : 'false');
      b.addEventListener('click', (ev) => {
        if (ev.target.closest && ev.target.closest('.acts')) return;
        this.on.onChoose(id);
      });
      return b;
    }

    labelItem(label, count) {
      const acts = el('span', { className: 'acts' });
      acts.appendChild(QV.iconButton('edit', 'main.renameLabel', () => this.on.onRenameLabel(label.id), { tabindex: -1 }));
      acts.appendChild(QV.iconButton('trash', 'main.deleteLabel', () => this.on.onDeleteLabel(label.id), { tabindex: -1 }));
      const item = this.item(label.id, null, label.name, count, acts);
      item.setAttribute('data-drop', 'label');
      item.addEventListener('keydown', (ev) => {
        if (ev.keyCode !== 113 && ev.keyCode !== 46) return;
        ev.preventDefault();                                            /* not the record's F2 */
        if (ev.keyCode === 113) this.on.onRenameLabel(label.id);        /* F2 */
        else this.on.onDeleteLabel(label.id);                           /* Delete */
      });
      return item;
    }
  }

  QV.Sidebar = Sidebar;
})();
