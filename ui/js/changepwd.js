/* changepwd.html: change the master password (resetPassword: 1 done, -1 wrong, -2 failed). */
(function () {
  'use strict';
  var QV = window.QV;
  var B = QV.bridge;
  var $ = QV.$;
  var t = QV.t;
  var MIN_PASSWORD = QV.MIN_PASSWORD;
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
    var pw2 = $('#pwdNew2').value;
    if (!email || !old) {
      QV.setMsg(msg, t('login.needBoth'));
      (email ? $('#pwdOld') : $('#pwdEmail')).focus();
      return;
    }
    if (pw.length < MIN_PASSWORD) {
      QV.setMsg(msg, t('new.short', [MIN_PASSWORD]));
      $('#pwdNew').focus();
      return;
    }
    if (pw !== pw2) {
      QV.clearValue($('#pwdNew2'));
      QV.setMsg(msg, t('new.mismatch'));
      $('#pwdNew2').focus();
      return;
    }
    if (pw === old) {
      QV.setMsg(msg, t('pwd.same'));
      $('#pwdNew').focus();
      return;
    }
    var btn = $('#btnOk');
    btn.disabled = true;
    QV.setMsg(msg, t('pwd.working'), 'info');
    QV.later(function () {
      var r = Number(B.app('resetPassword', [email, old, pw], -2));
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
    QV.strengthMeter($('#pwdNew'), $('#pwdStrength'), $('#pwdStrengthText'));
    QV.revealButton($('#pwdReveal'), [$('#pwdNew'), $('#pwdNew2')]);
    QV.clearErrorOnInput($('.dlg-body'), $('#pwdMsg'));
    $('#btnOk').addEventListener('click', ok);
    $('#btnCancel').addEventListener('click', cancel);
    $('#btnX').addEventListener('click', cancel);
    QV.dialog.keys(ok, cancel);
    $('#pwdEmail').value = String(B.app('getLastLoginEmail', [], '') || '');
    QV.dialog.onParams(function (p) { if (p.email) $('#pwdEmail').value = String(p.email); });
    ($('#pwdEmail').value ? $('#pwdOld') : $('#pwdEmail')).focus();
  });
})();
