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
 * While a comparison or transfer runs, Cancel (and Escape) ends it through CancelTransfer(): the
 * program takes input during a transfer for this, and the operation then fails as if cut off.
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
  var MERGE_START = 5;

  var verdict = null;          /* null: not compared (yet), or the comparison failed */
  var bothChanged = false;   /* the last verify found changes on both sides since the last sync */
  var transferred = false;
  var busy = false;
  var stopped = false;         /* Cancel was pressed during the current operation */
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
    if (on) stopped = false;
    ['#btnMerge', '#btnUpload', '#btnDownload', '#btnVerify', '#btnClose', '#btnX'].forEach(function (s) { $(s).disabled = on; });
    var stop = $('#btnStop');
    stop.className = on ? 'btn' : 'btn hidden';
    stop.disabled = false;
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
    } else if (type === MERGE_START) {
      $('#syncStatus').textContent = t('sync.merging');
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

  /* Cancel: the running call returns as failed; the handlers below then say it was cancelled. */
  function stop() {
    if (!busy || stopped) return;
    stopped = true;
    $('#btnStop').disabled = true;
    $('#syncStatus').textContent = t('sync.stopping');
    B.call(SYNC, 'CancelTransfer', [], null);
  }

  function formatSize(n) {
    if (n < 1024) return n + ' B';
    if (n < 1024 * 1024) return (n / 1024).toFixed(1) + ' KB';
    return (n / 1024 / 1024).toFixed(1) + ' MB';
  }

  var ICONS = { warn: 'warn', ok: 'check', down: 'download', up: 'upload', both: 'sync' };

  function show(kind, leadKey, detailKey) {
    var icon = $('#syncIcon');
    QV.clear(icon);
    icon.appendChild(QV.icon(ICONS[kind] || 'sync'));
    icon.className = 'dlg-icon' + (kind === 'warn' ? ' danger' : kind === 'ok' ? ' ok' : '');
    $('#syncLead').textContent = leadKey ? t(leadKey) : '';
    $('#syncDetail').textContent = detailKey ? t(detailKey) : '';
    QV.fitDialog();
  }

  /* Transfers are offered only after a comparison that worked, and uploads not from the login form;
     a merge only when both sides changed. */
  function buttons(primary) {
    var compared = verdict === 1 || verdict === 0 || verdict === -1;
    $('#btnMerge').className = 'btn' + (primary === 'merge' ? ' primary' : '') + (bothChanged && !fromLogin ? '' : ' hidden');
    $('#btnUpload').className = 'btn' + (primary === 'up' ? ' primary' : '') + (compared && !fromLogin ? '' : ' hidden');
    $('#btnDownload').className = 'btn' + (primary === 'down' ? ' primary' : '') + (compared ? '' : ' hidden');
    $('#btnClose').className = primary ? 'btn' : 'btn primary';
    var focus = primary === 'merge' ? '#btnMerge' : primary === 'up' ? '#btnUpload' : primary === 'down' ? '#btnDownload' : '#btnClose';
    $(focus).focus();
    QV.fitDialog();
  }

  function hideAll() {
    $('#btnMerge').className = 'btn hidden';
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
    showReport(null);
    QV.later(function () {
      /* Cancel pressed before the call began: it is not made at all */
      var v = stopped ? NaN : Number(B.call(SYNC, 'VerifyWhickDataFileIsNewer', [], NaN));
      var wasStopped = stopped;
      setBusy(false);
      showWhere();
      verdict = !wasStopped && (v === 1 || v === -1 || v === -2 || (v === 0 && cloudAnswered())) ? v : null;
      bothChanged = !wasStopped && !fromLogin && (verdict === 1 || verdict === -1) && B.call(SYNC, 'BothChanged', [], false) === true;
      if (wasStopped) {
        show('warn', 'sync.checkStopped', 'sync.checkStoppedDetail');
        buttons(null);
      } else if (bothChanged) {
        show('both', 'sync.bothChanged', 'sync.bothChangedDetail');
        buttons('merge');
      } else if (verdict === 1) {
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

  /* What the merge did: one line for each kind of change it made, the records to look at named. */
  function showReport(report) {
    var list = $('#syncReport');
    QV.clear(list);
    var lines = 0;
    function line(key, count, titles) {
      count = Number(count) || 0;
      if (count <= 0) return;
      var li = document.createElement('li');
      li.textContent = t(key, [count]);
      if (titles && titles.length) {
        var names = document.createElement('span');
        names.className = 'titles';
        names.textContent = ' ' + t('sync.reportTitles', [titles.map(String).join(', ')]);
        li.appendChild(names);
      }
      list.appendChild(li);
      lines += 1;
    }
    if (report && typeof report === 'object') {
      line('sync.reportAddedHere', report.addedHere);
      line('sync.reportAddedThere', report.addedThere);
      line('sync.reportChangedHere', report.changedHere);
      line('sync.reportChangedThere', report.changedThere);
      line('sync.reportChangedBoth', report.changedBoth);
      line('sync.reportDeletedHere', report.deletedHere);
      line('sync.reportDeletedThere', report.deletedThere);
      line('sync.reportKeptDeleted', report.keptDeleted, report.keptDeletedTitles || []);
      line('sync.reportConflicts', report.conflicts, report.conflictTitles || []);
      line('sync.reportLabels', report.labelsAdded);
    }
    list.className = 'sync-report' + (lines ? '' : ' hidden');
    QV.fitDialog();
  }

  var MERGE_FAILURES = {
    '-1': ['sync.mergeNoCloud', 'sync.mergeNoCloudDetail'],
    '-2': ['sync.tooNew', 'sync.tooNewDetail'],
    '-3': ['sync.mergePassword', 'sync.mergePasswordDetail'],
    '-4': ['sync.mergeUnreadable', 'sync.mergeUnreadableDetail'],
    '-5': ['sync.mergeVaultChanged', 'sync.mergeVaultChangedDetail'],
    '-6': ['sync.mergeProtection', 'sync.mergeProtectionDetail']
  };

  function merge() {
    if (busy || fromLogin || !bothChanged) return;
    setBusy(true, 'sync.merging');
    QV.later(function () {
      var r = stopped ? 0 : Number(B.call(SYNC, 'MergeQVLDataWithSvr', [], 0));
      setBusy(false);
      if (r === 1) {
        transferred = true;
        verdict = 0;
        bothChanged = false;
        show('ok', 'sync.merged', 'sync.mergedDetail');
        showReport(QV.parse.json(String(B.call(SYNC, 'MergeReport', [], '') || ''), null));
        buttons(null);
        return;
      }
      var texts = MERGE_FAILURES[String(r)] || ['sync.mergeFailed', 'sync.mergeFailedDetail'];
      show('warn', texts[0], texts[1]);
      if (r === -5 || r === -2 || r === -1) {
        /* the situation changed: what is on offer now needs a fresh look */
        bothChanged = false;
        verdict = r === -2 ? -2 : null;
        buttons(null);
      } else {
        buttons('merge');
      }
    });
  }

  function upload() {
    if (busy || fromLogin) return;
    if (bothChanged && !QV.confirm({ title: t('sync.title'), message: t('sync.uploadOverBoth'), ok: t('sync.upload'), danger: true })) return;
    if (!bothChanged && verdict === 1 && !QV.confirm({ title: t('sync.title'), message: t('sync.uploadOverNewer'), ok: t('sync.upload'), danger: true })) return;
    setBusy(true, 'sync.uploading');
    QV.later(function () {
      var ok = !stopped && B.call(SYNC, 'UploadQVLDataToSvr', [], false) === true;
      var wasStopped = stopped;
      setBusy(false);
      if (ok) {
        transferred = true;
        verdict = 0;
        bothChanged = false;
        show('ok', 'sync.uploaded', 'sync.uploadedDetail');
      } else if (wasStopped) {
        show('warn', 'sync.uploadStopped', 'sync.uploadStoppedDetail');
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
    } else if ((verdict !== 1 || bothChanged) && !QV.confirm({ title: t('sync.title'), message: t('sync.downloadOverNewer'), ok: t('sync.download'), danger: true })) {
      return;
    }
    setBusy(true, 'sync.downloading');
    QV.later(function () {
      var ok = !stopped && B.call(SYNC, 'DownloadQVLDataFromSvr', [], false) === true;
      var wasStopped = stopped;
      setBusy(false);
      if (ok) {
        transferred = true;
        verdict = 0;
        bothChanged = false;
        show('ok', 'sync.downloaded', fromLogin ? 'sync.downloadedLogin' : 'sync.downloadedDetail');
      } else if (wasStopped) {
        show('warn', 'sync.downloadStopped', 'sync.downloadStoppedDetail');
      } else {
        needPassword = B.call(SYNC, 'DownloadNeedsPassword', [], false) === true;
        show('warn', 'sync.downloadFailed', needPassword ? 'sync.needPasswordDetail' : 'sync.downloadFailedDetail');
      }
      buttons(needPassword ? 'down' : null);
    });
  }

  function close() {
    if (busy) {
      stop();
      return;
    }
    QV.dialog.finish(transferred, transferred);
  }

  QV.ready(function () {
    QV.declareSize(480, 330, true);
    QV.titlebar($('#bar'));
    var obj = sync();
    if (obj && obj.onOperProgress && obj.onOperProgress.connect) {
      try { obj.onOperProgress.connect(onProgress); } catch (e) { /* no progress, results still arrive */ }
    }
    $('#btnMerge').addEventListener('click', merge);
    $('#btnUpload').addEventListener('click', upload);
    $('#btnDownload').addEventListener('click', download);
    $('#btnVerify').addEventListener('click', verify);
    $('#btnClose').addEventListener('click', close);
    $('#btnStop').addEventListener('click', stop);
    $('#btnX').addEventListener('click', close);
    QV.dialog.keys(null, close);
    show('sync', 'sync.checkingLead', '');
    /* start once the dialog is on screen */
    setTimeout(verify, 300);
  });
})();
