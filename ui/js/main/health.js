/*
 * The password health view: the program checks the vault's passwords (getPasswordHealthSoon, over
 * the decrypted records, in the background, nothing sent anywhere) and this view shows what it found. The sidebar
 * gets a "Password health" section with the count of each finding — weak (zxcvbn score 0 to 2,
 * with zxcvbn's words for why), reused (grouped by password), old (not changed for more than a
 * year) and no password — and a pane over the list and the record lists them; each row opens
 * its record. The report is asked for again a moment after the records change, and dropped when
 * the page locks. Handlers: onOpen(id).
 */
(function () {
  'use strict';
  const QV = window.QV;
  const B = QV.bridge;
  const { $, el, t } = QV;

  const KINDS = ['weak', 'reused', 'old', 'noPassword'];
  const ICONS = { weak: 'warn', reused: 'copy', old: 'clock', noPassword: 'key' };
  const RECHECK_MS = 400;
  /* while the program makes the report in the background, it is asked again this often */
  const PENDING_MS = 150;

  class HealthView {
    constructor(store, handlers) {
      this.store = store;
      this.on = handlers;
      this.nav = $('#navHealth');
      this.pane = $('#healthPane');
      this.report = null;
      this.openKind = '';
      this.timer = 0;
      store.subscribe((notice) => {
        if (notice.locked && store.locked) {
          if (this.timer) clearTimeout(this.timer);
          this.timer = 0;
          this.report = null;
          this.close();
          this.render();
          return;
        }
        if (notice.records || notice.locked) this.recheck();
        if ((notice.view || notice.editing) && this.isOpen()) this.close();
      });
    }

    isOpen() {
      return this.pane.className.indexOf('hidden') < 0;
    }

    /* Asks the program again once the changes settle. */
    recheck() {
      if (this.timer) clearTimeout(this.timer);
      this.timer = setTimeout(() => this.check(), RECHECK_MS);
    }

    /*
     * Asks the program for the report and shows it. The program makes it on a thread of its own
     * (a first check of tens of thousands of passwords takes seconds): until it is there the
     * last report stays and the program is asked again shortly.
     */
    check() {
      if (this.timer) clearTimeout(this.timer);
      this.timer = 0;
      if (this.store.locked) return;
      const soon = B.has('XPageOpera', 'getPasswordHealthSoon');
      const r = QV.parse.json(String(B.app(soon ? 'getPasswordHealthSoon' : 'getPasswordHealth', [], '') || ''));
      if (r && r.pending === true) {
        this.timer = setTimeout(() => this.check(), PENDING_MS);
        return;
      }
      this.report = r && typeof r === 'object' && Array.isArray(r.weak) ? r : null;
      this.render();
      if (this.isOpen()) this.renderPane();
    }

    count(kind) {
      if (!this.report) return 0;
      const list = this.report[kind];
      if (kind !== 'reused') return list.length;
      let n = 0;
      for (const group of list) n += group.length;
      return n;
    }

    render() {
      /* while the pane is open it, not the view under it, is what the sidebar marks */
      $('#navFixed').className = 'nav' + (this.isOpen() ? ' under-pane' : '');
      $('#navLabels').className = 'nav labels' + (this.isOpen() ? ' under-pane' : '');
      QV.clear(this.nav);
      if (!this.report) return;
      this.nav.appendChild(el('div', { className: 'nav-head' }, t('health.title')));
      for (const kind of KINDS) {
        const n = this.count(kind);
        const b = el('button', { className: 'nav-item health-item' + (this.isOpen() && this.openKind === kind ? ' active' : ''), 'data-kind': kind });
        const inner = el('span', { className: 'nav-in' });
        inner.appendChild(QV.icon(ICONS[kind]));
        inner.appendChild(el('span', { className: 'name' }, t('health.' + kind)));
        inner.appendChild(el('span', { className: 'count' + (n ? ' bad' : '') }, String(n)));
        b.appendChild(inner);
        b.addEventListener('click', () => this.open(kind));
        this.nav.appendChild(b);
      }
    }

    /* Shows the pane at one kind of finding. */
    open(kind) {
      if (this.store.editing && !this.on.onLeaveEditor()) return;
      this.openKind = kind;
      this.check();
      this.pane.className = 'health-pane';
      this.renderPane();
      this.render();
      const section = this.pane.querySelector('[data-kind="' + kind + '"]');
      if (section) this.pane.scrollTop = section.offsetTop - 8;
      const close = $('#healthClose');
      if (close) close.focus();
    }

    close() {
      if (!this.isOpen()) return;
      this.pane.className = 'health-pane hidden';
      QV.clear(this.pane);
      this.render();
    }

    row(item, extra) {
      const b = el('button', { className: 'health-row', 'data-id': String(item.id) });
      const inner = el('span', { className: 'health-in' });
      inner.appendChild(el('span', { className: 'health-name' }, item.title || t('main.untitled')));
      if (extra) inner.appendChild(el('span', { className: 'health-why' }, extra));
      b.appendChild(inner);
      b.addEventListener('click', () => {
        this.close();
        this.on.onOpen(String(item.id));
      });
      return b;
    }

    renderPane() {
      const pane = this.pane;
      QV.clear(pane);
      const head = el('div', { className: 'health-head' });
      head.appendChild(QV.icon('shield'));
      const ht = el('div', { className: 'grow' });
      ht.appendChild(el('div', { className: 'd-title' }, t('health.title')));
      ht.appendChild(el('div', { className: 'muted' }, this.report ? t('health.checked', [this.report.checked]) : t('health.unreadable')));
      head.appendChild(ht);
      const closeBtn = QV.iconButton('close', 'common.close', () => this.close());
      closeBtn.id = 'healthClose';
      head.appendChild(closeBtn);
      pane.appendChild(head);
      if (!this.report) return;
      for (const kind of KINDS) {
        const section = el('div', { className: 'health-section', 'data-kind': kind });
        section.appendChild(el('div', { className: 'card-title' }, t('health.' + kind) + ' (' + this.count(kind) + ')'));
        section.appendChild(el('div', { className: 'muted health-lead' }, t('health.' + kind + 'Lead')));
        const card = el('div', { className: 'card' });
        const list = this.report[kind];
        if (!list.length) card.appendChild(el('div', { className: 'health-none muted' }, t('health.none')));
        if (kind === 'weak') {
          for (const w of list) {
            const why = [t('zx.score.' + w.score)];
            if (w.warning) why.push(QV.lt(w.warning));
            card.appendChild(this.row(w, why.join(' · ')));
          }
        } else if (kind === 'reused') {
          list.forEach((group, g) => {
            card.appendChild(el('div', { className: 'health-group' }, t('health.group', [g + 1, group.length])));
            for (const item of group) card.appendChild(this.row(item, ''));
          });
        } else if (kind === 'old') {
          for (const o of list) card.appendChild(this.row(o, t('health.days', [o.days])));
        } else {
          for (const item of list) card.appendChild(this.row(item, ''));
        }
        section.appendChild(card);
        pane.appendChild(section);
      }
    }
  }

  QV.HealthView = HealthView;
})();
