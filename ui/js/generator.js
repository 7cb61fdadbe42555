/* generator.html: random passwords (getRandPassword); "use" gives the password to the opener. */
(function () {
  'use strict';
  var QV = window.QV;
  var B = QV.bridge;
  var $ = QV.$;
  var t = QV.t;
  var boxes = ['#genUpper', '#genLower', '#genDigits', '#genSpecial'];

  function generate() {
    var len = Number($('#genLen').value) || 16;
    $('#genLenText').textContent = String(len);
    var pw = String(B.app('getRandPassword', [len, $('#genUpper').checked, $('#genLower').checked, $('#genSpecial').checked, $('#genDigits').checked], '') || '');
    $('#genOut').value = pw;
    QV.setMsg($('#genMsg'), pw && pw.length < len ? t('gen.shorter', [pw.length]) : '', 'info');
  }

  function copy() {
    var pw = $('#genOut').value;
    if (!pw) return;
    QV.copySecret(pw);
    QV.setMsg($('#genMsg'), t('gen.copied'), 'ok');
  }

  function use() {
    var pw = $('#genOut').value;
    if (pw) QV.dialog.finish(true, pw);
  }

  function cancel() { QV.dialog.finish(false, null); }

  QV.ready(function () {
    QV.declareSize(440, 370, true);
    QV.titlebar($('#bar'));
    $('#genLen').addEventListener('input', generate);
    $('#genLen').addEventListener('change', generate);
    boxes.forEach(function (sel) {
      $(sel).addEventListener('change', function () {
        var any = boxes.some(function (s) { return $(s).checked; });
        if (!any) this.checked = true;   /* keep at least one kind of character */
        generate();
      });
    });
    $('#genAgain').addEventListener('click', generate);
    $('#genCopy').addEventListener('click', copy);
    $('#btnOk').addEventListener('click', use);
    $('#btnCancel').addEventListener('click', cancel);
    $('#btnX').addEventListener('click', cancel);
    QV.dialog.keys(function () {
      if ($('#btnOk').className.indexOf('hidden') < 0) use();
      else copy();
    }, cancel);
    QV.dialog.onParams(function (p) {
      $('#btnOk').className = 'btn primary' + (p.use ? '' : ' hidden');
    });
    generate();
    $('#genAgain').focus();
  });
})();
