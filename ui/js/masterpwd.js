/*
 * masterpwd.html: asks for the master password before something that exposes the vault (the
 * export). The program opens it with the "MasterPassword" object, whose check remembers a
 * passed check: the program goes on only when it has seen one, whatever the page returns.
 * Parameters: {message: the text key that says why}.
 */
(function () {
  'use strict';
  var QV = window.QV;
  var B = QV.bridge;
  var $ = QV.$;
  var t = QV.t;
  var CHECK = 'MasterPassword';

  function ok() {
    var input = $('#mpwPassword');
    if (!input.value) {
      input.focus();
      return;
    }
    if (B.call(CHECK, 'checkMasterPassword', [input.value], false) === true) {
      input.value = '';
      QV.dialog.finish(true, true);
      return;
    }
    QV.setMsg($('#mpwMsg'), t('mpw.wrong'));
    input.value = '';
    input.className = 'input bad';
    input.focus();
  }

  function cancel() {
    $('#mpwPassword').value = '';
    QV.dialog.finish(false, null);
  }

  QV.ready(function () {
    QV.declareSize(440, 290, true);
    QV.titlebar($('#bar'));
    QV.revealButton($('#mpwReveal'), [$('#mpwPassword')]);
    $('#mpwEmail').textContent = String(B.call(CHECK, 'vaultEmail', [], '') || '');
    $('#mpwPassword').addEventListener('input', function () { this.className = 'input'; });
    QV.clearErrorOnInput($('.dlg-body'), $('#mpwMsg'));
    $('#btnOk').addEventListener('click', ok);
    $('#btnCancel').addEventListener('click', cancel);
    $('#btnX').addEventListener('click', cancel);
    QV.dialog.keys(ok, cancel);
    QV.dialog.onParams(function (p) {
      $('#mpwLead').textContent = t(String(p.message || 'mpw.export'));
      QV.fitDialog();
    });
    if (!$('#mpwLead').textContent) $('#mpwLead').textContent = t('mpw.export');
    $('#mpwPassword').focus();
  });
})();
