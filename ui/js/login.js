/*
 * login.html: "#face=login" unlocks the vault (standard or protected), "#face=newdata" creates
 * one, opens a vault file or downloads the cloud copy. The dialog holds the vault operations
 * object as "XPageOpera". The page ends the dialog with CloseWin(1) once the vault is open;
 * closing it any other way leaves the vault locked. Nothing here deletes a vault file: one that
 * lies where a new vault goes is first renamed to a dated name beside it (setAsideQVLData).
 */
(function () {
  'use strict';
  var QV = window.QV;
  var B = QV.bridge;
  var $ = QV.$;
  var t = QV.t;

  var EMAIL_RE = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
  var replaceExisting = false;   /* "New vault…" from the unlock face: the vault there is set aside */

  function showFace(name) {
    var faces = { login: '#faceLogin', newdata: '#faceNew', recover: '#faceRecover' };
    for (var k in faces) {
      if (Object.prototype.hasOwnProperty.call(faces, k)) $(faces[k]).className = 'dlg-body' + (k === name ? '' : ' hidden');
    }
    if (name === 'login') {
      /* recovery reads the vault's own records: a protected vault cannot take part */
      var standard = String(B.app('vaultFileKind', [''], 'standard')) === 'standard';
      $('#loginForgot').className = 'btn link' + (recoveryUrl() && standard ? '' : ' hidden');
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

  /*
   * A call that may derive a protected vault's key (a fraction of a second): the message says
   * so and the bar shows how far it has come while the window keeps painting.
   */
  function withKey(barSel, msg, fn) {
    QV.setMsg(msg, t('login.working'), 'info');
    var progress = QV.keyProgress($(barSel));
    try {
      return fn();
    } finally {
      progress.done();
      QV.setMsg(msg, '');
    }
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
    /*
     * Straight away, not from a timer: this dialog may be opened from inside another page's
     * timer, and while one runs the engine fires no page timer at all.
     */
    var ok = withKey('#loginProgress', msg, function () { return !!B.app('checkPassword', [email, pw], false); });
    if (ok) {
      accept(email);
      return;
    }
    /* one answer for a wrong e-mail, a wrong password and a damaged file */
    QV.setMsg(msg, t('login.wrong'));
    var p = $('#loginPassword');
    p.value = '';
    p.className = 'input bad';
    p.focus();
  }

  /* ---- the file at the vault's place: set aside, never deleted ---- */

  /*
   * Before a new vault takes the vault's place, a file there is renamed to a dated name beside
   * it. The new path ('' when there was no file), or null when it could not be renamed.
   */
  function setAside(msg) {
    if (!B.app('qvlDataFileExists', [], false)) return '';
    var moved = String(B.app('setAsideQVLData', [], '') || '');
    if (!moved || B.app('qvlDataFileExists', [], false)) {
      QV.setMsg(msg, t('new.asideFailed'));
      return null;
    }
    return moved;
  }

  /* Tells where the file that was at the vault's place went. */
  function tellAside(moved) {
    if (moved) QV.tell(t('new.asideTitle'), t('new.asideDone', [moved]));
  }

  /* ---- create ---- */

  function create() {
    var email = $('#newEmail').value.trim();
    var phone = $('#newPhone').value.trim();
    var pw = $('#newPassword').value;
    var msg = $('#newMsg');
    if (!EMAIL_RE.test(email)) {
      QV.setMsg(msg, t('new.badEmail'));
      $('#newEmail').focus();
      return;
    }
    QV.setMsg(msg, '');
    if (!QV.acceptNewMasterPassword($('#newPassword'), $('#newPassword2'), msg, [email, phone])) return;
    var moved = setAside(msg);
    if (moved === null) return;
    var protect = $('#newProtect').checked;
    var ok = withKey('#newProgress', msg, function () {
      return !!B.app(protect ? 'createProtectedQVLData' : 'createNewQVLData', [email, phone, pw], false);
    });
    tellAside(moved);
    if (ok) {
      accept(email);
    } else {
      QV.setMsg(msg, t('new.failed'));
    }
  }

  /* ---- open an existing vault file (the newdata face) ---- */

  function openFile(msgSel) {
    var msg = $(msgSel);
    var path = B.app('openExistQVLData', [], '');
    if (!path) return;
    var kind = String(B.app('vaultFileKind', [path], 'unknown'));
    if (kind !== 'standard' && kind !== 'protected') {
      QV.setMsg(msg, t('open.notVault'));
      return;
    }
    var creds = null;
    if (kind === 'protected') {
      creds = QV.askCredentials({
        title: t('open.title'),
        message: t('open.protected'),
        detail: path,
        email: $('#newEmail').value.trim() || $('#loginEmail').value.trim()
      });
      if (!creds) return;
    }
    var moved = setAside(msg);
    if (moved === null) return;
    var r = creds
      ? withKey('#newProgress', msg, function () { return Number(B.app('recoverProtectedQVLData', [path, creds.email, creds.password], 2)); })
      : Number(B.app('recoverQVLData', [path], 2));
    tellAside(moved);
    if (r === 0) {
      replaceExisting = false;
      $('#loginPassword').value = '';
      if (creds) {
        $('#loginEmail').value = creds.email;
        if (withKey('#newProgress', msg, function () { return !!B.app('checkPassword', [creds.email, creds.password], false); })) {
          accept(creds.email);
          return;
        }
      }
      showFace('login');
      QV.setMsg($('#loginMsg'), t('open.done'), 'ok');
    } else if (r === 3) {
      QV.setMsg(msg, t('open.wrongKey'));
      if (moved) showFace('newdata');
    } else if (r === 1) {
      QV.setMsg(msg, t('open.notVault'));
    } else {
      QV.setMsg(msg, t('open.noPath'));
    }
  }

  /* ---- the cloud copy (the newdata face) ---- */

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
      var check = withKey('#newProgress', msg, function () { return Number(B.app('checkUserPSWFromServer', [email, pw], -1)); });
      if (check < 0) {
        QV.setMsg(msg, t('cloud.noMatch'));
        return;
      }
      if (check === 1) QV.setMsg(msg, t('cloud.oldPassword'), 'info');
    }
    var moved = setAside(msg);
    if (moved === null) return;
    B.app('downloadDataFileFromCloud', [email, pw], false);
    tellAside(moved);
    if (!B.app('qvlDataFileExists', [], false)) {
      QV.setMsg(msg, t('cloud.nothing'), 'info');
      return;
    }
    $('#loginEmail').value = email;
    if (pw && withKey('#newProgress', msg, function () { return !!B.app('checkPassword', [email, pw], false); })) {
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

  /* "New vault…": the vault there is set aside (never deleted) once the new one is made. */
  function startNew() {
    replaceExisting = !!B.app('qvlDataFileExists', [], false);
    $('#newEmail').value = $('#loginEmail').value;
    showFace('newdata');
  }

  QV.ready(function () {
    QV.declareSize(420, 640, true);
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
    $('#loginNew').addEventListener('click', startNew);
    $('#loginForgot').addEventListener('click', function () { showFace('recover'); });

    QV.strengthMeter($('#newPassword'), $('#newStrength'), $('#newStrengthText'), function () {
      return [$('#newEmail').value.trim(), $('#newPhone').value.trim()];
    });
    $('#newGo').addEventListener('click', create);
    $('#newOpen').addEventListener('click', function () { openFile('#newMsg'); });
    $('#newCloud').addEventListener('click', function () { fromCloud('#newEmail', '#newPassword', '#newMsg'); });
    $('#newBack').addEventListener('click', function () { replaceExisting = false; showFace('login'); });

    $('#recSend').addEventListener('click', sendRecovery);
    $('#recCheck').addEventListener('click', checkNumber);
    $('#recBack').addEventListener('click', function () { showFace('login'); });
    $('#recNew').addEventListener('click', startNew);

    QV.dialog.keys(function () {
      if (current === 'login') unlock();
      else if (current === 'newdata') create();
      else if (document.activeElement === $('#recNumber')) checkNumber();
      else sendRecovery();
    }, function () {
      if (current === 'recover') showFace('login');
    });

    $('#loginEmail').value = String(B.app('getLastVaultEmail', [], '') || B.app('getLastLoginEmail', [], '') || '');
    var m = /face=([a-z]+)/.exec(window.location.hash || '');
    showFace(m && m[1] === 'newdata' ? 'newdata' : 'login');
  });
})();
