/*
 * syncdlg.html: compares the vault with its cloud copy (VerifyWhickDataFileIsNewer: 1 the cloud
 * copy is newer, -1 this computer's copy is newer or the cloud has none, 0 nothing to do or no
 * cloud store, -2 made by a newer program version), then uploads or downloads with the progress
 * that the "SyncObject" reports through onOperProgress(type, bytesCurrent, bytesTotal).
 * "#restart=false": opened from the login page for a vault that is not open yet.
 * The dialog ends with 1 when a copy was transferred, 0 otherwise.
 */
(function () {
  'use strict';
  var QV = window.QV;
  var B = QV.bridge;
  var $ = QV.$;
  var t = QV.t;

  var verdict = null;
  var transferred = false;
  var busy = false;
  var fromLogin = /restart=false/.test(window.location.hash || '');

  function sync() { return B.op('SyncObject'); }

  function setBusy(on, statusKey) {
    busy = on;
    ['#btnUpload', '#btnDownload', '#btnVerify', '#btnClose'].forEach(function (s) { $(s).disabled = on; });
    var bar = $('#syncProgress');
    bar.className = on ? 'progress busy' : 'progress idle';
    if (on) bar.firstChild.style.width = '';
    if (statusKey) $('#syncStatus').textContent = t(statusKey);
  }

  function onProgress(type, cur, total) {
    type = Number(type);
    cur = Number(cur);
    total = Number(total);
    var bar = $('#syncProgress');
    if (type === 3) {
      $('#syncStatus').textContent = t('sync.checking');
      bar.className = 'progress busy';
    } else if (type === 4) {
      $('#syncStatus').textContent = t('sync.uploading');
      bar.className = 'progress busy';
    } else if (total > 0 && cur >= 0) {
      var pct = Math.max(0, Math.min(100, Math.round(cur * 100 / total)));
      bar.className = 'progress';
      bar.firstChild.style.width = pct + '%';
      $('#syncStatus').textContent = t('sync.progress', [pct, formatSize(cur), formatSize(total)]);
    }
  }

  function formatSize(n) {
    if (n < 1024) return n + ' B';
    if (n < 1024 * 1024) return (n / 1024).toFixed(1) + ' KB';
    return (n / 1024 / 1024).toFixed(1) + ' MB';
  }

  function show(kind, leadKey, detailKey) {
    var icon = $('#syncIcon');
    QV.clear(icon);
    icon.appendChild(QV.icon(kind === 'warn' ? 'warn' : kind === 'ok' ? 'check' : kind === 'down' ? 'download' : kind === 'up' ? 'upload' : 'sync'));
    icon.className = 'dlg-icon' + (kind === 'warn' ? ' danger' : kind === 'ok' ? ' ok' : '');
    $('#syncLead').textContent = leadKey ? t(leadKey) : '';
    $('#syncDetail').textContent = detailKey ? t(detailKey) : '';
  }

  function buttons(primary) {
    $('#btnUpload').className = 'btn' + (primary === 'up' ? ' primary' : '') + (verdict === -2 ? ' hidden' : '');
    $('#btnDownload').className = 'btn' + (primary === 'down' ? ' primary' : '') + (verdict === -2 ? ' hidden' : '');
    $('#btnClose').className = primary ? 'btn' : 'btn primary';
    var focus = primary === 'up' ? '#btnUpload' : primary === 'down' ? '#btnDownload' : '#btnClose';
    $(focus).focus();
  }

  function verify() {
    if (!sync()) {
      show('warn', 'sync.unavailable', 'sync.unavailableDetail');
      $('#btnUpload').className = 'btn hidden';
      $('#btnDownload').className = 'btn hidden';
      $('#btnVerify').className = 'btn link hidden';
      return;
    }
    setBusy(true, 'sync.checking');
    show('sync', 'sync.checkingLead', '');
    QV.later(function () {
      verdict = Number(B.call('SyncObject', 'VerifyWhickDataFileIsNewer', [], 0));
      setBusy(false);
      $('#syncStatus').textContent = '';
      if (verdict === 1) {
        show('down', 'sync.cloudNewer', fromLogin ? 'sync.cloudNewerLogin' : 'sync.cloudNewerDetail');
        buttons('down');
      } else if (verdict === -1) {
        show('up', 'sync.localNewer', fromLogin ? 'sync.localNewerLogin' : 'sync.localNewerDetail');
        buttons(fromLogin ? 'down' : 'up');
      } else if (verdict === -2) {
        show('warn', 'sync.tooNew', 'sync.tooNewDetail');
        buttons(null);
      } else {
        show('ok', 'sync.same', 'sync.sameDetail');
        buttons(null);
      }
    }, 120);
  }

  function upload() {
    if (busy) return;
    if (verdict === 1 && !QV.confirm({ title: t('sync.title'), message: t('sync.uploadOverNewer'), ok: t('sync.upload'), danger: true })) return;
    setBusy(true, 'sync.uploading');
    QV.later(function () {
      var ok = !!B.call('SyncObject', 'UploadQVLDataToSvr', [], false);
      setBusy(false);
      if (ok) {
        transferred = true;
        $('#syncStatus').textContent = '';
        show('ok', 'sync.uploaded', 'sync.uploadedDetail');
        verdict = 0;
        buttons(null);
      } else {
        $('#syncStatus').textContent = '';
        show('warn', 'sync.uploadFailed', 'sync.tryAgain');
        buttons(null);
      }
    });
  }

  function download() {
    if (busy) return;
    var local = !fromLogin;
    if (local && verdict !== 1 && !QV.confirm({ title: t('sync.title'), message: t('sync.downloadOverNewer'), ok: t('sync.download'), danger: true })) return;
    setBusy(true, 'sync.downloading');
    QV.later(function () {
      var ok = !!B.call('SyncObject', 'DownloadQVLDataFromSvr', [], false);
      setBusy(false);
      $('#syncStatus').textContent = '';
      if (ok) {
        transferred = true;
        show('ok', 'sync.downloaded', fromLogin ? 'sync.downloadedLogin' : 'sync.downloadedDetail');
        verdict = 0;
        buttons(null);
      } else {
        show('warn', 'sync.downloadFailed', 'sync.downloadFailedDetail');
        buttons(null);
      }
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
