/*
 * backup.html, restore.html, export.html: explain, then let the opener do the work. The backup
 * page says what a copy of this vault's kind of file protects (#backupDetail).
 */
(function () {
  'use strict';
  var QV = window.QV;
  var $ = QV.$;
  var B = QV.bridge;

  function ok() { QV.dialog.finish(true, true); }
  /* export.html: the CSV that other password managers import */
  function managers() { QV.dialog.finish(true, 'managers'); }
  function cancel() { QV.dialog.finish(false, null); }

  QV.ready(function () {
    /* the export page holds a second choice (the CSV for other password managers) */
    QV.declareSize(470, $('#btnManagers') ? 340 : 260, true);
    QV.titlebar($('#bar'));
    var detail = $('#backupDetail');
    if (detail) {
      detail.textContent = QV.t(B.app('isVaultProtected', [], false) ? 'backup.detailProtected' : 'backup.detailStandard');
    }
    $('#btnOk').addEventListener('click', ok);
    if ($('#btnManagers')) $('#btnManagers').addEventListener('click', managers);
    $('#btnCancel').addEventListener('click', cancel);
    $('#btnX').addEventListener('click', cancel);
    QV.dialog.keys(ok, cancel);
    $('#btnOk').focus();
  });
})();
