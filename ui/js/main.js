/*
 * index.html: the main page. The main window holds the vault operations ("XPageOpera") and the
 * sync adapter ("QVLSyncAdapter"); its own slots (xbxexternal) move, minimise, float, export,
 * import, restart and quit. The native side calls window.onHomePage() (tray "Homepage") and
 * window.BrokenApp().
 */
(function () {
  'use strict';
  var QV = window.QV;
  var B = QV.bridge;
  var R = QV.records;
  var $ = QV.$;
  var el = QV.el;
  var t = QV.t;

  var ALL = '-1';
  var STARRED = '-2';
  var TRASH = '-3';
  var ROW_HEIGHT = 56;

  var state = {
    records: [],         /* every record, trash included */
    byId: {},
    labels: [],          /* [{id, name}] */
    fieldNames: [],      /* names from the vault's field list */
    view: ALL,           /* ALL, STARRED, TRASH or a label id */
    query: '',
    shown: [],           /* records in the list, in order */
    currentId: null,
    revealed: {},        /* field index -> true while shown in clear */
    editing: false
  };
  var list = null;
  var bar = null;

  /* ---- loading ---- */

  function loadAll() {
    var labelText = B.app('getAllLabelsData', [], '[]');
    state.labels = QV.parse.idNames(labelText);
    var fieldText = B.app('getAllFields', [], '[]');
    var names = QV.parse.idNames(fieldText).map(function (x) { return x.name; });
    state.fieldNames = names.filter(function (n, i) { return n && names.indexOf(n) === i; });
    var parsed = QV.parse.records(B.app('getAllPasswordData', [], '[]'));
    state.records = [];
    state.byId = {};
    for (var i = 0; i < parsed.records.length; i++) {
      var rec = R.fromVault(parsed.records[i]);
      state.records.push(rec);
      state.byId[rec.id] = rec;
    }
    var msg = $('#loadMsg');
    if (parsed.unreadable) {
      msg.textContent = t('main.unreadable');
      msg.className = 'msg error';
    } else if (parsed.broken) {
      msg.textContent = t('main.broken', [parsed.broken]);
      msg.className = 'msg error';
    } else {
      msg.className = 'msg error hidden';
    }
    if (!labelExists(state.view)) state.view = ALL;
    if (state.currentId && !state.byId[state.currentId]) state.currentId = null;
    renderSidebar();
    refreshList(true);
  }

  function labelExists(id) {
    if (id === ALL || id === STARRED || id === TRASH) return true;
    for (var i = 0; i < state.labels.length; i++) if (state.labels[i].id === id) return true;
    return false;
  }

  function labelName(id) {
    for (var i = 0; i < state.labels.length; i++) if (state.labels[i].id === id) return state.labels[i].name;
    return null;
  }

  /* ---- sidebar ---- */

  function inView(rec, view) {
    if (view === TRASH) return rec.deleted;
    if (rec.deleted) return false;
    if (view === ALL) return true;
    if (view === STARRED) return rec.star;
    return rec.labels.indexOf(view) >= 0;
  }

  function countIn(view) {
    var n = 0;
    for (var i = 0; i < state.records.length; i++) if (inView(state.records[i], view)) n++;
    return n;
  }

  function navItem(id, icon, name, count, extra) {
    var b = el('button', { className: 'nav-item' + (state.view === id ? ' active' : ''), 'data-id': id, role: 'option' });
    /* the engine does not lay out a button itself as a flex box: an inner box does it */
    var inner = el('span', { className: 'nav-in' });
    if (icon) inner.appendChild(QV.icon(icon));
    else inner.appendChild(el('span', { className: 'dot' }));
    inner.appendChild(el('span', { className: 'name' }, name));
    inner.appendChild(el('span', { className: 'count' }, count ? String(count) : ''));
    if (extra) inner.appendChild(extra);
    b.appendChild(inner);
    b.setAttribute('aria-selected', state.view === id ? 'true' : 'false');
    b.addEventListener('click', function (ev) {
      if (ev.target.closest && ev.target.closest('.acts')) return;
      chooseView(id);
    });
    return b;
  }

  function renderSidebar() {
    var fixed = $('#navFixed');
    QV.clear(fixed);
    fixed.appendChild(navItem(ALL, 'all', t('main.all'), countIn(ALL)));
    fixed.appendChild(navItem(STARRED, 'star', t('main.starred'), countIn(STARRED)));
    fixed.appendChild(navItem(TRASH, 'trash', t('main.trash'), countIn(TRASH)));
    var labels = $('#navLabels');
    QV.clear(labels);
    state.labels.forEach(function (lab) {
      var acts = el('span', { className: 'acts' });
      var ren = el('button', { className: 'iconbtn', title: t('main.renameLabel'), 'aria-label': t('main.renameLabel'), tabindex: '-1' });
      ren.appendChild(QV.icon('edit'));
      ren.addEventListener('click', function () { renameLabel(lab.id); });
      var del = el('button', { className: 'iconbtn', title: t('main.deleteLabel'), 'aria-label': t('main.deleteLabel'), tabindex: '-1' });
      del.appendChild(QV.icon('trash'));
      del.addEventListener('click', function () { deleteLabel(lab.id); });
      acts.appendChild(ren);
      acts.appendChild(del);
      var item = navItem(lab.id, null, lab.name, countIn(lab.id), acts);
      item.addEventListener('keydown', function (ev) {
        if (ev.keyCode === 113) renameLabel(lab.id);           /* F2 */
        else if (ev.keyCode === 46) deleteLabel(lab.id);       /* Delete */
      });
      labels.appendChild(item);
    });
    if (!state.labels.length) labels.appendChild(el('div', { className: 'muted nav-none' }, t('main.noLabels')));
  }

  function chooseView(id) {
    if (!confirmLeaveEditor()) return;
    state.view = id;
    B.app('setLastOpenLabelID', [id], null);
    renderSidebar();
    refreshList(false);
    var first = state.shown.length ? 0 : -1;
    if (first >= 0) list.select(0, 'code');
    else showRecord(null);
  }

  /* ---- list ---- */

  function viewTitle() {
    if (state.view === ALL) return t('main.all');
    if (state.view === STARRED) return t('main.starred');
    if (state.view === TRASH) return t('main.trash');
    return labelName(state.view) || '';
  }

  function matches(rec, words) {
    if (!words.length) return true;
    var text = R.searchText(rec);
    for (var i = 0; i < words.length; i++) if (text.indexOf(words[i]) < 0) return false;
    return true;
  }

  function refreshList(keepSelection) {
    var words = state.query.toLowerCase().split(/\s+/).filter(function (w) { return w; });
    var shown = [];
    for (var i = 0; i < state.records.length; i++) {
      var rec = state.records[i];
      if (inView(rec, state.view) && matches(rec, words)) shown.push(rec);
    }
    shown.sort(R.compare);
    state.shown = shown;
    $('#listTitle').textContent = state.query ? t('main.searchIn', [viewTitle()]) : viewTitle();
    $('#listCount').textContent = t(shown.length === 1 ? 'main.countOne' : 'main.count', [shown.length]);
    $('#btnEmptyTrash').className = 'btn danger small' + (state.view === TRASH && countIn(TRASH) ? '' : ' hidden');
    var empty = $('#listEmpty');
    if (!shown.length) {
      empty.className = 'list-empty';
      $('#listEmptyText').textContent = state.query ? t('main.noMatch') : (state.view === TRASH ? t('main.trashEmpty') : t('main.listEmpty'));
    } else {
      empty.className = 'list-empty hidden';
    }
    var idx = -1;
    if (keepSelection && state.currentId) {
      for (var j = 0; j < shown.length; j++) if (shown[j].id === state.currentId) { idx = j; break; }
    }
    list.setItems(shown, false);
    if (idx >= 0) {
      list.selected = idx;
      list.ensureVisible(idx);
      list.render();
      if (!state.editing) showRecord(shown[idx]);
    } else if (!state.editing) {
      showRecord(null);
    }
  }

  function fillRow(node, rec) {
    if (node._rec === rec && node._ver === rec._ver) return;
    node._rec = rec;
    node._ver = rec._ver;
    QV.clear(node);
    node.appendChild(R.iconNode(rec));
    var texts = el('div', { className: 'texts' });
    texts.appendChild(el('div', { className: 't1' }, rec.title || t('main.untitled')));
    texts.appendChild(el('div', { className: 't2' }, R.subtitle(rec)));
    node.appendChild(texts);
    if (rec.star) {
      var s = el('span', { className: 'starmark' });
      s.appendChild(QV.icon('star', true));
      node.appendChild(s);
    }
  }

  function touched(rec) {
    rec._ver = (rec._ver || 0) + 1;
    rec.search = null;
  }

  /* ---- detail view ---- */

  function showRecord(rec) {
    state.currentId = rec ? rec.id : null;
    state.revealed = {};
    state.editing = false;
    $('#edit').className = 'detail-edit hidden';
    QV.clear($('#edit'));
    var view = $('#view');
    QV.clear(view);
    if (!rec) {
      view.className = 'detail-view hidden';
      $('#detailEmpty').className = 'detail-empty';
      return;
    }
    $('#detailEmpty').className = 'detail-empty hidden';
    view.className = 'detail-view';

    if (rec.deleted) {
      var banner = el('div', { className: 'banner' });
      banner.appendChild(QV.icon('trash'));
      banner.appendChild(el('span', { className: 'grow' }, t('detail.inTrash')));
      var rb = el('button', { className: 'btn small' }, t('detail.restore'));
      rb.addEventListener('click', function () { setDeleted(rec, false); });
      var db = el('button', { className: 'btn danger small' }, t('detail.deleteForever'));
      db.addEventListener('click', function () { deleteForever(rec); });
      banner.appendChild(rb);
      banner.appendChild(db);
      view.appendChild(banner);
    }

    var head = el('div', { className: 'd-head' });
    head.appendChild(R.iconNode(rec, 52));
    var ht = el('div', { className: 'grow' });
    ht.appendChild(el('div', { className: 'd-title' }, rec.title || t('main.untitled')));
    var chips = el('div', { className: 'chips' });
    rec.labels.forEach(function (id) {
      var name = labelName(id);
      if (name !== null) chips.appendChild(el('span', { className: 'chip' }, name));
    });
    ht.appendChild(chips);
    head.appendChild(ht);
    var acts = el('div', { className: 'd-actions' });
    if (!rec.deleted) {
      acts.appendChild(actionButton(rec.star ? 'star' : 'star', rec.star ? 'detail.unstar' : 'detail.star', function () { toggleStar(rec); }, rec.star));
      if (rec.readable) acts.appendChild(actionButton('edit', 'detail.edit', function () { editRecord(rec); }));
      acts.appendChild(actionButton('trash', 'detail.toTrash', function () { setDeleted(rec, true); }));
    }
    head.appendChild(acts);
    view.appendChild(head);

    if (!rec.readable) {
      view.appendChild(el('div', { className: 'msg error' }, t('detail.unreadable')));
      return;
    }

    var card = el('div', { className: 'card' });
    rec.fields.forEach(function (f, i) { card.appendChild(fieldRow(rec, f, i)); });
    if (!rec.fields.length) card.appendChild(el('div', { className: 'f-row muted' }, t('detail.noFields')));
    view.appendChild(card);

    var notes = rec.notes.filter(function (n) { return n !== ''; });
    if (notes.length) {
      view.appendChild(el('div', { className: 'card-title' }, t('detail.notes')));
      var nc = el('div', { className: 'card' });
      notes.forEach(function (n) { nc.appendChild(el('div', { className: 'notes' }, n)); });
      view.appendChild(nc);
    }
    if (rec.ts) view.appendChild(el('div', { className: 'd-foot' }, t('detail.modified', [formatTime(rec.ts)])));
  }

  function actionButton(icon, key, fn, on) {
    var b = el('button', { className: 'iconbtn' + (on ? ' on' : ''), title: t(key), 'aria-label': t(key) });
    b.appendChild(QV.icon(icon, !!on));
    b.addEventListener('click', fn);
    return b;
  }

  function formatTime(ms) {
    var d = new Date(ms);
    if (isNaN(d.getTime())) return '';
    function two(n) { return n < 10 ? '0' + n : String(n); }
    return d.getFullYear() + '-' + two(d.getMonth() + 1) + '-' + two(d.getDate()) + ' ' + two(d.getHours()) + ':' + two(d.getMinutes());
  }

  function masked(value) {
    return new Array(Math.min(Math.max(value.length, 8), 16) + 1).join('•');
  }

  function fieldRow(rec, f, i) {
    var type = R.effectiveType(f);
    var secret = type === R.TYPE.PASSWORD;
    var row = el('div', { className: 'f-row' });
    var main = el('div', { className: 'f-main' });
    main.appendChild(el('div', { className: 'f-title' }, f.title || t('type.' + type)));
    var val = el('div', { className: 'f-value' });
    function paint() {
      if (!f.value) {
        val.textContent = t('detail.emptyValue');
        val.className = 'f-value empty';
      } else if (secret && !state.revealed[i]) {
        val.textContent = masked(f.value);
        val.className = 'f-value secret masked';
      } else {
        val.textContent = f.value;
        val.className = 'f-value' + (secret || type === R.TYPE.NUMBER ? ' secret' : '');
      }
    }
    paint();
    main.appendChild(val);
    row.appendChild(main);
    var acts = el('div', { className: 'f-acts' });
    if (f.value) {
      if (secret) {
        var rv = actionButton('eye', 'detail.reveal', function () {
          state.revealed[i] = !state.revealed[i];
          QV.clear(rv);
          rv.appendChild(QV.icon(state.revealed[i] ? 'eyeoff' : 'eye'));
          var tip = t(state.revealed[i] ? 'detail.hide' : 'detail.reveal');
          rv.setAttribute('title', tip);
          rv.setAttribute('aria-label', tip);
          paint();
        });
        acts.appendChild(rv);
      }
      if (type === R.TYPE.URL) acts.appendChild(actionButton('open', 'detail.openUrl', function () { openUrl(f.value); }));
      if (type === R.TYPE.EMAIL) acts.appendChild(actionButton('mail', 'detail.writeMail', function () { openMail(f.value); }));
      acts.appendChild(actionButton('copy', 'detail.copy', function () { copyValue(f.value, secret); }));
    }
    row.appendChild(acts);
    return row;
  }

  function copyValue(value, secret) {
    QV.copySecret(value);
    QV.toast(t(secret ? 'detail.copiedSecret' : 'detail.copied'));
  }

  function openUrl(value) {
    var v = String(value).replace(/^\s+|\s+$/g, '');
    if (!/^[a-z][a-z0-9+.\-]*:/i.test(v)) v = 'http://' + v;
    if (!/^(https?|ftp):\/\//i.test(v)) {
      QV.toast(t('detail.badUrl'), 'error');
      return;
    }
    B.win('OpenNewWin', [v], null);
  }

  function openMail(value) {
    var v = String(value).replace(/^\s+|\s+$/g, '');
    if (!/^[^\s@:\/?]+@[^\s@:\/?]+$/.test(v)) {
      QV.toast(t('detail.badMail'), 'error');
      return;
    }
    B.win('OpenNewWin', ['mailto:' + v], null);
  }

  /* ---- changes ---- */

  function save(rec) {
    var ok = !!B.app('updatePasswordData', [JSON.stringify(R.toVault(rec, false))], false);
    if (ok) {
      rec.ts = Date.now();
      touched(rec);
    }
    return ok;
  }

  function afterChange(rec) {
    renderSidebar();
    refreshList(true);
    if (rec && state.currentId === rec.id && !state.editing) {
      var still = state.shown.indexOf(rec) >= 0;
      if (!still) selectNear();
    }
  }

  function selectNear() {
    var i = Math.min(Math.max(list.selected, 0), state.shown.length - 1);
    if (i >= 0) list.select(i, 'code');
    else showRecord(null);
  }

  function toggleStar(rec) {
    var copy = R.clone(rec);
    copy.star = !rec.star;
    if (!save(copy)) return failed();
    rec.star = copy.star;
    touched(rec);
    afterChange(rec);
    if (state.currentId === rec.id) showRecord(rec);
  }

  function setDeleted(rec, deleted) {
    var copy = R.clone(rec);
    copy.deleted = deleted;
    if (!save(copy)) return failed();
    rec.deleted = deleted;
    rec.ts = copy.ts;
    touched(rec);
    var idx = list.selected;
    renderSidebar();
    refreshList(true);
    if (state.shown.indexOf(rec) < 0) {
      if (state.shown.length) list.select(Math.min(idx, state.shown.length - 1), 'code');
      else showRecord(null);
    } else {
      showRecord(rec);
    }
    QV.toast(t(deleted ? 'detail.movedToTrash' : 'detail.restored'));
  }

  function deleteForever(rec) {
    var sure = QV.confirm({
      title: t('detail.deleteForever'),
      message: t('detail.deleteForeverAsk', [rec.title || t('main.untitled')]),
      ok: t('detail.deleteForever'),
      danger: true
    });
    if (!sure) return;
    if (!B.app('deletePasswordData', [rec.id], false)) return failed();
    removeLocal(rec);
    var idx = list.selected;
    renderSidebar();
    refreshList(false);
    if (state.shown.length) list.select(Math.min(idx, state.shown.length - 1), 'code');
    else showRecord(null);
  }

  function removeLocal(rec) {
    var i = state.records.indexOf(rec);
    if (i >= 0) state.records.splice(i, 1);
    delete state.byId[rec.id];
    if (state.currentId === rec.id) state.currentId = null;
  }

  function emptyTrash() {
    var n = countIn(TRASH);
    if (!n) return;
    var sure = QV.confirm({
      title: t('main.emptyTrash'),
      message: t('main.emptyTrashAsk', [n]),
      ok: t('main.emptyTrash'),
      danger: true
    });
    if (!sure) return;
    if (!B.app('emptyTrash', [], false)) return failed();
    state.records = state.records.filter(function (r) {
      if (r.deleted) delete state.byId[r.id];
      return !r.deleted;
    });
    state.currentId = null;
    renderSidebar();
    refreshList(false);
  }

  function failed() {
    QV.tell(t('app.name'), t('main.saveFailed'), 'error');
    return false;
  }

  /* ---- labels ---- */

  function addLabel() {
    var r = QV.ask({ title: t('main.addLabel'), message: t('label.askNew'), input: { label: t('label.name'), maxLength: 50 } });
    if (!r.ok || !r.value) return;
    var name = String(r.value);
    var existing = null;
    state.labels.forEach(function (l) { if (l.name === name) existing = l.id; });
    var id = Number(B.app('addNewLabel', [name], -1));
    if (id < 0) return failed();
    if (existing === null) state.labels.push({ id: String(id), name: name });
    else QV.toast(t('label.exists'));
    chooseView(String(id));
  }

  function renameLabel(id) {
    var old = labelName(id);
    if (old === null) return;
    var r = QV.ask({ title: t('main.renameLabel'), message: t('label.askRename', [old]), input: { label: t('label.name'), value: old, maxLength: 50 } });
    if (!r.ok || !r.value || r.value === old) return;
    if (!B.app('renameLabel', [id, String(r.value)], false)) return failed();
    state.labels.forEach(function (l) { if (l.id === id) l.name = String(r.value); });
    renderSidebar();
    refreshList(true);
  }

  function deleteLabel(id) {
    var name = labelName(id);
    if (name === null) return;
    var sure = QV.confirm({ title: t('main.deleteLabel'), message: t('label.askDelete', [name]), ok: t('main.deleteLabel'), danger: true });
    if (!sure) return;
    if (!B.app('deleteLabel', [id], false)) return failed();
    state.labels = state.labels.filter(function (l) { return l.id !== id; });
    if (state.view === id) state.view = ALL;
    B.app('setLastOpenLabelID', [state.view], null);
    renderSidebar();
    refreshList(true);
  }

  /* ---- editor ---- */

  function editorContext() {
    return {
      labels: state.labels,
      fieldNames: state.fieldNames,
      onSave: finishEdit,
      onCancel: function (rec) {
        state.editing = false;
        if (rec && rec.id && state.byId[rec.id]) showRecord(state.byId[rec.id]);
        else selectNear();
      }
    };
  }

  function openEditor(rec, isNew) {
    state.editing = true;
    $('#detailEmpty').className = 'detail-empty hidden';
    $('#view').className = 'detail-view hidden';
    var box = $('#edit');
    box.className = 'detail-edit';
    QV.Editor.open(box, rec, isNew, editorContext());
  }

  function editRecord(rec) {
    if (!rec.readable) return;
    openEditor(R.clone(rec), false);
  }

  function newRecord() {
    if (!confirmLeaveEditor()) return;
    var labels = [];
    if (state.view !== ALL && state.view !== STARRED && state.view !== TRASH) labels.push(state.view);
    var T = R.TYPE;
    var rec = {
      id: '', title: '', deleted: false, star: state.view === STARRED, labels: labels, color: '', icon: '', ts: 0, ext: '',
      fields: [
        { title: t('field.username'), type: T.TEXT, value: '', expire: '0' },
        { title: t('field.password'), type: T.PASSWORD, value: '', expire: '0' },
        { title: t('field.website'), type: T.URL, value: '', expire: '0' }
      ],
      notes: [], readable: true, search: null
    };
    list.selected = -1;
    list.render();
    openEditor(rec, true);
  }

  function finishEdit(rec, isNew) {
    rememberFieldNames(rec);
    if (isNew) {
      var body = R.toVault(rec, false);
      var id = Number(B.app('addPasswordData', [JSON.stringify([body])], -1));
      if (id < 0) {
        failed();
        return false;
      }
      rec.id = String(id);
      rec.ts = Date.now();
      /* a new record is never starred in the vault: set the star with an update */
      if (rec.star && !save(rec)) rec.star = false;
      touched(rec);
      state.records.push(rec);
      state.byId[rec.id] = rec;
    } else {
      if (!save(rec)) {
        failed();
        return false;
      }
      var old = state.byId[rec.id];
      var i = state.records.indexOf(old);
      if (i >= 0) state.records[i] = rec;
      state.byId[rec.id] = rec;
    }
    state.editing = false;
    state.currentId = rec.id;
    if (!inView(rec, state.view)) state.view = ALL;
    if (state.query && !matches(rec, state.query.toLowerCase().split(/\s+/).filter(function (w) { return w; }))) {
      state.query = '';
      $('#search').value = '';
      $('#searchClear').className = 'iconbtn hidden';
    }
    renderSidebar();
    refreshList(true);
    showRecord(rec);
    QV.toast(t('editor.saved'));
    return true;
  }

  function rememberFieldNames(rec) {
    rec.fields.forEach(function (f) {
      var name = f.title.replace(/^\s+|\s+$/g, '');
      if (!name || state.fieldNames.indexOf(name) >= 0 || QV.Editor.isPresetName(name)) return;
      if (B.app('addFieldData', [name], false)) state.fieldNames.push(name);
    });
  }

  function confirmLeaveEditor() {
    if (!state.editing) return true;
    if (!QV.Editor.isDirty()) {
      QV.Editor.close();
      state.editing = false;
      return true;
    }
    var sure = QV.confirm({ title: t('editor.discardTitle'), message: t('editor.discardAsk'), ok: t('editor.discard'), danger: true });
    if (sure) {
      QV.Editor.close();
      state.editing = false;
    }
    return sure;
  }

  /* ---- menu and dialogs ---- */

  function toggleMenu(show) {
    var menu = $('#menu');
    var open = menu.className.indexOf('hidden') < 0;
    if (show === undefined) show = !open;
    if (show) {
      var btn = $('#btnMenu');
      var r = btn.getBoundingClientRect();
      menu.className = 'menu';
      menu.style.top = (r.bottom + 4) + 'px';
      menu.style.left = Math.max(8, r.right - menu.offsetWidth) + 'px';
      var first = menu.querySelector('button');
      if (first) first.focus();
    } else {
      menu.className = 'menu hidden';
    }
  }

  function menuKeys(menu, ev, onClose) {
    var items = Array.prototype.slice.call(menu.querySelectorAll('button'));
    var i = items.indexOf(document.activeElement);
    if (ev.keyCode === 40 || ev.keyCode === 38) {
      ev.preventDefault();
      i = ev.keyCode === 40 ? (i + 1) % items.length : (i <= 0 ? items.length - 1 : i - 1);
      items[i].focus();
    } else if (ev.keyCode === 27) {
      ev.preventDefault();
      onClose();
    }
  }

  function runCommand(cmd) {
    toggleMenu(false);
    if (cmd !== 'lock' && cmd !== 'quit' && !confirmLeaveEditor()) return;
    switch (cmd) {
      case 'options': return openOptions();
      case 'password': return QV.showDialog('changepwd.html', { email: B.app('getLastLoginEmail', [], '') });
      case 'generator': return QV.showDialog('generator.html', { use: false });
      case 'backup': return backup();
      case 'restore': return restore();
      case 'export': return exportData();
      case 'import': return importData();
      case 'sync': return sync();
      case 'about': return QV.showDialog('about.html', {});
      case 'lock': return lock();
      case 'quit': return B.win('quitApp', [], null);
    }
  }

  function openOptions() {
    var r = QV.showDialog('options.html', {});
    if (!r.ok || !r.value || typeof r.value !== 'object') return;
    /* saved through this window's object, so the main window applies them (and restarts when asked) */
    B.app('setOptions', [JSON.stringify(r.value)], null);
    QV.toast(t('options.saved'));
  }

  function backup() {
    var r = QV.showDialog('backup.html', {});
    if (!r.ok) return;
    var path = String(B.app('BackupQVLDFile', [], '') || '');
    if (path) QV.tell(t('backup.title'), t('backup.done', [path]));
  }

  function restore() {
    var r = QV.showDialog('restore.html', {});
    if (!r.ok) return;
    var path = String(B.app('openExistQVLData', [], '') || '');
    if (!path) return;
    var code = Number(B.app('recoverQVLData', [path], 2));
    if (code === 0) {
      QV.tell(t('restore.title'), t('restore.done'));
      B.win('restartApp', [], null);
    } else if (code === 1) {
      QV.tell(t('restore.title'), t('restore.notVault', [path]), 'error');
    } else {
      QV.tell(t('restore.title'), t('restore.noPath'), 'error');
    }
  }

  function exportData() {
    var r = QV.showDialog('export.html', {});
    if (!r.ok) return;
    var ok = !!B.win('ExportToFile', [], false);
    if (ok) QV.toast(t('export.done'));
    else QV.tell(t('export.title'), t('export.notDone'), 'error');
  }

  function importData() {
    var r = QV.showDialog('import.html', {});
    if (!r.ok || !r.value) return;
    var path = String(r.value);
    var m = /\.([^.\/\\]+)$/.exec(path);
    var ext = m ? m[1].toUpperCase() : '';
    var type = ext === 'CSV' ? 'CSV' : (ext === 'QVLE' ? 'QVLE' : '');
    if (!type) {
      QV.tell(t('import.title'), t('import.badType'), 'error');
      return;
    }
    var before = state.records.length;
    var ok = !!B.win('ImportFromFile', [path, type], false);
    loadAll();
    var added = Math.max(0, state.records.length - before);
    if (ok) QV.tell(t('import.title'), t('import.done', [added]));
    else QV.tell(t('import.title'), t('import.failed', [added]), 'error');
  }

  function sync() {
    if (!B.has('QVLSyncAdapter', 'ShowSyncDialog')) {
      QV.toast(t('sync.unavailable'), 'error');
      return;
    }
    B.call('QVLSyncAdapter', 'ShowSyncDialog', [], null);
    loadAll();
  }

  /*
   * "Lock" from the menu: the page drops what it shows and holds, and the window hides. Coming
   * back always asks for the master password first; the window then shows again and this page
   * reads the vault anew when it gets the focus.
   */
  function lock() {
    if (!confirmLeaveEditor()) return;
    dropData();
    state.lockedByPage = true;
    B.win('HideWin', [], null);
  }

  /* Everything the page shows or holds of the vault goes: list, detail, editor, revealed values. */
  function dropData() {
    if (state.editing || QV.Editor.isDirty()) QV.Editor.close();
    toggleMenu(false);
    state.records = [];
    state.byId = {};
    state.labels = [];
    state.fieldNames = [];
    state.shown = [];
    state.currentId = null;
    state.revealed = {};
    state.editing = false;
    state.query = '';
    $('#search').value = '';
    $('#searchClear').className = 'iconbtn hidden';
    list.setItems([], false);
    list.clearRows();
    showRecord(null);
    renderSidebar();
    $('#listTitle').textContent = '';
    $('#listCount').textContent = '';
    $('#loadMsg').className = 'msg error hidden';
    QV.dropClipboard();
    state.locked = true;
  }

  function readAgain() {
    state.locked = false;
    state.lockedByPage = false;
    state.view = String(B.app('getLastOpenLabelID', [], ALL) || ALL);
    loadAll();
    if (state.shown.length) list.select(0, 'code');
    $('#list').focus();
  }

  /* ---- hooks the native side calls ---- */

  /* the main window dropped the record key and closed the vault (auto-lock) */
  window.onVaultLocked = function () {
    dropData();
    return true;
  };

  /* the master password was given again: the vault is open, read it anew */
  window.onVaultUnlocked = function () {
    readAgain();
    return true;
  };

  window.onHomePage = function () {
    if (state.locked) return true;
    if (state.editing && QV.Editor.isDirty()) return true;   /* keep unsaved work */
    if (state.editing) {
      QV.Editor.close();
      state.editing = false;
    }
    state.query = '';
    $('#search').value = '';
    $('#searchClear').className = 'iconbtn hidden';
    state.view = ALL;
    B.app('setLastOpenLabelID', [ALL], null);
    renderSidebar();
    refreshList(false);
    if (state.shown.length) list.select(0, 'code');
    else showRecord(null);
    return true;
  };

  /* the float window's bar (floatdlg.html) reaches these through parent_top */
  window.QVFloatSearch = function (query) {
    var words = String(query || '').toLowerCase().split(/\s+/).filter(function (w) { return w; });
    var out = [];
    if (!words.length) return '[]';
    var found = state.records.filter(function (r) { return !r.deleted && r.readable && matches(r, words); });
    found.sort(R.compare);
    for (var i = 0; i < found.length && out.length < 8; i++) {
      var r = found[i];
      out.push({ id: r.id, title: r.title, sub: R.subtitle(r), secret: !!R.firstSecret(r), color: r.color, icon: r.icon.length < 20000 ? r.icon : '' });
    }
    return JSON.stringify(out);
  };

  window.QVFloatCopy = function (id) {
    var rec = state.byId[String(id)];
    var s = rec && !rec.deleted ? R.firstSecret(rec) : null;
    if (!s) return '0';
    QV.copySecret(s.value);
    return '1';
  };

  /* dialogs and the float bar copy through here, so the clipboard is cleared after 30 s */
  window.QVCopySecret64 = function (b64) {
    var text = QV.b64.decode(String(b64 || ''));
    if (!text) return '0';
    QV.copySecret(text);
    return '1';
  };

  /*
   * Called in the float page's own key or click handler, never from a timer: while a page timer
   * runs, the engine fires no timer of any page, and the master-password dialog that
   * ReturnMainWin opens needs its timers.
   */
  window.QVReturnFromFloat = function () {
    B.win('ReturnMainWin', [], null);
    return '1';
  };

  window.BrokenApp = function () {
    state.revealed = {};
    if (state.editing) QV.Editor.close();
    showRecord(null);
    return true;
  };

  /* ---- start ---- */

  function setSearch(q) {
    state.query = q;
    $('#searchClear').className = 'iconbtn' + (q ? '' : ' hidden');
    refreshList(true);
    if (list.selected < 0 && state.shown.length && !state.editing) list.select(0, 'code');
  }

  QV.ready(function () {
    bar = QV.titlebar($('#bar'), {
      maximise: true,
      onMaxChange: function (max) {
        document.body.className = max ? 'maximised' : '';
        var b = $('#btnMax');
        QV.clear(b);
        b.appendChild(QV.icon(max ? 'restorewin' : 'maximize'));
        var tip = t(max ? 'main.restoreWin' : 'main.maximise');
        b.setAttribute('title', tip);
        b.setAttribute('aria-label', tip);
      }
    });
    list = new QV.VList($('#list'), $('#listInner'), ROW_HEIGHT, fillRow);
    list.onSelect = function (i, rec, how) {
      if (state.editing && rec && rec.id !== state.currentId) {
        if (!confirmLeaveEditor()) {
          refreshList(true);
          return;
        }
      }
      if (state.currentId !== rec.id || how === 'mouse' || $('#view').className.indexOf('hidden') >= 0) showRecord(rec);
    };
    $('#listInner').addEventListener('dblclick', function () {
      var rec = state.currentId ? state.byId[state.currentId] : null;
      if (rec && !rec.deleted && rec.readable && !state.editing) editRecord(rec);
    });
    $('#list').addEventListener('keydown', function (ev) {
      var rec = state.currentId ? state.byId[state.currentId] : null;
      if (!rec) return;
      if (ev.keyCode === 46) {                              /* Delete */
        ev.preventDefault();
        if (rec.deleted) deleteForever(rec);
        else setDeleted(rec, true);
      } else if (ev.keyCode === 13) {                       /* Enter: copy the password */
        ev.preventDefault();
        var s = R.firstSecret(rec);
        if (s) copyValue(s.value, true);
      }
    });

    $('#btnMin').addEventListener('click', function () { B.win('MainMiniSizeWin', [], null); });
    $('#btnMax').addEventListener('click', function () { bar.toggleMax(); });
    $('#btnClose').addEventListener('click', function () { B.win('HideWin', [], null); });
    $('#btnFloat').addEventListener('click', function () { B.win('MiniszieToFloatWin', [], null); });
    $('#btnNew').addEventListener('click', newRecord);
    $('#btnSync').addEventListener('click', function () { if (confirmLeaveEditor()) sync(); });
    $('#btnMenu').addEventListener('click', function (ev) {
      ev.stopPropagation();
      toggleMenu();
    });
    $('#btnAddLabel').addEventListener('click', addLabel);
    $('#btnEmptyTrash').addEventListener('click', emptyTrash);

    var menu = $('#menu');
    menu.addEventListener('click', function (ev) {
      var b = ev.target.closest ? ev.target.closest('button[data-cmd]') : null;
      if (b) runCommand(b.getAttribute('data-cmd'));
    });
    menu.addEventListener('keydown', function (ev) {
      menuKeys(menu, ev, function () {
        toggleMenu(false);
        $('#btnMenu').focus();
      });
    });
    document.addEventListener('mousedown', function (ev) {
      if (ev.target.closest && !ev.target.closest('#menu') && !ev.target.closest('#btnMenu')) toggleMenu(false);
    });

    var search = $('#search');
    var searchTimer = 0;
    search.addEventListener('input', function () {
      clearTimeout(searchTimer);
      searchTimer = setTimeout(function () { setSearch(search.value.replace(/^\s+|\s+$/g, '')); }, 60);
    });
    search.addEventListener('keydown', function (ev) {
      if (ev.keyCode === 27) {
        ev.preventDefault();
        search.value = '';
        setSearch('');
      } else if (ev.keyCode === 40 || ev.keyCode === 13) {
        ev.preventDefault();
        $('#list').focus();
        if (state.shown.length) list.select(list.selected < 0 ? 0 : list.selected, 'key');
      }
    });
    $('#searchClear').addEventListener('click', function () {
      search.value = '';
      setSearch('');
      search.focus();
    });

    document.addEventListener('keydown', function (ev) {
      var ctrl = ev.ctrlKey || ev.metaKey;
      if (ctrl && ev.keyCode === 70) {                      /* Ctrl+F */
        ev.preventDefault();
        search.focus();
        search.select();
      } else if (ctrl && ev.keyCode === 78) {               /* Ctrl+N */
        ev.preventDefault();
        newRecord();
      }
    });

    /* shown again after the page's own lock: the master password has been given */
    window.addEventListener('focus', function () {
      if (state.lockedByPage) readAgain();
    });

    readAgain();
  });
})();
