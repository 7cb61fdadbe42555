/*
 * The detail pane: the current record (title, labels, fields, notes), or a hint when there is
 * none, or how many records are selected when there are several, or the editor (editor.js)
 * while the store says a record is being edited. Passwords are
 * masked until shown; what is shown in clear is forgotten whenever the pane is drawn again.
 * What the user does goes to the handlers:
 *   onStar(rec), onEdit(rec), onTrash(rec), onRestore(rec), onDeleteForever(rec),
 *   onCopy(value, secret), onOpenUrl(value), onOpenMail(value)
 */
(function () {
  'use strict';
  const QV = window.QV;
  const R = QV.records;
  const { $, el, t } = QV;

  function two(n) {
    return n < 10 ? '0' + n : String(n);
  }

  function formatTime(ms) {
    const d = new Date(ms);
    if (isNaN(d.getTime())) return '';
    return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())} ${two(d.getHours())}:${two(d.getMinutes())}`;
  }

  /* As many dots as the value has characters, at least 8 and at most 16. */
  function masked(value) {
    return '•'.repeat(Math.min(Math.max(value.length, 8), 16));
  }

  class DetailPane {
    constructor(store, handlers) {
      this.store = store;
      this.on = handlers;
      this.empty = $('#detailEmpty');
      this.view = $('#view');
      this.edit = $('#edit');
      this.revealed = new Set();   /* indexes of the fields shown in clear */
      store.subscribe((notice) => {
        if (!(notice.shown || notice.current || notice.editing || notice.locked || notice.selection)) return;
        if (store.editing) this.showEditor();
        else if (store.multi) this.showMulti(store.selection.length);
        else this.show(store.current);
      });
    }

    /* Whether a record (not the hint, not the editor) is in the pane. */
    showsRecord() {
      return this.view.className.indexOf('hidden') < 0;
    }

    /* Opens the editor on rec (a copy of a record, or a new one); ctx as editor.js says. */
    openEditor(rec, isNew, ctx) {
      this.showEditor();
      QV.Editor.open(this.edit, rec, isNew, ctx);
    }

    showEditor() {
      this.empty.className = 'detail-empty hidden';
      this.view.className = 'detail-view hidden';
      this.edit.className = 'detail-edit';
    }

    /* Several records are selected: how many, and what can be done with them. */
    showMulti(n) {
      this.revealed.clear();
      this.edit.className = 'detail-edit hidden';
      QV.clear(this.edit);
      QV.clear(this.view);
      this.empty.className = 'detail-empty hidden';
      this.view.className = 'detail-view multi';
      const box = el('div', { className: 'multi-box' });
      box.appendChild(QV.icon('stack'));
      box.appendChild(el('div', { className: 'multi-count', id: 'multiCount' }, t('bulk.selected', [n])));
      box.appendChild(el('div', { className: 'muted multi-hint' }, t('bulk.hint')));
      this.view.appendChild(box);
    }

    show(rec) {
      this.revealed.clear();
      this.edit.className = 'detail-edit hidden';
      QV.clear(this.edit);
      const view = this.view;
      QV.clear(view);
      view.setAttribute('data-id', rec ? rec.id : '');
      if (!rec) {
        view.className = 'detail-view hidden';
        this.empty.className = 'detail-empty';
        return;
      }
      this.empty.className = 'detail-empty hidden';
      view.className = 'detail-view';
      if (rec.deleted) view.appendChild(this.trashBanner(rec));
      view.appendChild(this.head(rec));
      if (!rec.readable) {
        view.appendChild(el('div', { className: 'msg error' }, t('detail.unreadable')));
        return;
      }
      const card = el('div', { className: 'card' });
      rec.fields.forEach((f, i) => card.appendChild(this.fieldRow(f, i)));
      if (!rec.fields.length) card.appendChild(el('div', { className: 'f-row muted' }, t('detail.noFields')));
      view.appendChild(card);
      const notes = rec.notes.filter((n) => n !== '');
      if (notes.length) {
        view.appendChild(el('div', { className: 'card-title' }, t('detail.notes')));
        const nc = el('div', { className: 'card' });
        notes.forEach((n) => nc.appendChild(el('div', { className: 'notes' }, n)));
        view.appendChild(nc);
      }
      if (rec.ts) view.appendChild(el('div', { className: 'd-foot' }, t('detail.modified', [formatTime(rec.ts)])));
    }

    trashBanner(rec) {
      const banner = el('div', { className: 'banner' });
      banner.appendChild(QV.icon('trash'));
      banner.appendChild(el('span', { className: 'grow' }, t('detail.inTrash')));
      const restore = el('button', { className: 'btn small' }, t('detail.restore'));
      restore.addEventListener('click', () => this.on.onRestore(rec));
      const forever = el('button', { className: 'btn danger small' }, t('detail.deleteForever'));
      forever.addEventListener('click', () => this.on.onDeleteForever(rec));
      if (rec.readable) banner.appendChild(restore);
      banner.appendChild(forever);
      return banner;
    }

    head(rec) {
      const head = el('div', { className: 'd-head' });
      head.appendChild(R.iconNode(rec, 52));
      const ht = el('div', { className: 'grow' });
      ht.appendChild(el('div', { className: 'd-title' }, rec.title || t('main.untitled')));
      const chips = el('div', { className: 'chips' });
      for (const id of rec.labels) {
        const name = this.store.labelName(id);
        if (name === null) continue;
        const chip = el('span', { className: 'chip' });
        const dot = el('span', { className: 'chip-dot' });
        dot.style.backgroundColor = R.labelColor(id);
        chip.appendChild(dot);
        chip.appendChild(el('span', null, name));
        chips.appendChild(chip);
      }
      ht.appendChild(chips);
      head.appendChild(ht);
      const acts = el('div', { className: 'd-actions' });
      if (!rec.readable) {
        /* a record the current key cannot read is never written back: it can only go for good */
        acts.appendChild(QV.iconButton('trash', 'detail.deleteForever', () => this.on.onDeleteForever(rec)));
      } else if (!rec.deleted) {
        acts.appendChild(QV.iconButton('star', rec.star ? 'detail.unstar' : 'detail.star', () => this.on.onStar(rec), { on: rec.star }));
        acts.appendChild(QV.iconButton('edit', 'detail.edit', () => this.on.onEdit(rec)));
        acts.appendChild(QV.iconButton('trash', 'detail.toTrash', () => this.on.onTrash(rec)));
      }
      head.appendChild(acts);
      return head;
    }

    fieldRow(f, i) {
      const type = R.effectiveType(f);
      const secret = type === R.TYPE.PASSWORD;
      const row = el('div', { className: 'f-row' });
      const main = el('div', { className: 'f-main' });
      main.appendChild(el('div', { className: 'f-title' }, f.title || t('type.' + type)));
      const val = el('div', { className: 'f-value' });
      const paint = () => {
        if (!f.value) {
          val.textContent = t('detail.emptyValue');
          val.className = 'f-value empty';
        } else if (secret && !this.revealed.has(i)) {
          val.textContent = masked(f.value);
          val.className = 'f-value secret masked';
        } else {
          val.textContent = f.value;
          val.className = 'f-value' + (secret || type === R.TYPE.NUMBER ? ' secret' : '');
        }
      };
      paint();
      main.appendChild(val);
      row.appendChild(main);
      const acts = el('div', { className: 'f-acts' });
      if (f.value) {
        if (secret) {
          const rv = QV.iconButton('eye', 'detail.reveal', () => {
            if (this.revealed.has(i)) this.revealed.delete(i);
            else this.revealed.add(i);
            const shown = this.revealed.has(i);
            QV.clear(rv);
            rv.appendChild(QV.icon(shown ? 'eyeoff' : 'eye'));
            const tip = t(shown ? 'detail.hide' : 'detail.reveal');
            rv.setAttribute('title', tip);
            rv.setAttribute('aria-label', tip);
            paint();
          });
          acts.appendChild(rv);
        }
        if (type === R.TYPE.URL) acts.appendChild(QV.iconButton('open', 'detail.openUrl', () => this.on.onOpenUrl(f.value)));
        if (type === R.TYPE.EMAIL) acts.appendChild(QV.iconButton('mail', 'detail.writeMail', () => this.on.onOpenMail(f.value)));
        acts.appendChild(QV.iconButton('copy', 'detail.copy', () => this.on.onCopy(f.value, secret)));
      }
      row.appendChild(acts);
      return row;
    }
  }

  QV.DetailPane = DetailPane;
})();
