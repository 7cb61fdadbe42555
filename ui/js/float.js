/*
 * floatdlg.html: the float window's bar. The float window is a child of the main window and
 * holds only a plain "XPageOpera", so the records come from the main page through "parent_top"
 * (the main window's frame): window.QVFloatSearch(query) lists matches, window.QVFloatCopy(id,
 * what) copies a record's password, user name or one-time code there.
 *
 * The window is as large as what it shows: the bar alone, or the bar with its results or its
 * message under it (FitWinToPage keeps the window's place).
 *
 * Keys in the search box: Up and Down choose a result, Enter copies its password, Ctrl+B its
 * user name, Ctrl+T its one-time code; Escape empties the box, or goes back to the main window.
 */
(function () {
  'use strict';
  var QV = window.QV;
  var B = QV.bridge;
  var $ = QV.$;
  var el = QV.el;
  var t = QV.t;

  var WIDTH = 300;
  var NOTE_MS = 2500;
  var COPIED = { password: 'float.copied', user: 'float.copiedUserName', code: 'float.copiedCode' };
  var MISSING = { password: 'float.noPassword', user: 'float.noUserName', code: 'float.noPassword' };

  var results = [];
  var sel = -1;
  var noteTimer = 0;

  /* The window takes the height of what the page shows now. */
  function fit() {
    var h = Math.ceil($('#fwrap').getBoundingClientRect().height);
    var body = document.body;
    if (body.style.height === h + 'px') return;
    document.documentElement.style.height = body.style.height = h + 'px';
    B.win('FitWinToPage', [WIDTH, h], null);
  }

  function note(text) {
    var n = $('#fnote');
    n.textContent = text;
    n.className = 'fnote';
    $('#fresults').className = 'fresults hidden';
    fit();
    clearTimeout(noteTimer);
    noteTimer = setTimeout(function () {
      n.className = 'fnote hidden';
      fit();
    }, NOTE_MS);
  }

  function search() {
    var q = $('#fq').value.trim();
    var box = $('#fresults');
    QV.clear(box);
    sel = -1;
    if (!q) {
      results = [];
      box.className = 'fresults hidden';
      fit();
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
    if (!results.length) box.appendChild(el('div', { className: 'fnone' }, t('float.none')));
    results.forEach(function (r, i) { box.appendChild(item(r, i)); });
    box.className = 'fresults';
    if (results.length) mark(0);
    fit();
  }

  /* A result: a click copies the password; its buttons copy the user name or the one-time code. */
  function item(r, i) {
    var row = el('div', { className: 'fitem' + (r.secret ? '' : ' nokey'), role: 'option', title: r.secret ? t('float.copyHint') : t('float.noPassword') });
    row.appendChild(QV.records.iconNode({ id: r.id, title: r.title, icon: r.icon || '', color: r.color || '' }));
    var texts = el('span', { className: 'texts' });
    texts.appendChild(el('span', { className: 't1' }, r.title));
    texts.appendChild(el('span', { className: 't2' }, r.sub || ''));
    row.appendChild(texts);
    var acts = el('span', { className: 'facts' });
    function act(icon, key, what) {
      var b = QV.iconButton(icon, key, function (ev) {
        ev.stopPropagation();
        copy(i, what);
      }, { tabindex: -1 });
      b.setAttribute('data-what', what);
      acts.appendChild(b);
    }
    if (r.user) act('user', 'float.copyUserName', 'user');
    /* only records with a one-time code field have this button */
    if (r.code) act('clock', 'float.copyCode', 'code');
    if (r.secret) act('key', 'float.copyPassword', 'password');
    row.appendChild(acts);
    row.addEventListener('click', function () { copy(i, 'password'); });
    return row;
  }

  function mark(i) {
    var items = $('#fresults').querySelectorAll('.fitem');
    if (!items.length) return;
    sel = Math.max(0, Math.min(items.length - 1, i));
    for (var k = 0; k < items.length; k++) items[k].className = items[k].className.replace(/\s*sel\b/, '') + (k === sel ? ' sel' : '');
    if (items[sel].scrollIntoView) items[sel].scrollIntoView(false);
  }

  function copy(i, what) {
    var r = results[i];
    if (!r) return;
    var ok = String(B.top('window.QVFloatCopy ? window.QVFloatCopy(' + QV.scriptLiteral(String(r.id)) + ',' + QV.scriptLiteral(what) + ') : "0"', '0')) === '1';
    if (!ok && what === 'code' && !r.code) return;
    note(ok ? t(COPIED[what], [r.title]) : t(MISSING[what]));
    if (ok) {
      $('#fq').value = '';
      results = [];
      sel = -1;
      QV.clear($('#fresults'));
    }
  }

  QV.ready(function () {
    QV.declareSize(WIDTH, 42, true);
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
      var ctrl = ev.ctrlKey || ev.metaKey;
      if (ev.keyCode === 40) { ev.preventDefault(); mark(sel + 1); }
      else if (ev.keyCode === 38) { ev.preventDefault(); mark(sel - 1); }
      else if (ev.keyCode === 13) { ev.preventDefault(); if (sel >= 0) copy(sel, 'password'); }
      else if (ctrl && ev.keyCode === 66) { ev.preventDefault(); if (sel >= 0) copy(sel, 'user'); }
      else if (ctrl && ev.keyCode === 84) { ev.preventDefault(); if (sel >= 0) copy(sel, 'code'); }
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
