/*
 * What every page shares: start-up (texts, icons, the opaque look where the window cannot be
 * see-through), the frameless title bar, the dialog protocol and dialogs that fit their content,
 * messages, confirmations, the keyboard rules of dialogs and menus, copying secrets (the program
 * clears them from the clipboard again), and the password fields' reveal button and strength bar.
 *
 * Dialog protocol. A page opens a dialog page with XPageOpera.ShowHtmlDialog(file, setParamsJS,
 * getReturnJS). setParamsJS calls window.QVSetParams64('<Base64 of the params' JSON>') once the
 * dialog page has loaded;
 * getReturnJS reads window.QVReturnValue(), a JSON text {"ok":bool,"value":...}. A dialog page
 * ends itself with QV.dialog.finish(ok, value): CloseWin(1) when ok, CloseWin(0) otherwise, so
 * a cancelled dialog gives the empty text.
 */
(function () {
  'use strict';
  var QV = window.QV = window.QV || {};
  var B = QV.bridge;

  function $(sel, root) { return (root || document).querySelector(sel); }
  function $all(sel, root) { return Array.prototype.slice.call((root || document).querySelectorAll(sel)); }

  function el(tag, attrs, text) {
    var n = document.createElement(tag);
    if (attrs) {
      for (var k in attrs) {
        if (!Object.prototype.hasOwnProperty.call(attrs, k)) continue;
        if (k === 'className') n.className = attrs[k];
        else n.setAttribute(k, attrs[k]);
      }
    }
    if (text !== undefined && text !== null) n.textContent = String(text);
    return n;
  }

  function clear(n) {
    while (n && n.firstChild) n.removeChild(n.firstChild);
  }

  /* ---- page start ---- */

  var readyFns = [];
  var isReady = false;

  function ready(fn) {
    if (isReady) fn();
    else readyFns.push(fn);
  }

  function start() {
    if (isReady) return;
    QV.i18n.load();
    QV.i18n.apply(document);
    QV.icons.apply(document);
    translateEditMenu();
    /*
     * Without a compositor the window cannot show see-through parts: it is drawn opaque, and
     * the page draws square corners that fill it to the edge.
     */
    if (B.win('WinIsTranslucent', [], true) === false) document.documentElement.className += ' opaque';
    isReady = true;
    var fns = readyFns;
    readyFns = [];
    for (var i = 0; i < fns.length; i++) fns[i]();
    fitDialog();
  }

  /* the editing context menu over input fields (QWebPage::WebAction values) */
  var EDIT_ACTIONS = [[12, 'edit.cut'], [13, 'edit.copy'], [14, 'edit.paste'], [52, 'edit.selectAll'], [42, 'edit.deleteWord']];
  function translateEditMenu() {
    for (var i = 0; i < EDIT_ACTIONS.length; i++) B.win('SetMenuItemText', [EDIT_ACTIONS[i][0], QV.t(EDIT_ACTIONS[i][1])], null);
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else setTimeout(start, 0);

  var declared = null;   /* {w, h}: the size this dialog page declared, and its least height */

  /* The size a native window takes from the page (#XBXFormWidth / #XBXFormHeight). */
  function declareSize(w, h, resizeNow) {
    var pairs = [['XBXFormWidth', w], ['XBXFormHeight', h]];
    for (var i = 0; i < pairs.length; i++) {
      var n = document.getElementById(pairs[i][0]);
      if (!n) {
        n = el('input', { type: 'hidden', id: pairs[i][0] });
        document.body.appendChild(n);
      }
      n.value = String(pairs[i][1]);
    }
    /*
     * Popup and float windows take the size of the page's contents once it has loaded, before
     * they are shown, while their view still has its first, tiny size (100 x 30): so the page
     * itself gets the exact size in pixels (percentages of that view would give a tiny window).
     * The window sizes itself from that; the page need not call ResizeWin.
     */
    if (resizeNow) {
      var html = document.documentElement;
      var body = document.body;
      html.style.width = body.style.width = w + 'px';
      html.style.height = body.style.height = h + 'px';
      body.style.position = 'relative';
      B.win('SetWinResizeable', [false]);
      declared = { w: w, h: h };
    }
  }

  /*
   * A dialog page as tall as its content: it grows when a message or a longer text appears and
   * shrinks back when it goes, never below the height it declared. The window follows at once
   * (keeping its place); before the window is shown, the host takes the new size.
   */
  function fitDialog() {
    var frame = declared ? document.querySelector('.frame') : null;
    if (!frame) return;
    var bottom = frame.style.bottom;
    frame.style.bottom = 'auto';
    var need = Math.ceil(frame.getBoundingClientRect().height);
    frame.style.bottom = bottom;
    var h = Math.max(declared.h, need);
    var body = document.body;
    if (body.style.height === h + 'px') return;
    document.documentElement.style.height = body.style.height = h + 'px';
    var field = document.getElementById('XBXFormHeight');
    if (field) field.value = String(h);
    B.win('FitWinToPage', [declared.w, h], null);
  }

  /* ---- title bar of a frameless window ---- */

  /*
   * A press on the bar starts a window move (MoveWin hands the drag to the window system, which
   * may keep the page from seeing the release and the double click): so a second press close in
   * time and place counts as the double click that maximises or restores the window.
   */
  function titlebar(bar, opts) {
    opts = opts || {};
    var maximised = false;
    var last = { t: 0, x: 0, y: 0 };

    function toggle() {
      if (!opts.maximise) return;
      if (maximised) B.win('ShowRestoreWin', []);
      else B.win('ShowMaxWin', []);
      maximised = !maximised;
      if (opts.onMaxChange) opts.onMaxChange(maximised);
    }

    bar.addEventListener('mousedown', function (ev) {
      if (ev.button !== 0) return;
      if (ev.target.closest && ev.target.closest('button, input, a, select')) return;
      var now = Date.now();
      var again = now - last.t < 450 && Math.abs(ev.screenX - last.x) < 6 && Math.abs(ev.screenY - last.y) < 6;
      last = { t: again ? 0 : now, x: ev.screenX, y: ev.screenY };
      if (again) {
        ev.preventDefault();
        toggle();
      } else if (!maximised) {
        B.win('MoveWin', []);
      }
    });
    return { toggleMax: toggle, isMax: function () { return maximised; } };
  }

  /* ---- dialogs: this page as a dialog ---- */

  var result = { ok: false, value: null };
  var paramsHandlers = [];
  QV.params = null;

  window.QVSetParams = function (p) {
    QV.params = p || {};
    for (var i = 0; i < paramsHandlers.length; i++) paramsHandlers[i](QV.params);
    return true;
  };
  /* the same, with the parameters as Base64 of their UTF-8 JSON text (no quotes or backslashes
     in the script that the host runs) */
  window.QVSetParams64 = function (text) {
    return window.QVSetParams(QV.parse.json(QV.b64.decode(String(text || '')), {}));
  };
  window.QVReturnValue = function () {
    return JSON.stringify(result);
  };

  var dialog = {
    onParams: function (fn) {
      paramsHandlers.push(fn);
      if (QV.params) fn(QV.params);
    },
    finish: function (ok, value) {
      result = { ok: !!ok, value: value === undefined ? null : value };
      B.win('CloseWin', [ok ? 1 : 0]);
    },
    /* Enter runs onEnter (outside text areas and buttons); Escape runs onEscape. */
    keys: function (onEnter, onEscape) {
      document.addEventListener('keydown', function (ev) {
        var tag = ev.target && ev.target.tagName;
        if (ev.keyCode === 27 && onEscape) {
          ev.preventDefault();
          onEscape();
        } else if (ev.keyCode === 13 && onEnter && tag !== 'TEXTAREA' && tag !== 'BUTTON' && tag !== 'A') {
          ev.preventDefault();
          onEnter();
        }
      });
    }
  };

  /* ---- dialogs: opening another page as a dialog ---- */

  function showDialog(file, params) {
    var setJs = "window.QVSetParams64 && window.QVSetParams64('" + QV.b64.encode(JSON.stringify(params || {})) + "');";
    /* the keys go back to where they were once the dialog has gone */
    var back = document.activeElement;
    var text = B.app('ShowHtmlDialog', [file, setJs, 'window.QVReturnValue ? window.QVReturnValue() : ""'], '');
    refocus(back);
    var r = QV.parse.json(String(text || ''), null);
    if (!r || typeof r !== 'object') return { ok: false, value: null };
    return { ok: !!r.ok, value: r.value === undefined ? null : r.value };
  }

  /*
   * A message or question in the dialog page confirm.html.
   * opts: title, message, detail, ok, cancel (false: one button), danger, icon,
   * input ({label, value, placeholder, maxLength}) for a one-line answer.
   */
  function ask(opts) {
    var r = showDialog('confirm.html', opts);
    if (!B.available()) return { ok: false, value: null };
    return r;
  }

  function confirmAsk(opts) {
    return ask(opts).ok;
  }

  function tell(title, message, kind) {
    ask({ title: title, message: message, cancel: false, icon: kind === 'error' ? 'warn' : 'info' });
  }

  /*
   * The e-mail address and master password (or, with askEmail false, the master password
   * alone) in credentials.html. opts: title, message, detail, email, askEmail, ok.
   * {email, password}, or null when cancelled.
   */
  function askCredentials(opts) {
    var r = showDialog('credentials.html', opts);
    if (!r.ok || !r.value || typeof r.value !== 'object' || !r.value.password) return null;
    return { email: String(r.value.email || ''), password: String(r.value.password) };
  }

  /* Focus back on an element that is still in the page and shown (else on the page itself). */
  function refocus(node) {
    if (node && node !== document.body && document.documentElement.contains(node) && node.offsetWidth > 0) node.focus();
    else window.focus();
  }

  /* ---- messages inside the page ---- */

  var TOAST_MS = 2600;
  var TOAST_ACTION_MS = 8000;
  var toastTimer = 0;
  var toastAction = null;

  /*
   * A short message at the bottom of the page. action {label, run}: a button in the message
   * (such as Undo), also run by QV.runToastAction (Ctrl+Z) while the message shows.
   */
  function toast(text, kind, action) {
    var n = document.getElementById('qv-toast');
    if (!n) {
      n = el('div', { id: 'qv-toast', className: 'toast', role: 'status', 'aria-live': 'polite' });
      document.body.appendChild(n);
    }
    clear(n);
    n.appendChild(el('span', { className: 'toast-text' }, text));
    toastAction = action || null;
    if (action) {
      var b = el('button', { className: 'toast-act', type: 'button' }, action.label);
      b.addEventListener('click', function () { runToastAction(); });
      n.appendChild(b);
    }
    var base = 'toast' + (kind === 'error' ? ' error' : '') + (action ? ' act' : '');
    n.className = base + ' show';
    clearTimeout(toastTimer);
    toastTimer = setTimeout(function () {
      n.className = base;
      toastAction = null;
    }, action ? TOAST_ACTION_MS : TOAST_MS);
  }

  /* Runs the action of the message that shows, once; false when there is none. */
  function runToastAction() {
    var action = toastAction;
    if (!action) return false;
    toastAction = null;
    clearTimeout(toastTimer);
    var n = document.getElementById('qv-toast');
    if (n) n.className = 'toast';
    action.run();
    return true;
  }

  function setMsg(node, text, kind) {
    if (!node) return;
    node.textContent = text || '';
    node.className = 'msg' + (text ? ' ' + (kind || 'error') : '');
    fitDialog();
  }

  /*
   * An error in msg is about what the user typed: it goes as soon as one of the fields inside
   * root changes (other messages stay).
   */
  function clearErrorOnInput(root, msg) {
    root.addEventListener('input', function (ev) {
      var tag = ev.target && ev.target.tagName;
      if ((tag === 'INPUT' || tag === 'TEXTAREA') && / error\b/.test(msg.className)) setMsg(msg, '');
    });
  }

  /* Empties an input as typing would, so that what watches it (a strength bar) follows. */
  function clearValue(input) {
    if (!input || input.value === '') return;
    input.value = '';
    input.dispatchEvent(new Event('input', { bubbles: true }));
  }

  /* Lets the page paint (a "working" state) before a blocking native call. */
  function later(fn, ms) {
    setTimeout(fn, ms === undefined ? 40 : ms);
  }

  /* ---- clipboard: secrets the program takes off it again ---- */

  /*
   * Copies a secret. The program clears it from the clipboard after 30 seconds, and when it
   * locks or ends, if the clipboard still holds it; so a page that goes away leaves nothing.
   */
  function copySecret(text) {
    if (B.has('XPageOpera', 'CopySecretToClipboard')) B.app('CopySecretToClipboard', [String(text)], null);
    else B.app('CopyTextToClipbord', [String(text)], null);
  }

  /* Clears the clipboard now when it still holds a secret the program put there. */
  function dropClipboard() {
    B.app('ClearSecretFromClipboard', [], null);
  }

  /*
   * A button with a line icon and a tool tip (the text of key, also its accessible name).
   * opts: on (pressed look, filled icon), disabled, tabindex.
   */
  function iconButton(icon, key, onClick, opts) {
    opts = opts || {};
    var attrs = { className: 'iconbtn' + (opts.on ? ' on' : ''), title: QV.t(key), 'aria-label': QV.t(key) };
    if (opts.tabindex !== undefined) attrs.tabindex = String(opts.tabindex);
    var b = el('button', attrs);
    b.appendChild(QV.icon(icon, !!opts.on));
    if (opts.disabled) b.disabled = true;
    if (onClick) b.addEventListener('click', onClick);
    return b;
  }

  /* ---- password fields: reveal, strength ---- */

  /* The shortest new master password the pages accept (the native side refuses shorter ones too). */
  var MIN_PASSWORD = 8;
  /* zxcvbn scores below this are weak: a new master password that weak needs a confirmation. */
  var STRONG_SCORE = 3;

  /*
   * A button that shows the password inputs in clear and hides them again; its icon and tool
   * tip say what the next press does (keys: {show, hide}, the tool tips' text keys). Tab passes
   * it by, from one field to the next; Ctrl+H in one of the inputs presses it.
   */
  function revealButton(btn, inputs, keys) {
    keys = keys || { show: 'common.showPassword', hide: 'common.hidePassword' };
    btn.setAttribute('tabindex', '-1');
    for (var k = 0; k < inputs.length; k++) {
      inputs[k].addEventListener('keydown', function (ev) {
        if ((ev.ctrlKey || ev.metaKey) && !ev.shiftKey && !ev.altKey && ev.keyCode === 72) {
          ev.preventDefault();
          btn.click();
        }
      });
    }
    btn.addEventListener('click', function () {
      var show = inputs[0].type === 'password';
      for (var i = 0; i < inputs.length; i++) inputs[i].type = show ? 'text' : 'password';
      clear(btn);
      btn.appendChild(QV.icon(show ? 'eyeoff' : 'eye'));
      var tip = QV.t(show ? keys.hide : keys.show);
      btn.setAttribute('title', tip);
      btn.setAttribute('aria-label', tip);
    });
  }

  /*
   * How guessable a password is, never null: zxcvbn's estimate (see estimate below) as {score
   * 0..4, warning, suggestions}, or the page's own rough guide where the native side gives none.
   * inputs: texts an attacker may know (the e-mail address).
   */
  function estimateOrGuide(pw, inputs) {
    if (!pw) return { score: 0, warning: '', suggestions: [] };
    var r = estimate(pw, inputs);
    if (r) {
      return { score: r.score, warning: String(r.warning || ''), suggestions: Array.isArray(r.suggestions) ? r.suggestions : [] };
    }
    var rough = strength(pw);
    return { score: rough === 3 ? STRONG_SCORE : rough - 1, warning: '', suggestions: [] };
  }

  /* The three steps of the strength bar (weak, fair, strong) for a zxcvbn score. */
  function barLevel(score) {
    return score >= STRONG_SCORE ? 3 : (score === 2 ? 2 : 1);
  }

  /*
   * Keeps a strength bar (.strength with one inner box) and its words up to date with input;
   * inputsFn (optional) gives the texts an attacker may know.
   */
  function strengthMeter(input, bar, words, inputsFn) {
    input.addEventListener('input', function () {
      if (!input.value) {
        bar.className = 'strength';
        words.textContent = '';
        return;
      }
      var e = estimateOrGuide(input.value, inputsFn ? inputsFn() : []);
      var level = barLevel(e.score);
      bar.className = 'strength s' + level;
      words.textContent = QV.t('strength.' + level) + (e.warning && level < 3 ? ' ' + e.warning : '');
    });
  }

  /* ---- zxcvbn's estimate, worked out by the program (getPasswordStrength) ---- */

  var SUPERSCRIPT = '⁰¹²³⁴⁵⁶⁷⁸⁹';

  /* {score, guesses, guessesLog10, warning, suggestions} of a password, or null. */
  function estimate(pw, userInputs) {
    if (!pw) return null;
    var info = QV.parse.json(String(B.app('getPasswordStrength', [pw, JSON.stringify(userInputs || [])], '') || ''));
    return info && typeof info === 'object' && typeof info.score === 'number' ? info : null;
  }

  /* An estimate of guesses to read: 4,200 below a million, else 10⁸ and the like. */
  function guessesText(log10) {
    if (!(log10 >= 0)) return '1';
    if (log10 < 6) return String(Math.max(1, Math.round(Math.pow(10, log10)))).replace(/\B(?=(\d{3})+(?!\d))/g, ',');
    var n = String(Math.floor(log10));
    var sup = '';
    for (var i = 0; i < n.length; i++) sup += SUPERSCRIPT.charAt(Number(n.charAt(i)));
    return '10' + sup;
  }

  /*
   * Draws an estimate into box: a five-step bar, zxcvbn's verdict with the guesses, and its
   * words for why a weak password is weak. uses: the other records with this password
   * ([{id, title}]), shown as a warning. Nothing (an empty box) for no estimate.
   */
  function showEstimate(box, info, uses) {
    QV.clear(box);
    box.className = 'zx' + (info ? ' z' + info.score : ' hidden');
    if (!info) return;
    var bar = QV.el('div', { className: 'zx-bar' });
    for (var i = 0; i < 5; i++) bar.appendChild(QV.el('span', { className: i <= info.score ? 'on' : '' }));
    box.appendChild(bar);
    box.appendChild(QV.el('div', { className: 'zx-verdict' }, QV.t('zx.score.' + info.score) + ' · ' + QV.t('zx.guesses', [guessesText(Number(info.guessesLog10))])));
    var why = [];
    if (info.warning) why.push(QV.lt(info.warning));
    if (info.score <= 2 && Array.isArray(info.suggestions)) {
      for (var j = 0; j < info.suggestions.length; j++) why.push(QV.lt(info.suggestions[j]));
    }
    if (why.length) box.appendChild(QV.el('div', { className: 'zx-why' }, why.join(' ')));
    if (uses && uses.length) {
      var names = [];
      for (var k = 0; k < uses.length && k < 3; k++) names.push('\u201c' + String(uses[k].title || '') + '\u201d');
      box.appendChild(QV.el('div', { className: 'zx-reused' }, QV.tn('zx.reused', uses.length, [uses.length, names.join(', ')])));
    }
  }

  /* ---- password strength hint (a rough guide, not a promise) ---- */
  /*
   * The rules for a new master password (creation, change): at least MIN_PASSWORD characters,
   * typed twice the same, and a weak one (zxcvbn score below 3) only once the user confirmed
   * it. Says what is wrong in msg and focuses the input to fix; true when the password may be used.
   */
  function acceptNewMasterPassword(pwInput, againInput, msg, inputs) {
    var pw = pwInput.value;
    if (pw.length < MIN_PASSWORD) {
      setMsg(msg, QV.t('new.short', [MIN_PASSWORD]));
      pwInput.focus();
      return false;
    }
    if (pw !== againInput.value) {
      clearValue(againInput);
      setMsg(msg, QV.t('new.mismatch'));
      againInput.focus();
      return false;
    }
    var e = estimateOrGuide(pw, inputs || []);
    if (e.score < STRONG_SCORE) {
      var detail = [e.warning].concat(e.suggestions).filter(function (x) { return !!x; }).join('\n');
      var sure = confirmAsk({
        title: QV.t('strength.weakTitle'),
        message: QV.t('strength.weakAsk'),
        detail: detail,
        ok: QV.t('strength.useAnyway'),
        cancel: QV.t('strength.chooseAnother'),
        danger: true
      });
      if (!sure) {
        pwInput.focus();
        pwInput.select();
        return false;
      }
    }
    return true;
  }

  /*
   * The progress of a key derivation (0 to 100) that the native side reports while a call that
   * needs one runs (the page keeps painting meanwhile): shown in bar (.keyprogress with one inner
   * box) until done(). Connects once to the page's "XPageOpera".onKeyProgress.
   */
  var progressBar = null;
  var progressConnected = false;
  function keyProgress(bar) {
    if (!progressConnected) {
      var obj = B.op('XPageOpera');
      if (obj && obj.onKeyProgress && obj.onKeyProgress.connect) {
        try {
          obj.onKeyProgress.connect(function (percent) {
            if (!progressBar) return;
            progressBar.className = 'keyprogress';
            progressBar.firstElementChild.style.width = Math.max(0, Math.min(100, Number(percent) || 0)) + '%';
          });
          progressConnected = true;
        } catch (e) { /* no progress shown; the call still works */ }
      }
    }
    progressBar = bar;
    bar.className = 'keyprogress';
    bar.firstElementChild.style.width = '0%';
    return {
      done: function () {
        bar.className = 'keyprogress hidden';
        if (progressBar === bar) progressBar = null;
      }
    };
  }

  /* ---- the page's own strength hint where zxcvbn is not at hand (a rough guide) ---- */

  function strength(pw) {
    if (!pw) return 0;
    var classes = 0;
    if (/[a-z]/.test(pw)) classes++;
    if (/[A-Z]/.test(pw)) classes++;
    if (/[0-9]/.test(pw)) classes++;
    if (/[^a-zA-Z0-9]/.test(pw)) classes++;
    var score = 0;
    if (pw.length >= 8) score++;
    if (pw.length >= 12) score++;
    if (pw.length >= 16) score++;
    if (classes >= 2) score++;
    if (classes >= 3) score++;
    if (/^(.)\1+$/.test(pw) || /^(?:password|123456|qwerty)/i.test(pw)) score = 0;
    if (pw.length < 6) score = Math.min(score, 1);
    if (score <= 1) return 1;
    if (score <= 3) return 2;
    return 3;
  }

  /* The host stops a script that ran too long and ends the program; say so and drop secrets. */
  if (!window.BrokenApp) {
    window.BrokenApp = function () {
      try {
        var inputs = document.querySelectorAll('input[type=password]');
        for (var i = 0; i < inputs.length; i++) inputs[i].value = '';
      } catch (e) { /* nothing to clear */ }
      return true;
    };
  }

  /*
   * Keys of an open menu (buttons inside menu): up and down move between its items, Escape
   * closes it (onClose) and goes no further, so nothing behind the menu sees that Escape.
   */
  function menuKeys(menu, ev, onClose) {
    var items = $all('button', menu).filter(function (b) { return !b.disabled; });
    if (!items.length) items = [document.activeElement];
    var i = items.indexOf(document.activeElement);
    if (ev.keyCode === 40 || ev.keyCode === 38) {
      ev.preventDefault();
      i = ev.keyCode === 40 ? (i + 1) % items.length : (i <= 0 ? items.length - 1 : i - 1);
      items[i].focus();
    } else if (ev.keyCode === 27) {
      ev.preventDefault();
      ev.stopPropagation();
      onClose();
    }
  }

  /*
   * Fills menu (an element of class "menu") with items and opens it at (x, y), kept inside the
   * window, with the first usable item focused. An item is {text, run, icon, dot (a colour shown
   * instead of an icon), keys (the shortcut shown beside it), disabled, checked (true, false or
   * 'mixed'), cmd (its data-cmd)}, or {sep: true}, or {head: text}. Choosing an item closes the
   * menu and runs it; Escape or a press outside closes it. onClose runs when Escape closed it
   * (to put the focus back).
   */
  var openMenuState = null;

  function closeMenu(runAfter) {
    var st = openMenuState;
    if (!st) return;
    openMenuState = null;
    st.menu.className = 'menu hidden';
    document.removeEventListener('mousedown', st.outside, true);
    if (!runAfter && st.onClose) st.onClose();
  }

  function openMenu(menu, items, x, y, onClose) {
    closeMenu();
    clear(menu);
    items.forEach(function (it) {
      if (it.sep) {
        menu.appendChild(el('div', { className: 'menu-sep' }));
        return;
      }
      if (it.head) {
        menu.appendChild(el('div', { className: 'menu-label' }, it.head));
        return;
      }
      var b = el('button', { type: 'button', role: it.checked === undefined ? 'menuitem' : 'menuitemcheckbox' });
      if (it.cmd) b.setAttribute('data-cmd', it.cmd);
      if (it.checked !== undefined) b.setAttribute('aria-checked', String(it.checked));
      if (it.dot) {
        var dot = el('span', { className: 'dot' });
        dot.style.backgroundColor = it.dot;
        if (it.checked !== undefined) b.appendChild(QV.icon(it.checked === true ? 'check' : it.checked === 'mixed' ? 'minimize' : 'blank'));
        b.appendChild(dot);
      } else {
        b.appendChild(QV.icon(it.icon || 'blank'));
      }
      if (it.keys) b.appendChild(el('span', { className: 'mi-keys' }, it.keys));
      b.appendChild(el('span', { className: 'mi-text' }, it.text));
      if (it.disabled) b.disabled = true;
      b.addEventListener('click', function () {
        closeMenu(true);
        it.run();
      });
      menu.appendChild(b);
    });
    menu.className = 'menu';
    var w = menu.offsetWidth;
    var h = menu.offsetHeight;
    menu.style.left = Math.max(4, Math.min(x, window.innerWidth - w - 4)) + 'px';
    menu.style.top = (y + h > window.innerHeight - 4 ? Math.max(4, y - h) : y) + 'px';
    menu.onkeydown = function (ev) { menuKeys(menu, ev, function () { closeMenu(); }); };
    var st = { menu: menu, onClose: onClose || null };
    st.outside = function (ev) {
      /* the press goes on to what was pressed, which takes the focus */
      if (!(ev.target.closest && ev.target.closest('.menu') === menu)) closeMenu(true);
    };
    openMenuState = st;
    document.addEventListener('mousedown', st.outside, true);
    var first = $all('button', menu).filter(function (b) { return !b.disabled; })[0];
    if (first) first.focus();
  }

  /* The kind of file the import reads, from its name: "CSV", "QVLE", "JSON" or "" (none of them). */
  function importType(path) {
    var m = /\.([^.\/\\]+)$/.exec(String(path || ''));
    var ext = m ? m[1].toUpperCase() : '';
    return ext === 'CSV' || ext === 'QVLE' || ext === 'JSON' ? ext : '';
  }

  function focusFirst(root) {
    var n = (root || document).querySelector('[autofocus]:not([disabled]), input:not([type=hidden]):not([disabled]), button:not([disabled])');
    if (n) n.focus();
  }

  QV.$ = $;
  QV.$all = $all;
  QV.el = el;
  QV.clear = clear;
  QV.iconButton = iconButton;
  QV.ready = ready;
  QV.declareSize = declareSize;
  QV.titlebar = titlebar;
  QV.dialog = dialog;
  QV.showDialog = showDialog;
  QV.ask = ask;
  QV.confirm = confirmAsk;
  QV.tell = tell;
  QV.askCredentials = askCredentials;
  QV.toast = toast;
  QV.runToastAction = runToastAction;
  QV.setMsg = setMsg;
  QV.fitDialog = fitDialog;
  QV.refocus = refocus;
  QV.clearErrorOnInput = clearErrorOnInput;
  QV.clearValue = clearValue;
  QV.later = later;
  QV.copySecret = copySecret;
  QV.dropClipboard = dropClipboard;
  QV.strength = strength;
  QV.estimate = estimate;
  QV.showEstimate = showEstimate;
  QV.guessesText = guessesText;
  QV.MIN_PASSWORD = MIN_PASSWORD;
  QV.revealButton = revealButton;
  QV.strengthMeter = strengthMeter;
  QV.acceptNewMasterPassword = acceptNewMasterPassword;
  QV.keyProgress = keyProgress;
  QV.menuKeys = menuKeys;
  QV.openMenu = openMenu;
  QV.closeMenu = function () { closeMenu(); };
  QV.importType = importType;
  QV.focusFirst = focusFirst;
})();
