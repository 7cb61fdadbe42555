/*
 * generator.html: random passwords (4 to 128 characters, chosen kinds, look-alikes left out on
 * request) and passphrases (3 to 20 words of the EFF list, a separator, capitals, a digit), made
 * by the program (generatePassword) from its secure random source. Shows the entropy in bits
 * and zxcvbn's estimate of each result, and remembers the choices (setGeneratorOptions); "use"
 * gives the result to the opener.
 */
(function () {
  'use strict';
  var QV = window.QV;
  var B = QV.bridge;
  var $ = QV.$;
  var t = QV.t;
  var boxes = ['#genUpper', '#genLower', '#genDigits', '#genSpecial'];
  var mode = 'password';
  var exceptId = '';
  var usesTimer = 0;

  function clamp(n, lo, hi, otherwise) {
    n = Math.round(Number(n));
    if (!isFinite(n)) return otherwise;
    return Math.max(lo, Math.min(hi, n));
  }

  function options() {
    return {
      mode: mode,
      length: clamp($('#genLen').value, 4, 128, 20),
      upper: $('#genUpper').checked,
      lower: $('#genLower').checked,
      digit: $('#genDigits').checked,
      special: $('#genSpecial').checked,
      avoidLookAlike: $('#genLookAlike').checked,
      words: clamp($('#genWords').value, 3, 20, 6),
      separator: $('#genSep').value,
      capitalize: $('#genCaps').checked,
      includeDigit: $('#genDigit').checked
    };
  }

  /* Puts remembered choices into the form; unknown or missing ones keep the form's own. */
  function applyOptions(o) {
    if (!o || typeof o !== 'object') return;
    if (o.mode === 'password' || o.mode === 'passphrase') mode = o.mode;
    if (typeof o.length === 'number') $('#genLen').value = String(clamp(o.length, 4, 128, 20));
    if (typeof o.words === 'number') $('#genWords').value = String(clamp(o.words, 3, 20, 6));
    var checks = { upper: '#genUpper', lower: '#genLower', digit: '#genDigits', special: '#genSpecial', avoidLookAlike: '#genLookAlike', capitalize: '#genCaps', includeDigit: '#genDigit' };
    for (var k in checks) if (typeof o[k] === 'boolean') $(checks[k]).checked = o[k];
    if (!boxes.some(function (s) { return $(s).checked; })) $('#genLower').checked = true;
    if (typeof o.separator === 'string') $('#genSep').value = o.separator.slice(0, 8);
  }

  function showMode() {
    var phrase = mode === 'passphrase';
    $('#genModePassword').className = 'gen-mode' + (phrase ? '' : ' sel');
    $('#genModePhrase').className = 'gen-mode' + (phrase ? ' sel' : '');
    $('#genModePassword').setAttribute('aria-selected', phrase ? 'false' : 'true');
    $('#genModePhrase').setAttribute('aria-selected', phrase ? 'true' : 'false');
    $('#genPasswordOpts').className = phrase ? 'hidden' : '';
    $('#genPhraseOpts').className = phrase ? '' : 'hidden';
  }

  function generate() {
    var o = options();
    $('#genLenText').value = String(o.length);
    $('#genWordsText').value = String(o.words);
    var r = QV.parse.json(String(B.app('generatePassword', [JSON.stringify(o)], '') || ''));
    var pw = r && r.ok ? String(r.password || '') : '';
    $('#genOut').value = pw;
    $('#genBits').textContent = pw ? t('gen.bits', [Math.floor(Number(r.entropyBits) || 0)]) : '';
    QV.setMsg($('#genMsg'), pw ? '' : t('gen.failed'), pw ? 'info' : 'error');
    var box = $('#genStrength');
    QV.showEstimate(box, QV.estimate(pw, []), null);
    B.app('setGeneratorOptions', [JSON.stringify(o)], null);
    if (usesTimer) clearTimeout(usesTimer);
    usesTimer = 0;
    if (!pw) return;
    /* a fresh random password is hardly ever in use; the vault is asked once the choices settle */
    usesTimer = setTimeout(function () {
      usesTimer = 0;
      if ($('#genOut').value !== pw) return;
      var uses = QV.parse.json(String(B.app('getPasswordUses', [pw, exceptId], '') || ''));
      if (Array.isArray(uses) && uses.length) QV.showEstimate(box, QV.estimate(pw, []), uses);
    }, 300);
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

  /* A number typed beside a slider moves the slider (within its range) once it is left. */
  function numberBox(input, range) {
    input.addEventListener('change', function () {
      range.value = String(clamp(input.value, Number(range.min), Number(range.max), Number(range.value)));
      generate();
    });
  }

  QV.ready(function () {
    QV.declareSize(480, 500, true);
    QV.titlebar($('#bar'));
    applyOptions(QV.parse.json(String(B.app('getGeneratorOptions', [], '') || '')));
    showMode();
    ['#genLen', '#genWords'].forEach(function (sel) {
      $(sel).addEventListener('input', generate);
      $(sel).addEventListener('change', generate);
    });
    numberBox($('#genLenText'), $('#genLen'));
    numberBox($('#genWordsText'), $('#genWords'));
    boxes.forEach(function (sel) {
      $(sel).addEventListener('change', function () {
        var any = boxes.some(function (s) { return $(s).checked; });
        if (!any) this.checked = true;   /* keep at least one kind of character */
        generate();
      });
    });
    ['#genLookAlike', '#genCaps', '#genDigit'].forEach(function (sel) { $(sel).addEventListener('change', generate); });
    $('#genSep').addEventListener('input', generate);
    $('#genModePassword').addEventListener('click', function () { mode = 'password'; showMode(); generate(); });
    $('#genModePhrase').addEventListener('click', function () { mode = 'passphrase'; showMode(); generate(); });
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
      exceptId = p && typeof p.exceptId === 'string' ? p.exceptId : '';
    });
    generate();
    $('#genAgain').focus();
  });
})();
