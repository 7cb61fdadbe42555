/*
 * options.html: shows every value of the options text (getOptions) and gives the edited values
 * back to the main page, which stores them with setOptions on its own object so that the main
 * window applies them at once. needrestart is "1" when the language changed and the user wants
 * to restart now. "protect" ('1' or '0') is not an option: the main page protects or unprotects
 * the vault file when it differs from what the file is now (after asking the master password).
 */
(function () {
  'use strict';
  var QV = window.QV;
  var B = QV.bridge;
  var $ = QV.$;
  var el = QV.el;
  var t = QV.t;

  var LOCK_MINUTES = ['0', '1', '5', '10', '15', '30', '60'];
  var CLOUD_ON = 'AliYuncs';
  var CLOUD_OFF = 'None';
  var opts = {};
  var protectedNow = false;

  function option(select, value, text, selected) {
    var o = el('option', { value: value }, text);
    if (selected) o.selected = true;
    select.appendChild(o);
  }

  function fill() {
    opts = QV.parse.quotedObject(String(B.app('getOptions', [], '') || ''));
    $('#optStart').checked = opts.startwithwindow !== '0';
    $('#optHide').checked = opts.hideinminisize !== '0';
    $('#optCheckVer').checked = opts.autochecknewver !== '0';

    var lock = $('#optLock');
    var curLock = String(Number(opts.autolock) > 0 ? Number(opts.autolock) : 0);
    var minutes = LOCK_MINUTES.slice();
    if (minutes.indexOf(curLock) < 0) minutes.push(curLock);
    minutes.sort(function (a, b) { return Number(a) - Number(b); });
    minutes.forEach(function (m) {
      option(lock, m, m === '0' ? t('options.never') : t(m === '1' ? 'options.minute' : 'options.minutes', [m]), m === curLock);
    });

    var lng = $('#optLng');
    var langs = QV.parse.quotedList(String(B.app('getLngsInfo', [], '') || ''));
    var seen = false;
    langs.forEach(function (l) {
      if (!l.id) return;
      option(lng, l.id, l.name || l.id, l.id === opts.lng);
      if (l.id === opts.lng) seen = true;
    });
    if (!seen && opts.lng) option(lng, opts.lng, opts.lng, true);

    var sync = $('#optSync');
    var drive = opts.syncdrive || '';
    var on = drive.toLowerCase() === CLOUD_ON.toLowerCase();
    option(sync, on ? drive : CLOUD_ON, t('options.cloudOn'), on);
    option(sync, CLOUD_OFF, t('options.cloudOff'), !on && (drive === '' || drive.toLowerCase() === CLOUD_OFF.toLowerCase()));
    if (!on && drive && drive.toLowerCase() !== CLOUD_OFF.toLowerCase()) option(sync, drive, drive, true);

    $('#optPath').textContent = opts.dbpath || '';
    var prot = $('#optProtect');
    protectedNow = !!B.app('isVaultProtected', [], false);
    prot.checked = protectedNow;
    var hint = function () {
      var key = prot.checked === protectedNow
        ? (protectedNow ? 'options.protectOn' : 'options.protectOff')
        : (prot.checked ? 'options.protectWillOn' : 'options.protectWillOff');
      $('#optProtectHint').textContent = t(key);
    };
    prot.addEventListener('change', hint);
    hint();
    lng.addEventListener('change', function () {
      QV.setMsg($('#optMsg'), lng.value !== opts.lng ? t('options.restartNote') : '', 'info');
    });
  }

  function ok() {
    var lng = $('#optLng').value || opts.lng || '';
    var restart = '0';
    if (lng !== (opts.lng || '')) {
      var now = QV.confirm({
        title: t('options.title'),
        message: t('options.restartAsk'),
        ok: t('options.restartNow'),
        cancel: t('options.restartLater')
      });
      restart = now ? '1' : '0';
    }
    QV.dialog.finish(true, {
      startwithwindow: $('#optStart').checked ? '1' : '0',
      autolock: $('#optLock').value,
      autochecknewver: $('#optCheckVer').checked ? '1' : '0',
      lng: lng,
      needrestart: restart,
      hideinminisize: $('#optHide').checked ? '1' : '0',
      syncdrive: $('#optSync').value,
      /* not an option: the main page converts the vault file when this differs from now */
      protect: $('#optProtect').checked ? '1' : '0'
    });
  }

  function cancel() { QV.dialog.finish(false, null); }

  QV.ready(function () {
    QV.declareSize(500, 520, true);
    QV.titlebar($('#bar'));
    fill();
    $('#btnOk').addEventListener('click', ok);
    $('#btnCancel').addEventListener('click', cancel);
    $('#btnX').addEventListener('click', cancel);
    QV.dialog.keys(ok, cancel);
    $('#optStart').focus();
  });
})();
