/* confirm.html: a message, a question, or a one-line answer (QV.ask in ui.js opens it). */
(function () {
  'use strict';
  var QV = window.QV;
  var $ = QV.$;
  var p = {};

  function ok() {
    var input = $('#dlgInput');
    if (p.input) {
      var v = input.value.trim();
      if (!v && !p.input.allowEmpty) {
        input.className = 'input bad';
        input.focus();
        return;
      }
      QV.dialog.finish(true, v);
    } else {
      QV.dialog.finish(true, true);
    }
  }

  function cancel() {
    QV.dialog.finish(false, null);
  }

  function show(params) {
    p = params || {};
    var title = p.title || QV.t('app.name');
    $('#dlgTitle').textContent = title;
    document.title = title;
    $('#MainWinTitle').textContent = title;
    $('#dlgMessage').textContent = p.message || '';
    $('#dlgDetail').textContent = p.detail || '';
    var iconBox = $('#dlgIcon');
    QV.clear(iconBox);
    var iconName = p.icon || (p.danger ? 'warn' : (p.input ? 'edit' : 'info'));
    iconBox.appendChild(QV.icon(iconName));
    iconBox.className = 'dlg-icon' + (p.danger || iconName === 'warn' ? ' danger' : (iconName === 'check' ? ' ok' : ''));
    var okBtn = $('#btnOk');
    var cancelBtn = $('#btnCancel');
    okBtn.textContent = p.ok || QV.t('common.ok');
    okBtn.className = 'btn ' + (p.danger ? 'danger' : 'primary');
    if (p.cancel === false) cancelBtn.className = 'btn hidden';
    else cancelBtn.textContent = p.cancel || QV.t('common.cancel');
    if (p.input) {
      $('#inputBox').className = 'field';
      $('#dlgInputLabel').textContent = p.input.label || '';
      var input = $('#dlgInput');
      input.value = p.input.value || '';
      input.setAttribute('placeholder', p.input.placeholder || '');
      if (p.input.maxLength) input.setAttribute('maxlength', String(p.input.maxLength));
      input.addEventListener('input', function () { input.className = 'input'; });
      input.focus();
      input.select();
    } else {
      (p.danger && p.cancel !== false ? cancelBtn : okBtn).focus();
    }
    QV.fitDialog();
  }

  QV.ready(function () {
    QV.declareSize(440, 230, true);
    QV.titlebar($('#bar'));
    $('#btnOk').addEventListener('click', ok);
    $('#btnCancel').addEventListener('click', cancel);
    $('#btnX').addEventListener('click', cancel);
    QV.dialog.keys(ok, cancel);
    show({});
    QV.dialog.onParams(show);
  });
})();
