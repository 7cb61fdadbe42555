/*
 * Page texts. The language file's translation data (getLanguageData) is a JSON array whose first
 * element maps each key to an array whose first element holds the text ({"text": "..."}). A key
 * the language file lacks falls back to the English text in strings-en.js, and then to the key.
 *
 * Markup: data-i18n="key" sets textContent, data-i18n-ph the placeholder, data-i18n-title the
 * tool tip and accessible name. Texts are always inserted as text, never as markup.
 */
(function () {
  'use strict';
  var QV = window.QV = window.QV || {};
  var table = null;

  function firstText(value) {
    if (!Array.isArray(value) || !value.length) return null;
    var e = value[0];
    if (typeof e === 'string') return e;
    if (!e || typeof e !== 'object') return null;
    var keys = Object.keys(e).sort();
    if (!keys.length) return null;
    var v = e[keys[0]];
    return v === null || v === undefined ? null : String(v);
  }

  function load() {
    table = {};
    var text = QV.bridge ? QV.bridge.app('getLanguageData', [], '') : '';
    var data = QV.parse ? QV.parse.json(text, null) : null;
    if (Array.isArray(data) && data.length && data[0] && typeof data[0] === 'object') {
      var m = data[0];
      for (var k in m) {
        if (!Object.prototype.hasOwnProperty.call(m, k)) continue;
        var t = firstText(m[k]);
        if (t !== null) table[k] = t;
      }
    }
    var id = QV.bridge ? QV.bridge.app('getLanguageID', [], '') : '';
    QV.lang = id || 'en';
    try {
      document.documentElement.setAttribute('lang', QV.lang);
    } catch (e) { /* no document yet */ }
  }

  function t(key, params) {
    if (!table) load();
    var s = Object.prototype.hasOwnProperty.call(table, key) ? table[key] : null;
    if (s === null || s === '') {
      var en = window.QV_STRINGS_EN || {};
      s = Object.prototype.hasOwnProperty.call(en, key) ? en[key] : key;
    }
    if (params) {
      s = s.replace(/\{(\d+)\}/g, function (all, n) {
        var v = params[Number(n)];
        return v === undefined || v === null ? '' : String(v);
      });
    }
    return s;
  }

  /*
   * A text about n things: the key's "One" form (key + "One") when n is 1 and there is one, so
   * no text says "1 records". params default to [n].
   */
  function tn(key, n, params) {
    var en = window.QV_STRINGS_EN || {};
    var one = key + 'One';
    return t(n === 1 && Object.prototype.hasOwnProperty.call(en, one) ? one : key, params || [n]);
  }

  function apply(root) {
    root = root || document;
    var i, n, list;
    list = root.querySelectorAll('[data-i18n]');
    for (i = 0; i < list.length; i++) {
      n = list[i];
      n.textContent = t(n.getAttribute('data-i18n'));
    }
    list = root.querySelectorAll('[data-i18n-ph]');
    for (i = 0; i < list.length; i++) {
      n = list[i];
      n.setAttribute('placeholder', t(n.getAttribute('data-i18n-ph')));
    }
    list = root.querySelectorAll('[data-i18n-title]');
    for (i = 0; i < list.length; i++) {
      n = list[i];
      var s = t(n.getAttribute('data-i18n-title'));
      n.setAttribute('title', s);
      n.setAttribute('aria-label', s);
    }
  }

  /* A text the program sends as {key, text}: the language file's words for key, else the program's own. */
  function lt(x) {
    if (!x || typeof x !== 'object') return '';
    var s = t(String(x.key || ''));
    return s && s !== x.key ? s : String(x.text || '');
  }

  QV.t = t;
  QV.lt = lt;
  QV.tn = tn;
  QV.i18n = { load: load, apply: apply };
})();
