/*
 * A list that builds only the rows in view, so ten thousand records scroll as lightly as ten.
 * Every row has the same height; rows are absolutely placed inside an inner box as tall as the
 * whole list and are reused as the view scrolls.
 */
(function () {
  'use strict';
  var QV = window.QV = window.QV || {};
  var raf = window.requestAnimationFrame || function (fn) { return setTimeout(fn, 16); };

  function VList(scroller, inner, rowHeight, fill) {
    this.scroller = scroller;
    this.inner = inner;
    this.rowHeight = rowHeight;
    this.fill = fill;            /* fill(node, item, index, selected) */
    this.items = [];
    this.selected = -1;
    this.pool = [];
    this.pending = false;
    this.onSelect = null;        /* onSelect(index, item, how, event): a row chosen by a key or in code */
    this.onPress = null;         /* onPress(index, item, event): a mouse button went down on a row */
    this.isPicked = null;        /* isPicked(item): the row is one of several selected */
    var self = this;
    scroller.addEventListener('scroll', function () { self.schedule(); });
    window.addEventListener('resize', function () {
      /* the first layout may come from a tiny window: the chosen row is brought into view again */
      if (self.selected >= 0) self.ensureVisible(self.selected);
      self.schedule();
    });
    inner.addEventListener('mousedown', function (ev) {
      var row = ev.target.closest ? ev.target.closest('.row-item') : null;
      if (!row) return;
      var i = Number(row.getAttribute('data-index'));
      if (self.onPress) self.onPress(i, self.items[i], ev);
      else if (ev.button === 0) self.select(i, 'mouse', ev);
    });
    scroller.addEventListener('keydown', function (ev) { self.key(ev); });
  }

  VList.prototype.schedule = function () {
    var self = this;
    if (this.pending) return;
    this.pending = true;
    raf(function () {
      self.pending = false;
      self.render();
    });
  };

  VList.prototype.setItems = function (items, keepIndex) {
    this.items = items;
    if (!keepIndex || this.selected >= items.length) this.selected = -1;
    this.inner.style.height = (items.length * this.rowHeight) + 'px';
    this.render();
  };

  VList.prototype.render = function () {
    var h = this.scroller.clientHeight || 600;
    var top = this.scroller.scrollTop;
    var first = Math.max(0, Math.floor(top / this.rowHeight) - 4);
    var last = Math.min(this.items.length - 1, Math.ceil((top + h) / this.rowHeight) + 4);
    var need = last >= first ? last - first + 1 : 0;
    while (this.pool.length < need) {
      var n = document.createElement('div');
      n.className = 'row-item';
      n.setAttribute('role', 'option');
      this.inner.appendChild(n);
      this.pool.push(n);
    }
    for (var k = 0; k < this.pool.length; k++) {
      var node = this.pool[k];
      if (k < need) {
        var i = first + k;
        node.style.display = '';
        node.style.top = (i * this.rowHeight) + 'px';
        node.setAttribute('data-index', String(i));
        node.className = 'row-item' + (i === this.selected ? ' sel' : '') + (this.isPicked && this.isPicked(this.items[i]) ? ' picked' : '');
        node.setAttribute('aria-selected', i === this.selected ? 'true' : 'false');
        this.fill(node, this.items[i], i, i === this.selected);
      } else {
        node.style.display = 'none';
      }
    }
  };

  /* drops every row node (nothing of the old items stays in the page) */
  VList.prototype.clearRows = function () {
    for (var k = 0; k < this.pool.length; k++) this.inner.removeChild(this.pool[k]);
    this.pool = [];
    this.selected = -1;
  };

  VList.prototype.ensureVisible = function (i) {
    var h = this.scroller.clientHeight;
    /* a list not laid out yet (or smaller than a row) has nothing to scroll to */
    if (i < 0 || h < this.rowHeight) return;
    var y = i * this.rowHeight;
    if (y < this.scroller.scrollTop) this.scroller.scrollTop = y;
    else if (y + this.rowHeight > this.scroller.scrollTop + h) this.scroller.scrollTop = y + this.rowHeight - h;
  };

  VList.prototype.select = function (i, how, ev) {
    if (!this.items.length) {
      this.selected = -1;
      this.render();
      return;
    }
    i = Math.max(0, Math.min(this.items.length - 1, i));
    this.selected = i;
    this.ensureVisible(i);
    this.render();
    if (this.onSelect) this.onSelect(i, this.items[i], how || 'code', ev || null);
  };

  /* The top of row i within the scroller's view, in page coordinates. */
  VList.prototype.rowRect = function (i) {
    var r = this.scroller.getBoundingClientRect();
    var top = r.top + i * this.rowHeight - this.scroller.scrollTop;
    return { left: r.left, top: top, width: r.width, height: this.rowHeight };
  };

  VList.prototype.key = function (ev) {
    var page = Math.max(1, Math.floor(this.scroller.clientHeight / this.rowHeight) - 1);
    var i = this.selected;
    switch (ev.keyCode) {
      case 38: i = i < 0 ? 0 : i - 1; break;            /* up */
      case 40: i = i < 0 ? 0 : i + 1; break;            /* down */
      case 33: i = Math.max(0, i - page); break;        /* page up */
      case 34: i = i < 0 ? 0 : i + page; break;         /* page down */
      case 36: i = 0; break;                            /* home */
      case 35: i = this.items.length - 1; break;        /* end */
      default: return;
    }
    ev.preventDefault();
    this.select(i, 'key', ev);
  };

  QV.VList = VList;
})();
