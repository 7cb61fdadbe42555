/* shortcuts.html: the main page's keyboard shortcuts (F1 or "?" there; keys.js binds them). */
(function () {
  'use strict';
  var QV = window.QV;
  var $ = QV.$;

  function close() { QV.dialog.finish(true, true); }

  QV.ready(function () {
    QV.declareSize(680, 470, true);
    QV.titlebar($('#bar'));
    $('#btnOk').addEventListener('click', close);
    $('#btnX').addEventListener('click', close);
    QV.dialog.keys(close, close);
    $('#btnOk').focus();
  });
})();
