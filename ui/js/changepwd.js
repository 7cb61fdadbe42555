/*
 * changepwd.html: change the master password (resetPassword: 1 done, -1 wrong, -2 failed). A new
 * password has at least QV.MIN_PASSWORD characters; a weak one needs a confirmation. A protected
 * vault derives its new file key meanwhile: the bar shows how far that has come.
 */
(function () {
  'use strict';
  var QV = window.QV;
  var B = QV.bridge;
  var $ = QV.$;
  var t = QV.t;
  var done = false;

  function ok() {
    if (done) {
      QV.dialog.finish(true, true);
      return;
    }
    var msg = $('#pwdMsg');
    var email = $('#pwdEmail').value.trim();
    var old = $('#pwdOld').value;
    var pw = $('#pwdNew').value;
    if (!email || !old) {
      QV.setMsg(msg, t('login.needBoth'));
      (email ? $('#pwdOld') : $('#pwdEmail')).focus();
      return;
    }
    if (pw === old) {
      QV.setMsg(msg, t('pwd.same'));
      $('#pwdNew').focus();
      return;
    }
    QV.setMsg(msg, '');
    if (!QV.acceptNewMasterPassword($('#pwdNew'), $('#pwdNew2'), msg, [email])) return;
    var btn = $('#btnOk');
    btn.disabled = true;
    QV.setMsg(msg, t('pwd.working'), 'info');
    QV.later(function () {
      var progress = QV.keyProgress($('#pwdProgress'));
      var r = Number(B.app('resetPassword', [email, old, pw], -2));
      progress.done();
      btn.disabled = false;
      if (r === 1) {
        done = true;
        ['#pwdOld', '#pwdNew', '#pwdNew2'].forEach(function (s) { QV.clearValue($(s)); });
        QV.setMsg(msg, t('pwd.done'), 'ok');
        btn.textContent = t('common.ok');
        $('#btnCancel').className = 'btn hidden';
        btn.focus();
      } else if (r === -1) {
        QV.setMsg(msg, t('pwd.wrong'));
        $('#pwdOld').value = '';
        $('#pwdOld').focus();
      } else {
        QV.setMsg(msg, t('pwd.failed'));
      }
    });
  }

  function cancel() { QV.dialog.finish(done, done); }

  QV.ready(function () {
    QV.declareSize(440, 470, true);
    QV.titlebar($('#bar'));
    QV.strengthMeter($('#pwdNew'), $('#pwdStrength'), $('#pwdStrengthText'), function () {
      return [$('#pwdEmail').value.trim()];
    });
    QV.revealButton($('#pwdReveal'), [$('#pwdNew'), $('#pwdNew2')]);
    QV.clearErrorOnInput($('.dlg-body'), $('#pwdMsg'));
    $('#btnOk').addEventListener('click', ok);
    $('#btnCancel').addEventListener('click', cancel);
    $('#btnX').addEventListener('click', cancel);
    QV.dialog.keys(ok, cancel);
    $('#pwdEmail').value = String(B.app('getLastVaultEmail', [], '') || B.app('getLastLoginEmail', [], '') || '');
    QV.dialog.onParams(function (p) { if (p.email) $('#pwdEmail').value = String(p.email); });
    ($('#pwdEmail').value ? $('#pwdOld') : $('#pwdEmail')).focus();
  });
})();
