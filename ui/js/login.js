/*
 * login.html: "#face=login" unlocks the vault, "#face=newdata" creates one. The dialog holds the
 * vault operations object as "XPageOpera". The page ends the dialog with CloseWin(1) once the
 * vault is open; closing it any other way leaves the vault locked.
 */
(function () {
  'use strict';
  var QV = window.QV;
  var B = QV.bridge;
  var $ = QV.$;
  var t = QV.t;

  var EMAIL_RE = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
  var MIN_PASSWORD = QV.MIN_PASSWORD;
  var replaceExisting = false;   /* "New vault…" from the unlock face: the usable vault goes */

  function showFace(name) {
    var faces = { login: '#faceLogin', newdata: '#faceNew', recover: '#faceRecover' };
    for (var k in faces) {
      if (Object.prototype.hasOwnProperty.call(faces, k)) $(faces[k]).className = 'dlg-body' + (k === name ? '' : ' hidden');
    }
    if (name === 'login') {
      var email = $('#loginEmail');
      if (email.value) $('#loginPassword').focus();
      else email.focus();
    } else if (name === 'newdata') {
      var fileThere = !!B.app('qvlDataFileExists', [], false);
      $('#newBadFile').className = 'warnbox' + (fileThere ? '' : ' hidden');
      $('#newBadFile').textContent = replaceExisting ? t('new.replaceWarn') : t('new.badFile');
      $('#newBack').className = 'btn link' + (replaceExisting ? '' : ' hidden');
      $('#newEmail').focus();
    } else {
      $('#recEmail').value = $('#loginEmail').value;
      $('#recNext').className = 'hidden';
      QV.setMsg($('#recMsg'), '');
      $('#recEmail').focus();
    }
    current = name;
  }
  var current = 'login';

  function accept(email) {
    B.app('setLastLoginEmail', [email], null);
    QV.dialog.finish(true, true);
  }

  /* ---- unlock ---- */

  function unlock() {
    var email = $('#loginEmail').value.trim();
    var pw = $('#loginPassword').value;
    var msg = $('#loginMsg');
    if (!email || !pw) {
      QV.setMsg(msg, t('login.needBoth'));
      (email ? $('#loginPassword') : $('#loginEmail')).focus();
      return;
    }
    QV.setMsg(msg, '');
    /*
     * Straight away, not from a timer: this dialog may be opened from inside another page's
     * timer, and while one runs the engine fires no page timer at all.
     */
    var ok = !!B.app('checkPassword', [email, pw], false);
    if (ok) {
      accept(email);
      return;
    }
    QV.setMsg(msg, t('login.wrong'));
    var p = $('#loginPassword');
    p.value = '';
    p.className = 'input bad';
    p.focus();
  }

  /* ---- create ---- */

  function create() {
    var email = $('#newEmail').value.trim();
    var phone = $('#newPhone').value.trim();
    var pw = $('#newPassword').value;
    var pw2 = $('#newPassword2').value;
    var msg = $('#newMsg');
    if (!EMAIL_RE.test(email)) {
      QV.setMsg(msg, t('new.badEmail'));
      $('#newEmail').focus();
      return;
    }
    if (pw.length < MIN_PASSWORD) {
      QV.setMsg(msg, t('new.short', [MIN_PASSWORD]));
      $('#newPassword').focus();
      return;
    }
    if (pw !== pw2) {
      /* emptied first: the message is about the emptied field and must stay */
      QV.clearValue($('#newPassword2'));
      QV.setMsg(msg, t('new.mismatch'));
      $('#newPassword2').focus();
      return;
    }
    if (B.app('qvlDataFileExists', [], false)) {
      var sure = QV.confirm({
        title: t('new.replaceTitle'),
        message: replaceExisting ? t('new.replaceExisting') : t('new.replaceBad'),
        ok: t('new.replaceOk'),
        danger: true
      });
      if (!sure) return;
      B.app('clearQVLData', [], null);
      if (B.app('qvlDataFileExists', [], false)) {
        QV.setMsg(msg, t('new.clearFailed'));
        return;
      }
    }
    QV.setMsg(msg, '');
    var ok = !!B.app('createNewQVLData', [email, phone, pw], false);
    if (ok) {
      accept(email);
    } else {
      QV.setMsg(msg, t('new.failed'));
    }
  }

  /* ---- open an existing vault file ---- */

  function openFile(msgSel) {
    var msg = $(msgSel);
    var path = B.app('openExistQVLData', [], '');
    if (!path) return;
    if (current !== 'newdata' || replaceExisting) {
      var sure = QV.confirm({
        title: t('open.title'),
        message: t('open.replace'),
        detail: path,
        ok: t('open.ok'),
        danger: true
      });
      if (!sure) return;
    }
    var r = Number(B.app('recoverQVLData', [path], 2));
    if (r === 0) {
      replaceExisting = false;
      $('#loginPassword').value = '';
      showFace('login');
      QV.setMsg($('#loginMsg'), t('open.done'), 'ok');
    } else if (r === 1) {
      QV.setMsg(msg, t('open.notVault'));
    } else {
      QV.setMsg(msg, t('open.noPath'));
    }
  }

  /* ---- the cloud copy ---- */

  function fromCloud(emailSel, pwSel, msgSel) {
    var msg = $(msgSel);
    var email = $(emailSel).value.trim();
    var pw = pwSel ? $(pwSel).value : '';
    if (!EMAIL_RE.test(email)) {
      QV.setMsg(msg, t('cloud.needEmail'));
      $(emailSel).focus();
      return;
    }
    if (pw) {
      var check = Number(B.app('checkUserPSWFromServer', [email, pw], -1));
      if (check < 0) {
        QV.setMsg(msg, t('cloud.noMatch'));
        return;
      }
      if (check === 1) QV.setMsg(msg, t('cloud.oldPassword'), 'info');
    }
    B.app('downloadDataFileFromCloud', [email, pw], false);
    if (!B.app('qvlDataFileExists', [], false)) {
      QV.setMsg(msg, t('cloud.nothing'), 'info');
      return;
    }
    $('#loginEmail').value = email;
    if (pw && B.app('checkPassword', [email, pw], false)) {
      accept(email);
      return;
    }
    replaceExisting = false;
    $('#loginPassword').value = '';
    showFace('login');
    QV.setMsg($('#loginMsg'), t('cloud.enterPassword'), 'info');
  }

  /* ---- recovery ---- */

  function recoveryUrl() {
    var url = String(B.app('getRecoverUrl', [], '') || '');
    return /^https?:\/\/[^\/\s]+\//i.test(url) ? url : '';
  }

  function sendRecovery() {
    var email = $('#recEmail').value.trim();
    var msg = $('#recMsg');
    if (!EMAIL_RE.test(email)) {
      QV.setMsg(msg, t('cloud.needEmail'));
      $('#recEmail').focus();
      return;
    }
    var url = recoveryUrl();
    var query = String(B.app('getRecoverData', [email], '') || '');
    if (!url || !/^E=[^&]*&M=[0-9a-f]+&L=/.test(query)) {
      QV.setMsg(msg, t('recover.cannot'));
      return;
    }
    /* the product's web server mails the number; the request goes through the user's browser */
    B.win('OpenNewWin', [url + (url.indexOf('?') < 0 ? '?' : '&') + query], null);
    QV.setMsg(msg, t('recover.sent', [email]), 'info');
    $('#recNumber').focus();
  }

  function checkNumber() {
    var num = $('#recNumber').value.trim();
    var msg = $('#recMsg');
    if (!num) {
      $('#recNumber').focus();
      return;
    }
    if (B.app('checkValidataNum', [num], false)) {
      QV.setMsg(msg, t('recover.confirmed'), 'ok');
      $('#recNext').className = '';
    } else {
      QV.setMsg(msg, t('recover.wrongNumber'));
      $('#recNumber').focus();
    }
  }

  function startNew() {
    replaceExisting = !!B.app('qvlDataFileExists', [], false);
    $('#newEmail').value = $('#loginEmail').value;
    showFace('newdata');
  }

  QV.ready(function () {
    QV.declareSize(420, 600, true);
    QV.titlebar($('#bar'));
    $('#btnX').addEventListener('click', function () { QV.dialog.finish(false, null); });

    QV.revealButton($('#loginReveal'), [$('#loginPassword')]);
    QV.revealButton($('#newReveal'), [$('#newPassword'), $('#newPassword2')]);
    /* an error about what was typed goes once the user types again */
    QV.clearErrorOnInput($('#faceLogin'), $('#loginMsg'));
    QV.clearErrorOnInput($('#faceNew'), $('#newMsg'));
    QV.clearErrorOnInput($('#faceRecover'), $('#recMsg'));
    $('#loginGo').addEventListener('click', unlock);
    $('#loginPassword').addEventListener('input', function () { this.className = 'input'; });
    $('#loginOpen').addEventListener('click', function () { openFile('#loginMsg'); });
    $('#loginCloud').addEventListener('click', function () { fromCloud('#loginEmail', '#loginPassword', '#loginMsg'); });
    $('#loginNew').addEventListener('click', startNew);
    $('#loginForgot').addEventListener('click', function () { showFace('recover'); });

    QV.strengthMeter($('#newPassword'), $('#newStrength'), $('#newStrengthText'));
    $('#newGo').addEventListener('click', create);
    $('#newOpen').addEventListener('click', function () { openFile('#newMsg'); });
    $('#newCloud').addEventListener('click', function () { fromCloud('#newEmail', '#newPassword', '#newMsg'); });
    $('#newBack').addEventListener('click', function () { replaceExisting = false; showFace('login'); });

    $('#recSend').addEventListener('click', sendRecovery);
    $('#recCheck').addEventListener('click', checkNumber);
    $('#recBack').addEventListener('click', function () { showFace('login'); });
    $('#recOpen').addEventListener('click', function () { openFile('#recMsg'); });
    $('#recCloud').addEventListener('click', function () {
      $('#loginEmail').value = $('#recEmail').value;
      fromCloud('#recEmail', null, '#recMsg');
    });
    $('#recNew').addEventListener('click', startNew);

    QV.dialog.keys(function () {
      if (current === 'login') unlock();
      else if (current === 'newdata') create();
      else if (document.activeElement === $('#recNumber')) checkNumber();
      else sendRecovery();
    }, function () {
      if (current === 'recover') showFace('login');
    });

    $('#loginEmail').value = String(B.app('getLastLoginEmail', [], '') || '');
    if (recoveryUrl()) $('#loginForgot').className = 'btn link';
    var m = /face=([a-z]+)/.exec(window.location.hash || '');
    showFace(m && m[1] === 'newdata' ? 'newdata' : 'login');
  });
})();
