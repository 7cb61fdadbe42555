/*
 * One reading of the vault's records for the main page. The program reads and decrypts the list
 * on a thread of its own and hands it over in parts (getPasswordListPart: each icon once, the
 * records' title order with the last part), so the page turns one part into records while the
 * next one is read; each part's text and what was parsed from it are let go as soon as its
 * records exist. The parts are taken in one go: a pause for the window's events between them
 * would let the engine collect its garbage over the records made so far, again and again (at
 * 50,000 records that costs more than the whole reading). A program without parts gives the
 * whole list in one text.
 */
(function () {
  'use strict';
  const QV = window.QV;
  const B = QV.bridge;
  const R = QV.records;

  class ListReading {
    constructor() {
      this.records = [];      /* in the order sent (ascending id); null for an entry that is no record */
      this.icons = [];
      this.order = null;       /* the vault's title order, with the last part */
      this.ordered = false;    /* the records came in title order already (a program without parts) */
      this.broken = 0;
      this.unreadable = false;
      this.done = false;
      this.first = true;
    }

    /* Reads the whole list; gives what store.load takes (see result()). */
    read() {
      if (!B.has('XPageOpera', 'getPasswordListPart')) {
        this.readWhole();
      } else {
        while (!this.done) {
          this.take(QV.parse.recordListPart(B.app('getPasswordListPart', [this.first], '')));
          this.first = false;
        }
      }
      return this.result();
    }

    take(part) {
      if (part.unreadable) {
        this.unreadable = true;
        this.done = true;
        return;
      }
      for (let i = 0; i < part.icons.length; i++) this.icons.push(part.icons[i]);
      const list = part.records;
      for (let i = 0; i < list.length; i++) {
        const r = list[i];
        if (r && typeof r === 'object') {
          this.records.push(R.fromVault(r, this.icons));
        } else {
          this.records.push(null);
          this.broken++;
        }
      }
      if (part.order) {
        this.order = part.order;
        this.done = true;
      }
    }

    /* A program without parts: the whole list at once. */
    readWhole() {
      const parsed = B.has('XPageOpera', 'getPasswordList')
        ? QV.parse.recordsByTitle(B.app('getPasswordList', [], ''))
        : QV.parse.records(B.app('getAllPasswordData', [], '[]'));
      const icons = parsed.icons || null;
      this.records = parsed.records.map((r) => R.fromVault(r, icons));
      this.ordered = !!parsed.ordered;
      this.broken = parsed.broken;
      this.unreadable = parsed.unreadable;
      this.done = true;
    }

    /*
     * What store.load takes: the records in title order when the vault's order is a permutation of
     * them (byTitle), else in the order sent.
     */
    result() {
      const problem = { unreadable: this.unreadable, broken: this.broken };
      if (this.unreadable) return { records: [], byTitle: false, problem };
      const all = this.records;
      this.records = [];
      const order = this.order ? QV.parse.permutation(this.order, all.length) : null;
      const records = [];
      for (let i = 0; i < all.length; i++) {
        const rec = all[order ? order[i] : i];
        if (rec !== null) records.push(rec);
      }
      return { records, byTitle: order ? true : this.ordered, problem };
    }
  }

  QV.ListReading = ListReading;
})();
