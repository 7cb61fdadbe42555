/*
 * syncdlg.html: compares the vault with its cloud copy (VerifyWhickDataFileIsNewer: 1 the cloud
 * copy is newer, -1 this computer's copy is newer or the cloud has none, 0 nothing to do or no
 * cloud store, -2 made by a newer program version), then uploads or downloads with the progress
 * that the "SyncObject" reports through onOperProgress(type, bytesCurrent, bytesTotal): type 3
 * starts a verify, 4 an upload, others carry byte counts.
 * A verify result of 0 also comes back when the cloud could not be asked; LastOperResult()
 * (0 when the last request was answered) tells the two apart, so the page never calls an
 * unreachable cloud "up to date".
 * "#restart=false": opened from the login page to fetch the cloud copy of a typed e-mail address
 * before any vault is open; this form only downloads.
 * The dialog ends with 1 when a copy was transferred, 0 otherwise.
 * It says where the cloud copy is kept (CloudLocation: the folder, or the server and bucket).
 */
(function () {
  'use strict';
  var QV = window.QV;
  var B = QV.bridge;
  var $ = QV.$;
  var t = QV.t;

  var SYNC = 'SyncObject';
  var CLOUD_DRIVE = 'aliyuncs';
  var VERIFY_START = 3;
  var UPLOAD_START = 4;

  var verdict = null;          /* null: not compared (yet), or the comparison failed */
  var transferred = false;
  var busy = false;
  var fromLogin = /(?:^#|&)restart=false(?:&|$)/.test(window.location.hash || '');

  function sync() { return B.op(SYNC); }

  /* The main window's dialog works on the open vault's store setting; the login form always asks. */
  function driveOff() {
    if (fromLogin) return false;
    var opts = QV.parse.quotedObject(String(B.app('getOptions', [], '') || ''));
    return String(opts.syncdrive || '').toLowerCase() !== CLOUD_DRIVE;
  }

  function setBusy(on, statusKey) {
    busy = on;
    ['#btnUpload', '#btnDownload', '#btnVerify', '#btnClose', '#btnX'].forEach(function (s) { $(s).disabled = on; });
    var bar = $('#syncProgress');
    bar.className = on ? 'progress busy' : 'progress idle';
    if (on) bar.firstChild.style.width = '';
    $('#syncStatus').textContent = statusKey ? t(statusKey) : '';
  }

  function onProgress(type, cur, total) {
    type = Number(type);
    cur = Number(cur);
    total = Number(total);
    var bar = $('#syncProgress');
    if (type === VERIFY_START) {
      $('#syncStatus').textContent = t('sync.checking');
      bar.className = 'progress busy';
    } else if (type === UPLOAD_START) {
      $('#syncStatus').textContent = t('sync.uploading');
      bar.className = 'progress busy';
    } else if (isFinite(total) && isFinite(cur) && total > 0 && cur >= 0) {
      var pct = Math.max(0, Math.min(100, Math.round(cur * 100 / total)));
      bar.className = 'progress';
      bar.firstChild.style.width = pct + '%';
      $('#syncStatus').textContent = t('sync.progress', [pct, formatSize(Math.min(cur, total)), formatSize(total)]);
    }
  }

  function formatSize(n) {
    if (n < 1024) return n + ' B';
    if (n < 1024 * 1024) return (n / 1024).toFixed(1) + ' KB';
    return (n / 1024 / 1024).toFixed(1) + ' MB';
  }

  var ICONS = { warn: 'warn', ok: 'check', down: 'download', up: 'upload' };

  function show(kind, leadKey, detailKey) {
    var icon = $('#syncIcon');
    QV.clear(icon);
    icon.appendChild(QV.icon(ICONS[kind] || 'sync'));
    icon.className = 'dlg-icon' + (kind === 'warn' ? ' danger' : kind === 'ok' ? ' ok' : '');
    $('#syncLead').textContent = leadKey ? t(leadKey) : '';
    $('#syncDetail').textContent = detailKey ? t(detailKey) : '';
    QV.fitDialog();
  }

  /* Transfers are offered only after a comparison that worked, and uploads not from the login form. */
  function buttons(primary) {
    var compared = verdict === 1 || verdict === 0 || verdict === -1;
    $('#btnUpload').className = 'btn' + (primary === 'up' ? ' primary' : '') + (compared && !fromLogin ? '' : ' hidden');
    $('#btnDownload').className = 'btn' + (primary === 'down' ? ' primary' : '') + (compared ? '' : ' hidden');
    $('#btnClose').className = primary ? 'btn' : 'btn primary';
    var focus = primary === 'up' ? '#btnUpload' : primary === 'down' ? '#btnDownload' : '#btnClose';
    $(focus).focus();
  }

  function hideAll() {
    $('#btnUpload').className = 'btn hidden';
    $('#btnDownload').className = 'btn hidden';
    $('#btnVerify').className = 'btn link hidden';
    $('#btnClose').className = 'btn primary';
  }

  /* Where the copy goes: {"folder": path} or {"endpoint": address, "bucket": name} from the engine. */
  function showWhere() {
    var where = QV.parse.json(String(B.call(SYNC, 'CloudLocation', [], '') || ''), null);
    var text = '';
    var place = '';
    if (where && typeof where === 'object') {
      if (where.folder) {
        text = t('sync.whereFolder');
        place = String(where.folder);
      } else if (where.endpoint) {
        text = t('sync.whereServer', [String(where.bucket || '')]);
        place = String(where.endpoint);
      }
    }
    $('#syncWhereText').textContent = text;
    $('#syncWherePath').textContent = place;
    $('#syncWhere').className = 'sync-where' + (place ? '' : ' hidden');
    QV.fitDialog();
  }

  function cloudAnswered() {
    return Number(B.call(SYNC, 'LastOperResult', [], 0)) === 0;
  }

  function verify() {
    if (busy) return;
    if (!sync()) {
      show('warn', 'sync.unavailable', 'sync.unavailableDetail');
      hideAll();
      return;
    }
    if (driveOff()) {
      show('warn', 'sync.off', 'sync.offDetail');
      hideAll();
      return;
    }
    setBusy(true, 'sync.checking');
    show('sync', 'sync.checkingLead', '');
    QV.later(function () {
      var v = Number(B.call(SYNC, 'VerifyWhickDataFileIsNewer', [], NaN));
      setBusy(false);
      showWhere();
      verdict = v === 1 || v === -1 || v === -2 || (v === 0 && cloudAnswered()) ? v : null;
      if (verdict === 1) {
        show('down', 'sync.cloudNewer', fromLogin ? 'sync.cloudNewerLogin' : 'sync.cloudNewerDetail');
        buttons('down');
      } else if (verdict === -1) {
        show('up', 'sync.localNewer', fromLogin ? 'sync.localNewerLogin' : 'sync.localNewerDetail');
        buttons(fromLogin ? 'down' : 'up');
      } else if (verdict === -2) {
        show('warn', 'sync.tooNew', 'sync.tooNewDetail');
        buttons(null);
      } else if (verdict === 0) {
        show('ok', 'sync.same', 'sync.sameDetail');
        buttons(null);
      } else {
        show('warn', 'sync.unreachable', 'sync.tryAgain');
        buttons(null);
      }
    }, 120);
  }

  function upload() {
    if (busy || fromLogin) return;
    if (verdict === 1 && !QV.confirm({ title: t('sync.title'), message: t('sync.uploadOverNewer'), ok: t('sync.upload'), danger: true })) return;
    setBusy(true, 'sync.uploading');
    QV.later(function () {
      var ok = B.call(SYNC, 'UploadQVLDataToSvr', [], false) === true;
      setBusy(false);
      if (ok) {
        transferred = true;
        verdict = 0;
        show('ok', 'sync.uploaded', 'sync.uploadedDetail');
      } else {
        show('warn', 'sync.uploadFailed', 'sync.tryAgain');
      }
      buttons(null);
    });
  }

  /*
   * The cloud copy of a protected vault that the key in use does not open (its password was
   * changed elsewhere) asks for its master password; the next Download opens it with that.
   */
  var needPassword = false;

  function download() {
    if (busy) return;
    if (needPassword) {
      var creds = QV.askCredentials({ title: t('sync.title'), message: t('sync.passwordAsk'), askEmail: false, ok: t('sync.download') });
      if (!creds) return;
      B.call(SYNC, 'SetDownloadPassword', [creds.password], null);
      needPassword = false;
    } else if (verdict !== 1 && !QV.confirm({ title: t('sync.title'), message: t('sync.downloadOverNewer'), ok: t('sync.download'), danger: true })) {
      return;
    }
    setBusy(true, 'sync.downloading');
    QV.later(function () {
      var ok = B.call(SYNC, 'DownloadQVLDataFromSvr', [], false) === true;
      setBusy(false);
      if (ok) {
        transferred = true;
        verdict = 0;
        show('ok', 'sync.downloaded', fromLogin ? 'sync.downloadedLogin' : 'sync.downloadedDetail');
      } else {
        needPassword = B.call(SYNC, 'DownloadNeedsPassword', [], false) === true;
        show('warn', 'sync.downloadFailed', needPassword ? 'sync.needPasswordDetail' : 'sync.downloadFailedDetail');
      }
      buttons(needPassword ? 'down' : null);
    });
  }

  function close() {
    if (busy) return;
    QV.dialog.finish(transferred, transferred);
  }

  QV.ready(function () {
    QV.declareSize(480, 330, true);
    QV.titlebar($('#bar'));
    var obj = sync();
    if (obj && obj.onOperProgress && obj.onOperProgress.connect) {
      try { obj.onOperProgress.connect(onProgress); } catch (e) { /* no progress, results still arrive */ }
    }
    $('#btnUpload').addEventListener('click', upload);
    $('#btnDownload').addEventListener('click', download);
    $('#btnVerify').addEventListener('click', verify);
    $('#btnClose').addEventListener('click', close);
    $('#btnX').addEventListener('click', close);
    QV.dialog.keys(null, close);
    show('sync', 'sync.checkingLead', '');
    /* start once the dialog is on screen */
    setTimeout(verify, 300);
  });
})();
