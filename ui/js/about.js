/*
 * about.html: name, version (getAppVersion), what the vault file's kind protects (as the README
 * says it) and the product's web site when one is set.
 */
(function () {
  'use strict';
  var QV = window.QV;
  var B = QV.bridge;
  var $ = QV.$;
  var t = QV.t;

  function close() { QV.dialog.finish(true, true); }

  QV.ready(function () {
    QV.declareSize(440, 420, true);
    QV.titlebar($('#bar'));
    var v = String(B.app('getAppVersion', [], '') || '');
    $('#aboutVersion').textContent = v ? t('about.version', [v]) : t('about.devBuild');
    $('#aboutKind').textContent = t(B.app('isVaultProtected', [], false) ? 'about.protected' : 'about.standard');
    var site = String(B.app('getDefaultWebPageUrl', [], '') || '');
    if (/^https?:\/\/[^\s]+$/i.test(site)) {
      var b = $('#aboutSite');
      b.className = 'btn link';
      b.addEventListener('click', function () { B.win('OpenNewWin', [site], null); });
    }
    $('#btnOk').addEventListener('click', close);
    $('#btnX').addEventListener('click', close);
    QV.dialog.keys(close, close);
    $('#btnOk').focus();
  });
})();
