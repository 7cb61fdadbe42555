/* import.html: choose a CSV file or an export document; the opener imports it. */
(function () {
  'use strict';
  var QV = window.QV;
  var B = QV.bridge;
  var $ = QV.$;
  var t = QV.t;
  var path = '';

  function choose() {
    var p = String(B.win('getOpenFileName', [t('import.choose'), '', t('import.filter')], '') || '');
    if (!p) return;
    path = p;
    $('#impPath').textContent = p;
    QV.fitDialog();
    if (QV.importType(p)) {
      QV.setMsg($('#impMsg'), '');
      $('#btnOk').disabled = false;
      $('#btnOk').focus();
    } else {
      QV.setMsg($('#impMsg'), t('import.badType'));
      $('#btnOk').disabled = true;
    }
  }

  function ok() {
    if (!path || !QV.importType(path)) {
      choose();
      return;
    }
    QV.dialog.finish(true, path);
  }

  function cancel() { QV.dialog.finish(false, null); }

  QV.ready(function () {
    QV.declareSize(470, 300, true);
    QV.titlebar($('#bar'));
    $('#btnOk').disabled = true;
    $('#impChoose').addEventListener('click', choose);
    $('#btnOk').addEventListener('click', ok);
    $('#btnCancel').addEventListener('click', cancel);
    $('#btnX').addEventListener('click', cancel);
    QV.dialog.keys(ok, cancel);
    $('#impChoose').focus();
  });
})();
