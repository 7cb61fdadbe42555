/*
 * Bridge to the native side.
 *
 * The window that shows a page publishes itself as "xbxexternal"; its slots are the window
 * operations (move, close, clipboard, file dialogs, ...). Operation objects are handed out by
 * xbxexternal.GetOperate(name): "XPageOpera" (application operations, plus the vault operations
 * in the main window and the login dialog), "QVLSyncAdapter" (main window) and "SyncObject"
 * (sync dialog). Dialogs and the float window reach the main page's script through "parent_top". Calls are synchronous: a slot's result is the call's value. Structured results
 * come back as text and are parsed here. Nothing here throws: a missing bridge or a failing call
 * gives the caller's fallback value.
 */
(function () {
  'use strict';
  var QV = window.QV = window.QV || {};

  function ext() {
    return window.xbxexternal || null;
  }

  function op(name) {
    var x = ext();
    if (!x || !x.GetOperate) return null;
    try {
      return x.GetOperate(name || 'XPageOpera') || null;
    } catch (e) {
      return null;
    }
  }

  /*
   * Native slots are called as plain method calls (no apply/call: the engine's wrappers of
   * native methods need not inherit from Function.prototype).
   */
  function invoke(target, method, args, fallback) {
    if (!target || !target[method]) return fallback;
    var a = args || [];
    var r;
    try {
      switch (a.length) {
        case 0: r = target[method](); break;
        case 1: r = target[method](a[0]); break;
        case 2: r = target[method](a[0], a[1]); break;
        case 3: r = target[method](a[0], a[1], a[2]); break;
        case 4: r = target[method](a[0], a[1], a[2], a[3]); break;
        default: r = target[method](a[0], a[1], a[2], a[3], a[4]); break;
      }
    } catch (e) {
      QV.lastError = String(e);
      r = undefined;
    }
    return r === undefined || r === null ? fallback : r;
  }

  /*
   * Runs script in the main window's page ("parent_top", published to dialogs and the float
   * window) and gives its result; fallback when there is no main page or the script fails.
   */
  function top(script, fallback) {
    var frame = window.parent_top;
    if (!frame || !frame.evaluateJavaScript) return fallback;
    try {
      var r = frame.evaluateJavaScript(script);
      return r === undefined || r === null ? fallback : r;
    } catch (e) {
      return fallback;
    }
  }

  QV.bridge = {
    available: function () { return !!ext(); },
    ext: ext,
    op: op,
    has: function (objName, method) {
      var t = objName ? op(objName) : ext();
      return !!(t && t[method]);
    },
    /* a window operation of xbxexternal */
    win: function (method, args, fallback) { return invoke(ext(), method, args, fallback); },
    /* an operation of the page's "XPageOpera" object */
    app: function (method, args, fallback) { return invoke(op('XPageOpera'), method, args, fallback); },
    /* an operation of any named object */
    call: function (objName, method, args, fallback) { return invoke(op(objName), method, args, fallback); },
    top: top
  };

  /* ---- parsing of the texts that the native side sends ---- */

  function parseJson(text, fallback) {
    if (typeof text !== 'string' || text === '') return fallback;
    try {
      return JSON.parse(text);
    } catch (e) {
      return fallback;
    }
  }

  /*
   * Reads the single-quoted object literals of the options text and the language list
   * ("{'key':'value',...}"); never evaluates them as script. Backslashes come doubled.
   */
  function parseQuotedObject(body) {
    var out = {};
    var re = /'([^']*)'\s*:\s*'([^']*)'/g;
    var m;
    while ((m = re.exec(body)) !== null) out[m[1]] = m[2].replace(/\\\\/g, '\\');
    return out;
  }

  function parseQuotedList(text) {
    var list = [];
    if (typeof text !== 'string') return list;
    var re = /\{([^{}]*)\}/g;
    var m;
    while ((m = re.exec(text)) !== null) list.push(parseQuotedObject(m[1]));
    return list;
  }

  /*
   * The record list is a JSON array with one object per record (the vault escapes every text).
   * A text that does not parse gives no records and unreadable = true; entries that are not
   * objects are counted in broken.
   */
  function parseRecordList(text) {
    var all = parseJson(text, null);
    if (!Array.isArray(all)) return { records: [], broken: 0, unreadable: true };
    var records = [];
    var broken = 0;
    for (var i = 0; i < all.length; i++) {
      if (all[i] && typeof all[i] === 'object') records.push(all[i]);
      else broken++;
    }
    return { records: records, broken: broken, unreadable: false };
  }

  /*
   * The main page's record list (getPasswordList): {"Records":[...],"Icons":[...],"Order":[...]},
   * records in id order with "Icon" the place of their icon in "Icons", "Order" the places of the
   * records sorted by title. Gives the record objects in that order (ordered = true) with the
   * icons; an "Order" that is not a permutation of the records leaves them in id order (ordered =
   * false). A text that does not parse gives no records and unreadable = true; entries that are
   * not objects are counted in broken.
   */
  function parseRecordListByTitle(text) {
    var all = parseJson(text, null);
    if (!all || typeof all !== 'object' || !Array.isArray(all.Records)) {
      return { records: [], icons: [], broken: 0, unreadable: true, ordered: false };
    }
    var list = all.Records;
    var order = permutation(all.Order, list.length);
    var records = [];
    var broken = 0;
    for (var i = 0; i < list.length; i++) {
      var r = list[order ? order[i] : i];
      if (r && typeof r === 'object') records.push(r);
      else broken++;
    }
    return { records: records, icons: Array.isArray(all.Icons) ? all.Icons : [], broken: broken, unreadable: false, ordered: !!order };
  }

  /* order when it is an array of the places 0 .. n - 1, each once; else null. */
  function permutation(order, n) {
    if (!Array.isArray(order) || order.length !== n) return null;
    var seen = new Array(n);
    for (var k = 0; k < n; k++) {
      var at = order[k];
      if (typeof at !== 'number' || at < 0 || at >= n || at % 1 !== 0 || seen[at]) return null;
      seen[at] = true;
    }
    return order;
  }

  /*
   * One part of the main page's record list (getPasswordListPart):
   * {"Records":[...],"Icons":[...]} with more to come, the last one also with "Order" (the places
   * of all the parts' records sorted by title). Gives {records, icons, order (null but in the
   * last part), unreadable}; a text that does not parse is unreadable.
   */
  function parseRecordListPart(text) {
    var part = parseJson(text, null);
    if (!part || typeof part !== 'object' || !Array.isArray(part.Records)) {
      return { records: [], icons: [], order: null, unreadable: true };
    }
    return {
      records: part.Records,
      icons: Array.isArray(part.Icons) ? part.Icons : [],
      order: Array.isArray(part.Order) ? part.Order : null,
      unreadable: false
    };
  }

  /* "[{"1":"Personal"},\r\n{"2":"Work"}]" -> [{id:"1", name:"Personal"}, ...] */
  function parseIdNameList(text) {
    var out = [];
    var list = parseJson(text, null);
    if (!Array.isArray(list)) return out;
    for (var i = 0; i < list.length; i++) {
      var item = list[i];
      if (!item || typeof item !== 'object') continue;
      for (var k in item) {
        if (Object.prototype.hasOwnProperty.call(item, k)) out.push({ id: String(k), name: String(item[k]) });
      }
    }
    return out;
  }

  /* Base64 of a text's UTF-8 bytes, and back (notes are stored this way). */
  function b64EncodeUtf8(s) {
    try {
      return window.btoa(unescape(encodeURIComponent(String(s))));
    } catch (e) {
      return '';
    }
  }

  function b64DecodeUtf8(s) {
    if (!s) return '';
    try {
      return decodeURIComponent(escape(window.atob(String(s))));
    } catch (e) {
      return '';
    }
  }

  /* JSON as a script literal that is safe to embed in script source */
  function scriptLiteral(value) {
    return JSON.stringify(value === undefined ? null : value)
      .replace(/\u2028/g, '\\u2028').replace(/\u2029/g, '\\u2029')
      .replace(/</g, '\\u003c');
  }

  QV.parse = {
    json: parseJson,
    quotedObject: function (text) {
      var m = /\{([^{}]*)\}/.exec(text || '');
      return m ? parseQuotedObject(m[1]) : {};
    },
    quotedList: parseQuotedList,
    records: parseRecordList,
    recordsByTitle: parseRecordListByTitle,
    recordListPart: parseRecordListPart,
    permutation: permutation,
    idNames: parseIdNameList
  };
  QV.b64 = { encode: b64EncodeUtf8, decode: b64DecodeUtf8 };
  QV.scriptLiteral = scriptLiteral;
})();
