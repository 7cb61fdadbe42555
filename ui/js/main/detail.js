/*
 * The detail pane: the current record (title, labels, fields, notes), or a hint when there is
 * none, or how many records are selected when there are several, or the editor (editor.js)
 * while the store says a record is being edited. Passwords are
 * masked until shown; what is shown in clear is forgotten whenever the pane is drawn again.
 * What the user does goes to the handlers:
 *   onStar(rec), onEdit(rec), onTrash(rec), onRestore(rec), onDeleteForever(rec),
 *   onCopy(value, secret), onOpenUrl(value), onOpenMail(value), onCopyCode(secret),
 *   onRestoreVersion(rec, index)
 * A one-time code field shows the current code, worked out by the program each second
 * (getOneTimeCode), with a bar counting its seconds down; its secret stays masked until asked
 * for. The record's earlier versions are listed under it, folded until opened.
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

  /* A code in two groups to read it more easily: 123 456, 123 4567, 1234 5678; Steam's five as they are. */
  function grouped(code) {
    if (code.length < 6) return code;
    const half = Math.floor(code.length / 2);
    return code.slice(0, half) + ' ' + code.slice(half);
  }

  /* What the program makes of a one-time code secret: {ok, code, secondsLeft, period, ...} or {ok:false, error}. */
  function oneTimeCode(secret) {
    const info = QV.parse.json(String(QV.bridge.app('getOneTimeCode', [secret], '') || ''));
    return info && typeof info === 'object' ? info : { ok: false, error: null };
  }

  class DetailPane {
    constructor(store, handlers) {
      this.store = store;
      this.on = handlers;
      this.empty = $('#detailEmpty');
      this.view = $('#view');
      this.edit = $('#edit');
      this.revealed = new Set();   /* indexes of the fields shown in clear */
      this.codes = [];             /* the one-time code rows' painters, run each second */
      this.timer = 0;
      this.historyOpen = false;    /* whether the shown record's earlier versions are unfolded */
      this.historyOf = '';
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

    /* Stops the one-time codes' clock (the pane shows something else). */
    stopCodes() {
      this.codes = [];
      if (this.timer) clearInterval(this.timer);
      this.timer = 0;
    }

    showEditor() {
      this.stopCodes();
      this.empty.className = 'detail-empty hidden';
      this.view.className = 'detail-view hidden';
      this.edit.className = 'detail-edit';
    }

    /* Several records are selected: how many, and what can be done with them. */
    showMulti(n) {
      this.stopCodes();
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
      this.stopCodes();
      this.revealed.clear();
      if (!rec || rec.id !== this.historyOf) this.historyOpen = false;
      this.historyOf = rec ? rec.id : '';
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
      if (rec.history && rec.history.length) view.appendChild(this.historyBox(rec));
      if (rec.ts) view.appendChild(el('div', { className: 'd-foot' }, t('detail.modified', [formatTime(rec.ts)])));
      if (this.codes.length) {
        this.timer = setInterval(() => {
          for (const paint of this.codes) paint();
        }, 1000);
      }
    }

    /* The earlier versions, newest first: when each was replaced, its fields, copy its password, restore it. */
    historyBox(rec) {
      const box = el('div', { className: 'history' });
      const toggle = el('button', { className: 'btn link history-toggle', 'aria-expanded': this.historyOpen ? 'true' : 'false' });
      toggle.appendChild(QV.icon('clock'));
      toggle.appendChild(document.createTextNode(t(this.historyOpen ? 'history.hide' : 'history.show', [rec.history.length])));
      toggle.addEventListener('click', () => {
        this.historyOpen = !this.historyOpen;
        this.show(rec);
        const again = this.view.querySelector('.history-toggle');
        if (again) again.focus();
      });
      box.appendChild(toggle);
      if (!this.historyOpen) return box;
      rec.history.forEach((v, index) => {
        const card = el('div', { className: 'card history-version' });
        const head = el('div', { className: 'history-head' });
        head.appendChild(el('span', { className: 'grow history-when' }, t('history.replaced', [formatTime(v.replaced)])));
        const secret = R.firstSecret({ fields: v.fields });
        if (secret) {
          head.appendChild(QV.iconButton('copy', 'history.copyPassword', () => this.on.onCopy(secret.value, true)));
        }
        if (!rec.deleted) {
          const restore = el('button', { className: 'btn small history-restore' }, t('history.restore'));
          restore.addEventListener('click', () => this.on.onRestoreVersion(rec, index));
          head.appendChild(restore);
        }
        card.appendChild(head);
        for (const f of v.fields) {
          const type = R.effectiveType(f);
          const row = el('div', { className: 'history-field' });
          row.appendChild(el('span', { className: 'f-title' }, f.title || t('type.' + type)));
          const hidden = R.isHidden(f) && f.value;
          row.appendChild(el('span', { className: 'f-value' + (hidden ? ' secret masked' : '') }, hidden ? masked(f.value) : f.value));
          card.appendChild(row);
        }
        const notes = v.notes.filter((n) => n !== '');
        if (notes.length) card.appendChild(el('div', { className: 'notes history-notes' }, notes.join('\n')));
        box.appendChild(card);
      });
      return box;
    }

    /* A one-time code field: the code now, its countdown and what it is; the secret on request. */
    codeRow(f, i) {
      const row = el('div', { className: 'f-row otp' });
      const main = el('div', { className: 'f-main' });
      main.appendChild(el('div', { className: 'f-title' }, f.title || t('type.7')));
      const codeLine = el('div', { className: 'otp-line' });
      const code = el('div', { className: 'otp-code', 'aria-live': 'off' });
      const ring = el('div', { className: 'otp-ring' });
      const fill = el('div', { className: 'otp-fill' });
      const secs = el('span', { className: 'otp-secs' });
      ring.appendChild(fill);
      codeLine.appendChild(code);
      codeLine.appendChild(ring);
      codeLine.appendChild(secs);
      main.appendChild(codeLine);
      const about = el('div', { className: 'otp-about muted' });
      main.appendChild(about);
      const secretLine = el('div', { className: 'f-value secret otp-secret hidden' });
      main.appendChild(secretLine);
      row.appendChild(main);
      const acts = el('div', { className: 'f-acts' });
      let ok = false;
      const paint = () => {
        const info = oneTimeCode(f.value);
        ok = !!info.ok && !!info.code;
        if (!ok) {
          code.textContent = '';
          codeLine.className = 'otp-line hidden';
          about.className = 'otp-about msg error';
          about.textContent = info.error ? QV.lt(info.error) : t('otp.unavailable');
          return;
        }
        codeLine.className = 'otp-line';
        code.textContent = grouped(String(info.code));
        const left = Number(info.secondsLeft) || 0;
        const period = Number(info.period) || 30;
        fill.style.width = Math.round((100 * left) / period) + '%';
        ring.className = 'otp-ring' + (left <= 5 ? ' ending' : '');
        secs.textContent = t('otp.seconds', [left]);
        const who = [info.issuer, info.account].filter((x) => x).join(' · ');
        about.className = 'otp-about muted';
        about.textContent = who;
      };
      paint();
      if (f.value) this.codes.push(paint);
      if (f.value) {
        const rv = QV.iconButton('eye', 'otp.revealSecret', () => {
          if (this.revealed.has(i)) this.revealed.delete(i);
          else this.revealed.add(i);
          const shown = this.revealed.has(i);
          QV.clear(rv);
          rv.appendChild(QV.icon(shown ? 'eyeoff' : 'eye'));
          const tip = t(shown ? 'otp.hideSecret' : 'otp.revealSecret');
          rv.setAttribute('title', tip);
          rv.setAttribute('aria-label', tip);
          secretLine.textContent = shown ? f.value : '';
          secretLine.className = 'f-value secret otp-secret' + (shown ? '' : ' hidden');
        });
        acts.appendChild(rv);
        acts.appendChild(QV.iconButton('copy', 'otp.copy', () => this.on.onCopyCode(f.value)));
      } else {
        about.className = 'otp-about f-value empty';
        about.textContent = t('detail.emptyValue');
        codeLine.className = 'otp-line hidden';
      }
      row.appendChild(acts);
      return row;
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
      if (type === R.TYPE.OTP) return this.codeRow(f, i);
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
