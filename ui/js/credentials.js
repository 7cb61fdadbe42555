/*
 * credentials.html: asks for the e-mail address and master password that open a protected vault
 * file (a backup or cloud copy made with another password), or for the master password alone
 * (params.askEmail false). QV.askCredentials in ui.js opens it; the value is {email, password}.
 */
(function () {
  'use strict';
  var QV = window.QV;
  var $ = QV.$;
  var p = {};

  function ok() {
    var email = $('#credEmail');
    var pw = $('#credPassword');
    if (p.askEmail !== false && !email.value.trim()) {
      email.className = 'input bad';
      email.focus();
      return;
    }
    if (!pw.value) {
      pw.className = 'input bad';
      pw.focus();
      return;
    }
    QV.dialog.finish(true, { email: email.value.trim(), password: pw.value });
  }

  function cancel() {
    $('#credPassword').value = '';
    QV.dialog.finish(false, null);
  }

  function show(params) {
    p = params || {};
    var title = p.title || QV.t('cred.title');
    $('#credTitle').textContent = title;
    $('#MainWinTitle').textContent = title;
    document.title = title;
    $('#credMessage').textContent = p.message || '';
    $('#credDetail').textContent = p.detail || '';
    $('#credEmail').value = p.email || '';
    $('#credEmailBox').className = 'field' + (p.askEmail === false ? ' hidden' : '');
    $('#btnOk').textContent = p.ok || QV.t('common.ok');
    ($('#credEmail').value || p.askEmail === false ? $('#credPassword') : $('#credEmail')).focus();
  }

  QV.ready(function () {
    QV.declareSize(440, 330, true);
    QV.titlebar($('#bar'));
    QV.revealButton($('#credReveal'), [$('#credPassword')]);
    ['#credEmail', '#credPassword'].forEach(function (s) {
      $(s).addEventListener('input', function () { this.className = 'input'; });
    });
    $('#btnOk').addEventListener('click', ok);
    $('#btnCancel').addEventListener('click', cancel);
    $('#btnX').addEventListener('click', cancel);
    QV.dialog.keys(ok, cancel);
    show({});
    QV.dialog.onParams(show);
  });
})();
