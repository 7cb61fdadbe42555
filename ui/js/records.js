/*
 * Password records as the pages see them.
 *
 * Record text (vault): {"ID","Title","Deleted","Star","Labels","IconBGColor","Icon","TimeStamp",
 * "ExternSeting","Fields"}, every value a text except "Fields", an object:
 *   {"Fields":[{"Title":..,"Type":..,"value":..,"expiredatas":..}], "Note":[{"Text": Base64 of UTF-8}]}
 *
 * Field type codes ("Type"):
 *   "1" text      "2" password (masked, generator)   "3" web address (opens in the browser)
 *   "4" e-mail    "5" number (PIN, card or account number; digits and separators)
 *   "6" generic   written by the import for every field: shown as text, or masked like a
 *                 password when its title reads like one (password, pwd, PIN, secret, 密码, 口令).
 *                 Editing a record turns its generic fields into "1" or "2".
 *   "7" one-time code: an otpauth://totp/ link or a bare Base32 secret. The program works the
 *                 code out (getOneTimeCode); the value itself is never searched, listed or copied.
 * The fields object may also hold "History": the record's earlier versions, newest first, each
 * {"Fields","Note","TimeStamp","Replaced"}; the vault writes it, the pages only read it.
 * "expiredatas": "0" means no expiry date; other values are kept as they are.
 *
 * "Labels": the ids of the record's labels joined by ","; empty when it has none. Ids that do not
 * name a label (a deleted one, or a value such as "-4") are kept but not shown.
 * "ExternSeting" is kept as it came.
 */
(function () {
  'use strict';
  var QV = window.QV = window.QV || {};

  var TYPE = { TEXT: '1', PASSWORD: '2', URL: '3', EMAIL: '4', NUMBER: '5', GENERIC: '6', OTP: '7' };
  var SECRET_TITLE = /pass|pwd|pin\b|^pin|secret|密码|口令|密碼/i;
  var USER_TITLE = /user|login|account|e-?mail|用户|帐号|账号|登录|邮箱/i;

  function str(v) {
    return v === undefined || v === null ? '' : String(v);
  }

  function effectiveType(field) {
    var type = str(field.type);
    if (type === TYPE.GENERIC || !/^[1-57]$/.test(type)) {
      return SECRET_TITLE.test(str(field.title)) ? TYPE.PASSWORD : TYPE.TEXT;
    }
    return type;
  }

  function isSecret(field) {
    return effectiveType(field) === TYPE.PASSWORD;
  }

  /* Whether a field's value stays out of searches, lists and user names: passwords and one-time code secrets. */
  function isHidden(field) {
    var type = effectiveType(field);
    return type === TYPE.PASSWORD || type === TYPE.OTP;
  }

  function readFields(body) {
    var fields = [];
    var fl = Array.isArray(body.Fields) ? body.Fields : [];
    for (var i = 0; i < fl.length; i++) {
      var f = fl[i] || {};
      fields.push({ title: str(f.Title), type: str(f.Type) || TYPE.TEXT, value: str(f.value), expire: str(f.expiredatas) || '0' });
    }
    return fields;
  }

  function readNotes(body) {
    var notes = [];
    var nl = Array.isArray(body.Note) ? body.Note : [];
    for (var j = 0; j < nl.length; j++) notes.push(QV.b64.decode(str(nl[j] && nl[j].Text)));
    return notes;
  }

  /* The earlier versions of a fields object, newest first: [{fields, notes, ts, replaced}]. */
  function readHistory(body) {
    var out = [];
    var hl = Array.isArray(body.History) ? body.History : [];
    for (var i = 0; i < hl.length; i++) {
      var v = hl[i];
      if (!v || typeof v !== 'object' || Array.isArray(v)) continue;
      out.push({ fields: readFields(v), notes: readNotes(v), ts: Number(str(v.TimeStamp)) || 0, replaced: Number(str(v.Replaced)) || 0 });
    }
    return out;
  }

  function parseLabels(text) {
    var parts = str(text).split(/[,;\s]+/);
    var out = [];
    for (var i = 0; i < parts.length; i++) if (parts[i] !== '' && out.indexOf(parts[i]) < 0) out.push(parts[i]);
    return out;
  }

  /*
   * A vault record text (object) -> the page's record. icons: the list's icons, when "Icon" is
   * the place of the record's icon there (the main page's record list sends each icon once).
   */
  function fromVault(r, icons) {
    var body = r.Fields;
    var readable = !!body && typeof body === 'object' && !Array.isArray(body);
    var fields = [];
    var notes = [];
    var history = [];
    if (readable) {
      fields = readFields(body);
      notes = readNotes(body);
      history = readHistory(body);
    } else if (body === '' || body === null || body === undefined) {
      readable = true;  /* a record stored without fields */
    }
    return {
      id: str(r.ID),
      title: str(r.Title),
      deleted: str(r.Deleted) === '1',
      star: str(r.Star) === '1',
      labels: parseLabels(r.Labels),
      color: str(r.IconBGColor),
      icon: icons && typeof r.Icon === 'number' ? str(icons[r.Icon]) : str(r.Icon),
      ts: Number(str(r.TimeStamp)) || 0,
      ext: str(r.ExternSeting),
      fields: fields,
      notes: notes,
      history: history,
      readable: readable,
      search: null
    };
  }

  /* The page's record -> the vault's record object (ready for JSON.stringify). */
  function toVault(rec, withTimeStamp) {
    var fl = [];
    for (var i = 0; i < rec.fields.length; i++) {
      var f = rec.fields[i];
      fl.push({ Title: f.title, Type: f.type, value: f.value, expiredatas: f.expire || '0' });
    }
    var notes = [];
    for (var j = 0; j < rec.notes.length; j++) {
      if (rec.notes[j] !== '') notes.push({ Text: QV.b64.encode(rec.notes[j]) });
    }
    var body = { Fields: fl };
    if (notes.length) body.Note = notes;
    return {
      ID: rec.id || '',
      Title: rec.title,
      Deleted: rec.deleted ? '1' : '0',
      Star: rec.star ? '1' : '0',
      Labels: rec.labels.join(','),
      IconBGColor: rec.color || '',
      Icon: rec.icon || '',
      TimeStamp: withTimeStamp ? String(rec.ts || '') : '',
      ExternSeting: rec.ext || '',
      Fields: body
    };
  }

  /* Lower-case text that the search looks in: the title and every value that is not secret. */
  function searchText(rec) {
    if (rec.search === null) {
      var parts = [rec.title];
      for (var i = 0; i < rec.fields.length; i++) {
        if (!isHidden(rec.fields[i])) parts.push(rec.fields[i].value);
      }
      rec.search = parts.join('\n').toLowerCase();
    }
    return rec.search;
  }

  /* The text under a record's title in lists: its first visible, non-secret value. */
  function subtitle(rec) {
    for (var i = 0; i < rec.fields.length; i++) {
      var f = rec.fields[i];
      if (f.value && !isHidden(f) && effectiveType(f) !== TYPE.URL) return f.value;
    }
    for (var j = 0; j < rec.fields.length; j++) {
      var g = rec.fields[j];
      if (g.value && effectiveType(g) === TYPE.URL) return g.value;
    }
    return '';
  }

  /*
   * The field that holds the record's user name: the first one with a value whose title reads
   * like one (user, login, account, e-mail, ...), else the first e-mail field; null when none.
   */
  function userNameField(rec) {
    for (var i = 0; i < rec.fields.length; i++) {
      var f = rec.fields[i];
      if (f.value && !isHidden(f) && USER_TITLE.test(f.title)) return f;
    }
    for (var j = 0; j < rec.fields.length; j++) {
      if (rec.fields[j].value && effectiveType(rec.fields[j]) === TYPE.EMAIL) return rec.fields[j];
    }
    return null;
  }

  /* The first web address with a value; null when none. */
  function urlField(rec) {
    for (var i = 0; i < rec.fields.length; i++) {
      if (rec.fields[i].value && effectiveType(rec.fields[i]) === TYPE.URL) return rec.fields[i];
    }
    return null;
  }

  /* The first one-time code field with a secret; null when none. */
  function oneTimeCodeField(rec) {
    for (var i = 0; i < rec.fields.length; i++) {
      if (rec.fields[i].value && str(rec.fields[i].type) === TYPE.OTP) return rec.fields[i];
    }
    return null;
  }

  function firstSecret(rec) {
    for (var i = 0; i < rec.fields.length; i++) {
      if (isSecret(rec.fields[i]) && rec.fields[i].value) return rec.fields[i];
    }
    return null;
  }

  function clone(rec) {
    var c = {};
    for (var k in rec) if (Object.prototype.hasOwnProperty.call(rec, k)) c[k] = rec[k];
    c.labels = rec.labels.slice();
    c.notes = rec.notes.slice();
    c.fields = rec.fields.map(function (f) { return { title: f.title, type: f.type, value: f.value, expire: f.expire }; });
    c.search = null;
    return c;
  }

  function isImageUrl(s) {
    return /^data:image\/(png|jpe?g|gif|bmp|svg\+xml);base64,[A-Za-z0-9+\/=\s]+$/.test(str(s));
  }

  function isColor(s) {
    return /^#[0-9a-fA-F]{3}([0-9a-fA-F]{3})?$/.test(str(s));
  }

  /* The icon of a record: its image, or its first letter on its colour. */
  var PALETTE = ['#2f6fed', '#23845a', '#cc3b3b', '#d9822b', '#7b4fd6', '#0f8b8d', '#c2417a', '#5b6475'];

  /* The colour a record's icon shows: its own, or one of the palette picked by its id. */
  function colorOf(rec) {
    return isColor(rec.color) ? rec.color.toLowerCase() : PALETTE[(Number(rec.id) || 0) % PALETTE.length];
  }

  function iconNode(rec, size) {
    var box = document.createElement('div');
    box.className = 'rec-icon';
    if (isImageUrl(rec.icon)) {
      var img = document.createElement('img');
      img.setAttribute('alt', '');
      img.src = rec.icon;
      box.appendChild(img);
      box.className += ' has-img';
    } else {
      var letter = (rec.title || '?').replace(/^\s+/, '').charAt(0).toUpperCase() || '?';
      box.textContent = letter;
    }
    var colour = colorOf(rec);
    box.style.backgroundColor = isImageUrl(rec.icon) && !isColor(rec.color) ? 'transparent' : colour;
    if (size) {
      box.style.width = size + 'px';
      box.style.height = size + 'px';
      box.style.fontSize = Math.round(size * 0.45) + 'px';
    }
    return box;
  }

  /* Each label's own colour, picked by its id. */
  var LABEL_PALETTE = ['#2f6fed', '#23845a', '#d9822b', '#7b4fd6', '#cc3b3b', '#0f8b8d', '#c2417a', '#8a6d00', '#5b6475'];

  function labelColor(id) {
    var n = Math.abs(Number(id) || 0);
    return LABEL_PALETTE[n % LABEL_PALETTE.length];
  }

  /*
   * Sort keys, worked out once per record and kept on it: the title in lower case (_tk, made
   * again only when the title changes) and the id as a number (_n). A comparison is then two
   * string comparisons, with no case mapping in the sort's inner loop.
   */
  function titleKey(rec) {
    if (rec._tkOf !== rec.title) {
      rec._tkOf = rec.title;
      rec._tk = rec.title.toLowerCase();
    }
    return rec._tk;
  }

  function idOf(rec) {
    if (rec._nOf !== rec.id) {
      rec._nOf = rec.id;
      rec._n = Number(rec.id) || 0;
    }
    return rec._n;
  }

  /* List orders: by title (A to Z), by the last change and by creation (newest first). */
  function compare(a, b) {
    var x = titleKey(a);
    var y = titleKey(b);
    if (x < y) return -1;
    if (x > y) return 1;
    return idOf(a) - idOf(b);
  }

  /* Where rec belongs in records (sorted by cmp): the first place whose record sorts after it. */
  function insertionPlace(records, rec, cmp) {
    var lo = 0;
    var hi = records.length;
    while (lo < hi) {
      var mid = (lo + hi) >> 1;
      if (cmp(records[mid], rec) <= 0) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }

  /* Whether records are in the order of cmp (one pass). */
  function isSorted(records, cmp) {
    for (var i = 1; i < records.length; i++) if (cmp(records[i - 1], records[i]) > 0) return false;
    return true;
  }

  function compareChanged(a, b) {
    return (b.ts || 0) - (a.ts || 0) || compare(a, b);
  }

  /* ids grow with every record the vault adds: the highest is the newest */
  function compareCreated(a, b) {
    return idOf(b) - idOf(a);
  }

  var SORTS = { title: compare, changed: compareChanged, created: compareCreated };

  function comparator(sort) {
    return SORTS[sort] || compare;
  }

  function isSort(sort) {
    return Object.prototype.hasOwnProperty.call(SORTS, sort);
  }

  QV.records = {
    TYPE: TYPE,
    PALETTE: PALETTE,
    effectiveType: effectiveType,
    isSecret: isSecret,
    isHidden: isHidden,
    fromVault: fromVault,
    toVault: toVault,
    searchText: searchText,
    subtitle: subtitle,
    firstSecret: firstSecret,
    userNameField: userNameField,
    urlField: urlField,
    oneTimeCodeField: oneTimeCodeField,
    clone: clone,
    isImageUrl: isImageUrl,
    isColor: isColor,
    iconNode: iconNode,
    colorOf: colorOf,
    labelColor: labelColor,
    compare: compare,
    insertionPlace: insertionPlace,
    isSorted: isSorted,
    comparator: comparator,
    isSort: isSort,
    SORTS: Object.keys(SORTS),
    parseLabels: parseLabels
  };
})();
