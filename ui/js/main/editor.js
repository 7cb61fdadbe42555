/*
 * The record editor in the detail pane: title, icon and its colour, labels, typed fields
 * and notes, scrolling above a bar that keeps Save and Cancel in view. It works on a copy of
 * the record; saving hands the edited copy to ctx.onSave, cancelling calls ctx.onCancel.
 * ctx.labels and ctx.fieldNames are read, never changed.
 * A password field shows zxcvbn's estimate of what is typed and warns when another record
 * already uses it; a one-time code field shows what the program read from the pasted link or
 * secret (issuer, account, digits, period), or why it could not.
 */
(function () {
  'use strict';
  var QV = window.QV;
  var B = QV.bridge;
  var R = QV.records;
  var el = QV.el;
  var t = QV.t;
  var T = R.TYPE;

  var MAX_ICON_CHARS = 350000;
  var TYPES = [T.TEXT, T.PASSWORD, T.URL, T.EMAIL, T.NUMBER, T.OTP];
  var PRESETS = [
    { key: 'field.username', type: T.TEXT },
    { key: 'field.password', type: T.PASSWORD },
    { key: 'field.website', type: T.URL },
    { key: 'field.email', type: T.EMAIL },
    { key: 'field.pin', type: T.NUMBER },
    { key: 'field.otp', type: T.OTP },
    { key: 'field.text', type: T.TEXT }
  ];

  var cur = null;   /* { box, scroll, rec, isNew, ctx, start, keyHandler } */
  var USES_DELAY_MS = 300;

  /* What an attacker may know of the record: its title and its visible values. */
  function userInputs(rec) {
    var out = [rec.title];
    for (var i = 0; i < rec.fields.length; i++) {
      var f = rec.fields[i];
      if (f.value && !R.isHidden(f)) out.push(f.value);
    }
    return out;
  }

  /* The estimate of a password field's value, with the other records that use it (asked a moment after typing stops). */
  function passwordHint(box, f) {
    var timer = 0;
    var update = function () {
      var info = QV.estimate(f.value, userInputs(cur.rec));
      QV.showEstimate(box, info, box.uses || null);
      if (timer) clearTimeout(timer);
      timer = 0;
      if (!f.value) return;
      var rec = cur.rec;
      timer = setTimeout(function () {
        timer = 0;
        if (!cur || cur.rec !== rec) return;
        var uses = QV.parse.json(String(B.app('getPasswordUses', [f.value, rec.id || ''], '') || ''));
        box.uses = Array.isArray(uses) ? uses : [];
        QV.showEstimate(box, QV.estimate(f.value, userInputs(rec)), box.uses);
      }, USES_DELAY_MS);
    };
    return function () {
      box.uses = null;
      update();
    };
  }

  /* What the program reads from a one-time code field's value: "Issuer · account · 6 digits · 30 s", or the error. */
  function codeHint(box, f) {
    QV.clear(box);
    if (!f.value.trim()) {
      box.className = 'otp-parsed muted';
      box.textContent = t('otp.pasteHint');
      return;
    }
    var info = QV.parse.json(String(B.app('getOneTimeCode', [f.value], '') || ''));
    if (!info || !info.ok) {
      box.className = 'otp-parsed msg error';
      box.textContent = info && info.error ? QV.lt(info.error) : t('otp.unavailable');
      return;
    }
    var parts = [];
    if (info.issuer) parts.push(info.issuer);
    if (info.account) parts.push(info.account);
    parts.push(info.steam ? t('otp.steam') : t('otp.digits', [info.digits]));
    parts.push(t('otp.period', [info.period]));
    if (info.algorithm && info.algorithm !== 'SHA1') parts.push(info.algorithm);
    box.className = 'otp-parsed ok';
    box.textContent = t('otp.understood', [parts.join(' · ')]);
  }

  function snapshot(rec) {
    return JSON.stringify([rec.title, rec.color, rec.icon, rec.labels.slice().sort(), rec.fields, rec.notes, rec.star]);
  }

  function isPresetName(name) {
    for (var i = 0; i < PRESETS.length; i++) if (t(PRESETS[i].key) === name) return true;
    return false;
  }

  function guessType(name) {
    for (var i = 0; i < PRESETS.length; i++) if (t(PRESETS[i].key) === name) return PRESETS[i].type;
    return R.effectiveType({ title: name, type: T.GENERIC });
  }

  function open(box, rec, isNew, ctx) {
    close();
    /* generic imported fields become text or password fields from here on */
    rec.fields.forEach(function (f) { f.type = R.effectiveType(f); });
    cur = { box: box, scroll: null, rec: rec, isNew: isNew, ctx: ctx, start: null, keyHandler: null };
    render();
    cur.start = snapshot(rec);
    cur.keyHandler = function (ev) {
      if (!cur) return;
      if ((ev.ctrlKey || ev.metaKey) && ev.keyCode === 83) {       /* Ctrl+S */
        ev.preventDefault();
        save();
      } else if (ev.keyCode === 27 && !document.querySelector('.menu:not(.hidden)')) {
        ev.preventDefault();
        cancel();
      }
    };
    document.addEventListener('keydown', cur.keyHandler);
    var title = box.querySelector('.e-title');
    if (title) title.focus();
  }

  function close() {
    if (!cur) return;
    document.removeEventListener('keydown', cur.keyHandler);
    QV.clear(cur.box);
    cur.box.className = 'detail-edit hidden';
    hideFieldMenu();
    cur = null;
  }

  function isDirty() {
    return !!cur && snapshot(cur.rec) !== cur.start;
  }

  /* The title field focused with its text chosen (F2: typing replaces it). */
  function selectTitle() {
    var title = cur ? cur.box.querySelector('.e-title') : null;
    if (!title) return;
    title.focus();
    title.select();
  }

  function render() {
    var rec = cur.rec;
    QV.clear(cur.box);
    var box = el('div', { className: 'e-scroll' });
    cur.scroll = box;
    cur.box.appendChild(box);

    /* icon, title and labels */
    var head = el('div', { className: 'e-head' });
    var iconbox = el('div', { className: 'e-iconbox' });
    var icon = R.iconNode(rec, 64);
    icon.setAttribute('tabindex', '0');
    icon.setAttribute('role', 'button');
    icon.setAttribute('title', t('editor.chooseImage'));
    icon.setAttribute('aria-label', t('editor.chooseImage'));
    icon.addEventListener('click', chooseImage);
    icon.addEventListener('keydown', function (ev) { if (ev.keyCode === 13 || ev.keyCode === 32) { ev.preventDefault(); chooseImage(); } });
    iconbox.appendChild(icon);
    var sw = el('div', { className: 'swatches' });
    R.PALETTE.forEach(function (c) {
      var chosen = R.colorOf(rec) === c;
      var b = el('button', { className: 'swatch' + (chosen ? ' sel' : ''), title: t('editor.colour'), 'aria-label': t('editor.colour') + ' ' + c, 'aria-pressed': chosen ? 'true' : 'false' });
      b.style.backgroundColor = c;
      b.addEventListener('click', function () {
        rec.color = c;
        keepFocusRender('.swatch.sel');
      });
      sw.appendChild(b);
    });
    iconbox.appendChild(sw);
    if (rec.icon) {
      var rm = el('button', { className: 'btn link' }, t('editor.removeImage'));
      rm.addEventListener('click', function () {
        rec.icon = '';
        keepFocusRender('.e-iconbox .rec-icon');
      });
      iconbox.appendChild(rm);
    }
    head.appendChild(iconbox);

    var main = el('div', { className: 'e-main' });
    var titleLabel = el('label', { className: 'label', 'for': 'eTitle' }, t('editor.title'));
    var title = el('input', { className: 'input e-title', id: 'eTitle', type: 'text', maxlength: '100', spellcheck: 'false' });
    title.value = rec.title;
    title.setAttribute('placeholder', t('editor.titlePh'));
    title.addEventListener('input', function () {
      rec.title = title.value;
      title.className = 'input e-title';
    });
    main.appendChild(titleLabel);
    main.appendChild(title);
    if (cur.ctx.labels.length) {
      var labs = el('div', { className: 'e-labels' });
      cur.ctx.labels.forEach(function (l) {
        var lab = el('label');
        var cb = el('input', { type: 'checkbox' });
        cb.checked = rec.labels.indexOf(l.id) >= 0;
        cb.addEventListener('change', function () {
          var i = rec.labels.indexOf(l.id);
          if (cb.checked && i < 0) rec.labels.push(l.id);
          if (!cb.checked && i >= 0) rec.labels.splice(i, 1);
        });
        lab.appendChild(cb);
        var dot = el('span', { className: 'dot' });
        dot.style.backgroundColor = R.labelColor(l.id);
        lab.appendChild(dot);
        lab.appendChild(document.createTextNode(l.name));
        labs.appendChild(lab);
      });
      main.appendChild(labs);
    }
    head.appendChild(main);
    box.appendChild(head);

    /* fields */
    box.appendChild(el('div', { className: 'card-title' }, t('editor.fields')));
    var card = el('div', { className: 'card' });
    rec.fields.forEach(function (f, i) { card.appendChild(fieldEditor(f, i)); });
    var addRow = el('div', { className: 'e-add' });
    var add = el('button', { className: 'btn link', id: 'eAddField' });
    add.appendChild(QV.icon('plus'));
    add.appendChild(document.createTextNode(t('editor.addField')));
    add.addEventListener('click', function (ev) {
      ev.stopPropagation();
      showFieldMenu(add);
    });
    addRow.appendChild(add);
    card.appendChild(addRow);
    box.appendChild(card);

    /* notes */
    box.appendChild(el('div', { className: 'card-title' }, t('detail.notes')));
    var notes = el('div', { className: 'e-notes' });
    if (!rec.notes.length) rec.notes.push('');
    rec.notes.forEach(function (n, i) {
      var ta = el('textarea', { className: 'input', rows: '4' });
      ta.value = n;
      ta.setAttribute('placeholder', t('editor.notePh'));
      ta.setAttribute('aria-label', t('detail.notes'));
      ta.addEventListener('input', function () { rec.notes[i] = ta.value; });
      notes.appendChild(ta);
    });
    box.appendChild(notes);

    var bar = el('div', { className: 'e-bar' });
    var msg = el('div', { className: 'msg', id: 'eMsg', role: 'alert' });
    bar.appendChild(msg);
    var foot = el('div', { className: 'e-foot' });
    var saveBtn = el('button', { className: 'btn primary' }, t('editor.save'));
    saveBtn.addEventListener('click', save);
    var cancelBtn = el('button', { className: 'btn' }, t('common.cancel'));
    cancelBtn.addEventListener('click', cancel);
    foot.appendChild(saveBtn);
    foot.appendChild(cancelBtn);
    foot.appendChild(el('span', { className: 'spacer' }));
    foot.appendChild(el('span', { className: 'muted' }, t('editor.keys')));
    bar.appendChild(foot);
    cur.box.appendChild(bar);
  }

  /* re-render and put the focus back on a matching element */
  function keepFocusRender(sel) {
    var scroll = cur.scroll ? cur.scroll.scrollTop : 0;
    render();
    cur.scroll.scrollTop = scroll;
    var n = cur.box.querySelector(sel);
    if (n) n.focus();
  }

  function fieldEditor(f, i) {
    var rec = cur.rec;
    var row = el('div', { className: 'e-field' });
    var top = el('div', { className: 'e-ftop' });

    var title = el('input', { className: 'input e-ftitle', type: 'text', maxlength: '40', spellcheck: 'false', 'aria-label': t('editor.fieldName') });
    title.value = f.title;
    title.setAttribute('placeholder', t('editor.fieldName'));
    title.addEventListener('input', function () { f.title = title.value; });
    top.appendChild(title);

    var sel = el('select', { className: 'input', 'aria-label': t('editor.fieldType') });
    TYPES.forEach(function (code) {
      var o = el('option', { value: code }, t('type.' + code));
      if (code === f.type) o.selected = true;
      sel.appendChild(o);
    });
    sel.addEventListener('change', function () {
      f.type = sel.value;
      keepFocusRender('.e-field:nth-of-type(' + (i + 1) + ') select');
    });
    top.appendChild(sel);

    var acts = el('div', { className: 'f-acts' });
    function act(icon, key, fn, disabled) {
      acts.appendChild(QV.iconButton(icon, key, fn, { disabled: disabled }));
    }
    act('up', 'editor.moveUp', function () { move(i, -1); }, i === 0);
    act('down', 'editor.moveDown', function () { move(i, 1); }, i === rec.fields.length - 1);
    act('close', 'editor.removeField', function () {
      rec.fields.splice(i, 1);
      keepFocusRender('#eAddField');
    });
    top.appendChild(acts);
    row.appendChild(top);

    var wrap = el('div', { className: 'e-fvalue' });
    var secret = f.type === T.PASSWORD || f.type === T.OTP;
    var value = el('input', { className: 'input' + (secret ? ' secretin' : ''), type: secret ? 'password' : 'text', spellcheck: 'false', autocomplete: 'off', 'aria-label': f.title || t('editor.value') });
    value.value = f.value;
    value.setAttribute('placeholder', t('editor.value'));
    var hint = el('div', { className: 'zx hidden' });
    var refresh = f.type === T.PASSWORD ? passwordHint(hint, f) : f.type === T.OTP ? function () { codeHint(hint, f); } : null;
    if (f.type === T.OTP) value.setAttribute('placeholder', t('otp.placeholder'));
    value.addEventListener('input', function () {
      f.value = value.value;
      value.className = 'input' + (secret ? ' secretin' : '');
      if (refresh) refresh();
    });
    wrap.appendChild(value);
    if (secret) {
      var btns = el('div', { className: 'inbtns' });
      var rv = QV.iconButton('eye', 'editor.reveal');
      QV.revealButton(rv, [value], { show: 'editor.reveal', hide: 'editor.hide' });
      btns.appendChild(rv);
      if (f.type === T.PASSWORD) {
        var gen = QV.iconButton('dice', 'editor.generate', function () {
          var r = QV.showDialog('generator.html', { use: true, exceptId: cur.rec.id || '' });
          if (r.ok && typeof r.value === 'string' && r.value) {
            f.value = r.value;
            value.value = r.value;
            value.focus();
            if (refresh) refresh();
          }
        });
        btns.appendChild(gen);
      }
      wrap.appendChild(btns);
    }
    row.appendChild(wrap);
    if (refresh) {
      row.appendChild(hint);
      if (f.value || f.type === T.OTP) refresh();
    }
    return row;
  }

  function move(i, d) {
    var fl = cur.rec.fields;
    var j = i + d;
    if (j < 0 || j >= fl.length) return;
    var x = fl[i];
    fl[i] = fl[j];
    fl[j] = x;
    keepFocusRender('.e-field:nth-of-type(' + (j + 1) + ') .e-ftitle');
  }

  function addField(name, type) {
    cur.rec.fields.push({ title: name, type: type, value: '', expire: '0' });
    hideFieldMenu();
    keepFocusRender('.e-field:nth-of-type(' + cur.rec.fields.length + ') .e-fvalue input');
  }

  function showFieldMenu(anchor) {
    var menu = document.getElementById('fieldMenu');
    QV.clear(menu);
    PRESETS.forEach(function (p) {
      var b = el('button', { role: 'menuitem' });
      b.appendChild(QV.icon(p.type === T.PASSWORD ? 'key' : p.type === T.URL ? 'link' : p.type === T.EMAIL ? 'mail' : p.type === T.OTP ? 'clock' : 'edit'));
      b.appendChild(document.createTextNode(t(p.key)));
      b.addEventListener('click', function () { addField(p.key === 'field.text' ? '' : t(p.key), p.type); });
      menu.appendChild(b);
    });
    var own = cur.ctx.fieldNames.filter(function (n) { return !isPresetName(n); });
    if (own.length) {
      menu.appendChild(el('div', { className: 'menu-sep' }));
      menu.appendChild(el('div', { className: 'menu-label' }, t('editor.savedNames')));
      own.slice(0, 12).forEach(function (n) {
        var b = el('button', { role: 'menuitem' }, n);
        b.addEventListener('click', function () { addField(n, guessType(n)); });
        menu.appendChild(b);
      });
    }
    menu.className = 'menu';
    var r = anchor.getBoundingClientRect();
    var top = r.bottom + 4;
    if (top + menu.offsetHeight > window.innerHeight - 8) top = Math.max(8, r.top - menu.offsetHeight - 4);
    menu.style.top = top + 'px';
    menu.style.left = r.left + 'px';
    var first = menu.querySelector('button');
    if (first) first.focus();
    menu.onkeydown = function (ev) {
      QV.menuKeys(menu, ev, function () {
        hideFieldMenu();
        anchor.focus();
      });
    };
    setTimeout(function () {
      document.addEventListener('mousedown', outside);
    }, 0);
  }

  function outside(ev) {
    if (ev.target.closest && ev.target.closest('#fieldMenu')) return;
    hideFieldMenu();
  }

  function hideFieldMenu() {
    var menu = document.getElementById('fieldMenu');
    if (menu) menu.className = 'menu hidden';
    document.removeEventListener('mousedown', outside);
  }

  function chooseImage() {
    if (B.app('getIsFirstUseAddImage', [], false)) {
      QV.tell(t('editor.imageTitle'), t('editor.imageHint'));
      B.app('setIsFirstUseAddImage', [], null);
    }
    var data = String(B.app('OpenImage', [], '') || '');
    if (!data) return;
    if (!R.isImageUrl(data)) {
      QV.tell(t('editor.imageTitle'), t('editor.imageBad'), 'error');
      return;
    }
    if (data.length > MAX_ICON_CHARS) {
      QV.tell(t('editor.imageTitle'), t('editor.imageBig'), 'error');
      return;
    }
    cur.rec.icon = data;
    keepFocusRender('.e-iconbox .rec-icon');
  }

  function fail(sel, key) {
    var msg = document.getElementById('eMsg');
    QV.setMsg(msg, t(key));
    var n = sel ? cur.box.querySelector(sel) : null;
    if (n) {
      n.className += ' bad';
      n.focus();
    }
    return false;
  }

  function validate() {
    var rec = cur.rec;
    rec.title = rec.title.trim();
    if (!rec.title) return fail('.e-title', 'editor.needTitle');
    for (var i = 0; i < rec.fields.length; i++) {
      var f = rec.fields[i];
      f.title = f.title.trim();
      if (!f.title) f.title = t('type.' + f.type);
      var sel = '.e-field:nth-of-type(' + (i + 1) + ') .e-fvalue input';
      if (f.type === T.NUMBER && f.value && !/^[0-9\s+\-.,\/()]*$/.test(f.value)) return fail(sel, 'editor.badNumber');
      if (f.type === T.EMAIL && f.value && !/^[^\s@]+@[^\s@]+$/.test(f.value.trim())) return fail(sel, 'editor.badEmail');
      if (f.type === T.OTP && f.value.trim()) {
        /* a secret that gives no code is not stored: it would show a message instead of a code */
        var otp = QV.parse.json(String(B.app('getOneTimeCode', [f.value], '') || ''));
        if (!otp || !otp.ok) {
          QV.setMsg(document.getElementById('eMsg'), otp && otp.error ? QV.lt(otp.error) : t('otp.unavailable'));
          var n = cur.box.querySelector(sel);
          if (n) {
            n.className += ' bad';
            n.focus();
          }
          return false;
        }
      }
    }
    rec.notes = rec.notes.filter(function (n) { return n.replace(/\s+/g, '') !== ''; });
    return true;
  }

  function save() {
    if (!cur || !validate()) return;
    var c = cur;
    var rec = c.rec;
    rec.search = null;
    if (c.ctx.onSave(rec, c.isNew)) {
      if (cur === c) close();
    } else if (!rec.notes.length) {
      rec.notes.push('');
    }
  }

  function cancel() {
    if (!cur) return;
    if (isDirty()) {
      var sure = QV.confirm({ title: t('editor.discardTitle'), message: t('editor.discardAsk'), ok: t('editor.discard'), danger: true });
      if (!sure) return;
    }
    var c = cur;
    close();
    c.ctx.onCancel(c.rec);
  }

  QV.Editor = { open: open, close: close, isDirty: isDirty, isPresetName: isPresetName, selectTitle: selectTitle };
})();
