/*
 * Development preview only (never shipped): stands in for the native window object and the
 * operation objects so the pages can be looked at in a plain browser. Query parameters:
 *   n=<count>      number of generated records (default 40)
 *   lang=zh-CN     language (the data comes from preview-lng.js, written by preview.sh)
 *   do=<steps>     comma-separated steps run after start (see STEPS below)
 */
(function () {
  'use strict';
  var q = {};
  window.location.search.replace(/^\?/, '').split('&').forEach(function (p) {
    var kv = p.split('=');
    if (kv[0]) q[decodeURIComponent(kv[0])] = decodeURIComponent(kv[1] || '');
  });
  var lang = q.lang || 'en';
  var calls = window.__calls = [];
  function log(name, args) { calls.push(name + '(' + Array.prototype.slice.call(args).map(function (a) { return JSON.stringify(a); }).join(',') + ')'); }

  var labels = [{ 1: 'Personal' }, { 2: 'Work' }, { 3: 'Finance' }, { 4: 'Social' }];
  var sites = ['Mail', 'Bank', 'Shop', 'Forum', 'Cloud drive', 'Router', 'Travel', 'Insurance', 'Library', 'Phone'];
  var n = Number(q.n || 40);
  var records = [];
  function b64(s) { return btoa(unescape(encodeURIComponent(s))); }
  for (var i = 1; i <= n; i++) {
    var name = sites[i % sites.length] + ' ' + i;
    records.push({
      ID: String(i), Title: name, Deleted: i % 17 === 0 ? '1' : '0', Star: i % 5 === 0 ? '1' : '0',
      Labels: String((i % 4) + 1), IconBGColor: '', Icon: '', TimeStamp: String(1760000000000 + i * 86400000),
      ExternSeting: '',
      Fields: {
        Fields: [
          { Title: 'User name', Type: '1', value: 'user' + i + '@example.com', expiredatas: '0' },
          { Title: 'Password', Type: '2', value: 'Pw-' + (i * 7919) + '-x!', expiredatas: '0' },
          { Title: 'Website', Type: '3', value: 'https://www.example' + i + '.com/login', expiredatas: '0' },
          { Title: 'PIN', Type: '6', value: String(1000 + i), expiredatas: '0' }
        ],
        Note: i % 3 === 0 ? [{ Text: b64('Security question: first pet.\nAnswer: Rex') }] : []
      }
    });
  }
  var nextId = n + 1;

  var opera = {
    getLanguageID: function () { return lang; },
    getLanguageData: function () { return (window.PREVIEW_LNG || {})[lang] || ''; },
    getAppVersion: function () { return '1.0.0.0'; },
    getDefaultWebPageUrl: function () { return ''; },
    ShowHtmlDialog: function () { log('ShowHtmlDialog', arguments); return q.answer || ''; },
    CopyTextToClipbord: function () { log('CopyTextToClipbord', arguments); },
    OpenImage: function () { return ''; },
    getRandPassword: function (len) { var s = 'CDEFBIJKLNOAXWYZPQRSTUVMGHmqrgnabcfpyzjkldosehivxwtu2781459036?&!@%'; var o = ''; for (var k = 0; k < len; k++) o += s.charAt(Math.floor(Math.random() * s.length)); return o; },
    getOptions: function () { return "{'startwithwindow':'1','syncdrive':'AliYuncs','autolock':'5','dbpath':'/home/user/Documents/3kaz/Quiverlock/Data.qvld','lng':'" + lang + "','autochecknewver':'1','hideinminisize':'1'}"; },
    setOptions: function () { log('setOptions', arguments); },
    getLngsInfo: function () { return "[ { 'id':'en','name':'English'},{ 'id':'zh-CN','name':'简体中文'} ]"; },
    getLastLoginEmail: function () { return q.email === undefined ? 'me@example.com' : q.email; },
    setLastLoginEmail: function () { log('setLastLoginEmail', arguments); },
    checkPassword: function (e, p) { log('checkPassword', arguments); return p === 'secret'; },
    resetPassword: function (e, o, p) { return o === 'secret' ? 1 : -1; },
    Base64Encode: function (s) { return b64(s); },
    getIsFirstUseAddImage: function () { return false; },
    setIsFirstUseAddImage: function () {},
    setLastOpenLabelID: function () { log('setLastOpenLabelID', arguments); },
    getLastOpenLabelID: function () { return q.label || '-1'; },
    checkUserPSWFromServer: function () { return 0; },
    downloadDataFileFromCloud: function () { return true; },
    qvlDataFileExists: function () { return q.file !== '0'; },
    createNewQVLData: function () { log('createNewQVLData', arguments); return true; },
    checkValidataNum: function (v) { return v === '123456'; },
    getRecoverUrl: function () { return q.recover ? 'https://example.com/sendrecoverinfo.asp' : 'sendrecoverinfo.asp'; },
    getRecoverData: function () { return 'E=bWU=&M=0123abcd&L=eA=='; },
    getAllPasswordData: function () { return '[' + records.map(function (r) { return JSON.stringify(r); }).join(',\r\n') + ']'; },
    getAllLabelsData: function () { return '[' + labels.map(function (l) { return JSON.stringify(l); }).join(',\r\n') + ']'; },
    getAllFields: function () { return '[{"1":"Security question"}]'; },
    addPasswordData: function (t) { log('addPasswordData', arguments); var a = JSON.parse(t); a[0].ID = String(nextId); records.push(a[0]); return nextId++; },
    updatePasswordData: function (t) { log('updatePasswordData', arguments); var r = JSON.parse(t); records = records.map(function (x) { return x.ID === r.ID ? r : x; }); return true; },
    deletePasswordData: function () { log('deletePasswordData', arguments); return true; },
    addFieldData: function () { return true; },
    openExistQVLData: function () { return ''; },
    recoverQVLData: function () { return 2; },
    BackupQVLDFile: function () { return ''; },
    clearQVLData: function () {},
    addNewLabel: function () { return 9; },
    deleteLabel: function () { return true; },
    renameLabel: function () { return true; },
    emptyTrash: function () { return true; },
    getCloudDriveInfoValueByName: function () { return ''; }
  };
  var progressFns = [];
  var syncObj = {
    onOperProgress: { connect: function (fn) { progressFns.push(fn); } },
    VerifyWhickDataFileIsNewer: function () { progressFns.forEach(function (f) { f(3, -1, -1); }); return Number(q.verdict || 1); },
    DownloadQVLDataFromSvr: function () { return true; },
    UploadQVLDataToSvr: function () { return true; }
  };
  var adapter = { ShowSyncDialog: function () { log('ShowSyncDialog', arguments); } };
  var win = {
    GetOperate: function (name) {
      name = String(name).toUpperCase();
      if (name === 'XPAGEOPERA') return opera;
      if (name === 'SYNCOBJECT') return syncObj;
      if (name === 'QVLSYNCADAPTER') return adapter;
      return null;
    },
    GetClipboardText: function () { return ''; }
  };
  ['MoveWin', 'ShowMaxWin', 'ShowRestoreWin', 'HideWin', 'CloseWin', 'OpenNewWin', 'ResizeWin', 'MainMiniSizeWin',
    'MiniszieToFloatWin', 'ReturnMainWin', 'quitApp', 'restartApp', 'ExportToFile', 'ImportFromFile', 'getOpenFileName'].forEach(function (m) {
    win[m] = function () { log(m, arguments); return m === 'ExportToFile' ? true : ''; };
  });
  /* a host that publishes its own window object (qtwebkit-check sizing) keeps ResizeWin */
  var host = window.xbxexternal;
  if (host && host.ResizeWin) win.ResizeWin = function (w, h) { host.ResizeWin(w, h); };
  window.xbxexternal = win;

  var STEPS = {
    edit: function () { var b = document.querySelector('.d-actions .iconbtn[title]:nth-child(2)'); if (b) b.click(); },
    reveal: function () { var b = document.querySelector('.f-acts .iconbtn'); if (b) b.click(); },
    menu: function () { document.getElementById('btnMenu').click(); },
    trash: function () { var b = document.querySelector('#navFixed .nav-item:nth-child(3)'); if (b) b.click(); },
    search: function () { var s = document.getElementById('search'); s.value = q.text || 'bank 1'; s.dispatchEvent(new Event('input')); },
    newrec: function () { document.getElementById('btnNew').click(); },
    scroll: function () { document.getElementById('list').scrollTop = 4000; },
    wrong: function () { document.getElementById('loginPassword').value = 'nope'; document.getElementById('loginGo').click(); },
    forgot: function () { var b = document.getElementById('loginForgot'); if (b) b.click(); },
    params: function () { window.QVSetParams(JSON.parse(q.params || '{}')); },
    floatq: function () { var s = document.getElementById('fq'); s.value = 'bank'; s.dispatchEvent(new Event('input')); },
    pw: function () { var p = document.getElementById('newPassword'); p.value = 'Abcdef12'; p.dispatchEvent(new Event('input')); }
  };
  window.addEventListener('load', function () {
    var steps = (q['do'] || '').split(',').filter(function (s) { return s; });
    var i = 0;
    (function next() {
      if (i >= steps.length) return;
      var s = STEPS[steps[i++]];
      if (s) s();
      setTimeout(next, 150);
    })();
  });
  /* the float page reaches the main page through parent_top; here it answers itself */
  if (/floatdlg\.html$/.test(window.location.pathname)) window.parent_top = {
    evaluateJavaScript: function (src) {
      if (/QVFloatSearch/.test(src)) return JSON.stringify([{ id: '1', title: 'Bank 1', sub: 'user1@example.com', secret: true }, { id: '11', title: 'Bank 11', sub: 'user11@example.com', secret: true }]);
      return '1';
    }
  };
})();
