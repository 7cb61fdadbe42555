/*
 * floatdlg.html: the float window's bar. The float window is a child of the main window and
 * holds only a plain "XPageOpera", so the records come from the main page through "parent_top"
 * (the main window's frame): window.QVFloatSearch(query) lists matches, window.QVFloatCopy(id)
 * copies a record's password there (where the clipboard is cleared again after 30 s).
 */
(function () {
  'use strict';
  var QV = window.QV;
  var B = QV.bridge;
  var $ = QV.$;
  var el = QV.el;
  var t = QV.t;

  var results = [];
  var sel = -1;
  var noteTimer = 0;

  function note(text) {
    var n = $('#fnote');
    n.textContent = text;
    n.className = 'fnote';
    $('#fresults').className = 'fresults hidden';
    clearTimeout(noteTimer);
    noteTimer = setTimeout(function () { n.className = 'fnote hidden'; }, 2500);
  }

  function search() {
    var q = $('#fq').value.trim();
    var box = $('#fresults');
    QV.clear(box);
    sel = -1;
    if (!q) {
      results = [];
      box.className = 'fresults hidden';
      return;
    }
    $('#fnote').className = 'fnote hidden';
    var text = B.top('window.QVFloatSearch ? window.QVFloatSearch(' + QV.scriptLiteral(q) + ') : "[]"', '[]');
    results = QV.parse.json(String(text), []) || [];
    if (results === 'locked') {
      /* the vault is locked: the main window asks for the master password first */
      results = [];
      note(t('float.locked'));
      return;
    }
    if (!Array.isArray(results)) results = [];
    if (!results.length) {
      box.appendChild(el('div', { className: 'fnone' }, t('float.none')));
    }
    results.forEach(function (r, i) {
      var b = el('button', { className: 'fitem' + (r.secret ? '' : ' nokey'), role: 'option', title: r.secret ? t('float.copyHint') : t('float.noPassword') });
      var inner = el('span', { className: 'fin' });
      inner.appendChild(QV.records.iconNode({ id: r.id, title: r.title, icon: r.icon || '', color: r.color || '' }));
      var texts = el('span', { className: 'texts' });
      texts.appendChild(el('span', { className: 't1' }, r.title));
      texts.appendChild(el('span', { className: 't2' }, r.sub || ''));
      inner.appendChild(texts);
      b.appendChild(inner);
      b.addEventListener('click', function () { copy(i); });
      box.appendChild(b);
    });
    box.className = 'fresults';
    if (results.length) mark(0);
  }

  function mark(i) {
    var items = $('#fresults').querySelectorAll('.fitem');
    if (!items.length) return;
    sel = Math.max(0, Math.min(items.length - 1, i));
    for (var k = 0; k < items.length; k++) items[k].className = items[k].className.replace(/\s*sel\b/, '') + (k === sel ? ' sel' : '');
    if (items[sel].scrollIntoView) items[sel].scrollIntoView(false);
  }

  function copy(i) {
    var r = results[i];
    if (!r) return;
    var ok = String(B.top('window.QVFloatCopy ? window.QVFloatCopy(' + QV.scriptLiteral(String(r.id)) + ') : "0"', '0')) === '1';
    note(ok ? t('float.copied', [r.title]) : t('float.noPassword'));
    if (ok) {
      $('#fq').value = '';
      results = [];
    }
  }

  QV.ready(function () {
    QV.declareSize(300, 280, true);
    $('#flogo').addEventListener('mousedown', function (ev) {
      if (ev.button === 0) B.win('MoveWin', [], null);
    });
    $('#bar').addEventListener('mousedown', function (ev) {
      if (ev.button === 0 && ev.target === $('#bar')) B.win('MoveWin', [], null);
    });
    $('#fback').addEventListener('click', backToMain);
    var q = $('#fq');
    var timer = 0;
    q.addEventListener('input', function () {
      clearTimeout(timer);
      timer = setTimeout(search, 80);
    });
    q.addEventListener('keydown', function (ev) {
      if (ev.keyCode === 40) { ev.preventDefault(); mark(sel + 1); }
      else if (ev.keyCode === 38) { ev.preventDefault(); mark(sel - 1); }
      else if (ev.keyCode === 13) { ev.preventDefault(); if (sel >= 0) copy(sel); }
      else if (ev.keyCode === 27) {
        ev.preventDefault();
        if (q.value) { q.value = ''; search(); }
        else backToMain();
      }
    });
    q.focus();
  });

  /*
   * The main window locked the vault: the bar forgets what it found and shows nothing until the
   * master password is given again (in the main window's lock view, which the bar leads back to).
   */
  window.onVaultLocked = function () {
    $('#fq').value = '';
    results = [];
    sel = -1;
    QV.clear($('#fresults'));
    note(t('float.locked'));
    return true;
  };

  /*
   * ReturnMainWin is the main window's slot: the main page calls it from its own timer, so this
   * call returns before the master-password dialog opens.
   */
  function backToMain() {
    var done = String(B.top('window.QVReturnFromFloat ? window.QVReturnFromFloat() : "0"', '0')) === '1';
    if (!done) B.win('ReturnMainWin', [], null);
  }
})();
