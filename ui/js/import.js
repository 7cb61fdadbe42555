/* import.html: choose a file, see what it would add, and let the opener import it. */
(function () {
  'use strict';
  var QV = window.QV;
  var B = QV.bridge;
  var $ = QV.$;
  var t = QV.t;
  var path = '';

  /* The formats the import reads, from the main page (the names are the products' own). */
  function showFormats() {
    var list = QV.parse.json(String(B.top('window.QVImportFormats ? window.QVImportFormats() : "[]"', '[]')), []);
    var ul = $('#impFormats');
    QV.clear(ul);
    (Array.isArray(list) ? list : []).forEach(function (name) {
      ul.appendChild(QV.el('li', null, String(name)));
    });
    ul.hidden = !ul.firstChild;
  }

  function cell(text) {
    return QV.el('td', { title: String(text || '') }, String(text || ''));
  }

  /* What the file would add, as it will be stored; false when it cannot be read. */
  function showPreview(p) {
    var box = $('#impPreview');
    var rows = $('#impRows');
    QV.clear(rows);
    box.hidden = true;
    var text = String(B.top('window.QVImportPreview ? window.QVImportPreview(' + QV.scriptLiteral(p) + ') : ""', ''));
    if (!text) return true; /* no preview offered: the import itself will tell */
    var preview = QV.parse.json(text, null);
    if (!preview || !preview.ok) return false;
    var count = Number(preview.count) || 0;
    $('#impRead').textContent = t('import.readAs', [String(preview.format || '')]) + ' ' + QV.tn('import.inFile', count);
    (preview.records || []).forEach(function (r) {
      var labels = Array.isArray(r.labels) ? r.labels.join(', ') : '';
      var tr = QV.el('tr');
      tr.appendChild(cell((r.star ? '\u2605 ' : '') + (r.title || '')));
      tr.appendChild(cell(r.user));
      tr.appendChild(cell(r.url));
      tr.appendChild(cell(labels));
      rows.appendChild(tr);
    });
    box.hidden = false;
    return count > 0;
  }

  function choose() {
    var p = String(B.win('getOpenFileName', [t('import.choose'), '', t('import.filter')], '') || '');
    if (!p) return;
    path = p;
    $('#impPath').textContent = p;
    var ok = false;
    if (!QV.importType(p)) {
      $('#impPreview').hidden = true;
      QV.setMsg($('#impMsg'), t('import.badType'));
    } else if (!showPreview(p)) {
      QV.setMsg($('#impMsg'), t('import.unreadable'));
    } else {
      QV.setMsg($('#impMsg'), '');
      ok = true;
    }
    $('#btnOk').disabled = !ok;
    QV.fitDialog();
    if (ok) $('#btnOk').focus();
  }

  function ok() {
    if (!path || $('#btnOk').disabled) {
      choose();
      return;
    }
    QV.dialog.finish(true, path);
  }

  function cancel() { QV.dialog.finish(false, null); }

  QV.ready(function () {
    QV.declareSize(560, 360, true);
    QV.titlebar($('#bar'));
    showFormats();
    $('#btnOk').disabled = true;
    $('#impChoose').addEventListener('click', choose);
    $('#btnOk').addEventListener('click', ok);
    $('#btnCancel').addEventListener('click', cancel);
    $('#btnX').addEventListener('click', cancel);
    QV.dialog.keys(ok, cancel);
    QV.fitDialog();
    $('#impChoose').focus();
  });
})();
