/*
 * Line icons on a 24 x 24 grid, drawn with the current text colour. QV.icon(name) gives a new
 * <svg> element; elements with data-icon="name" get theirs from QV.icons.apply().
 */
(function () {
  'use strict';
  var QV = window.QV = window.QV || {};
  var NS = 'http://www.w3.org/2000/svg';

  var P = {
    search: 'M10.5 4a6.5 6.5 0 1 0 0 13a6.5 6.5 0 1 0 0-13zM15.5 15.5L20 20',
    plus: 'M12 5v14M5 12h14',
    close: 'M6 6l12 12M18 6L6 18',
    minimize: 'M6 12.5h12',
    maximize: 'M6 6h12v12H6z',
    restorewin: 'M8 8h10v10H8zM6 15V6h9',
    float: 'M4 5h16v11H4zM13 11h5v3h-5zM8 20h8',
    star: 'M12 3.5l2.6 5.4l5.9.8l-4.3 4.1l1 5.8L12 16.8l-5.2 2.8l1-5.8l-4.3-4.1l5.9-.8z',
    trash: 'M4.5 7h15M9.5 7V4.5h5V7M6.5 7l1 12.5h9l1-12.5M10 10.5v6M14 10.5v6',
    restore: 'M4 12a8 8 0 1 0 2.4-5.7M4 4v4.5h4.5',
    copy: 'M9 9h10v11H9zM15 9V4H5v11h4',
    eye: 'M2.5 12s3.5-6.5 9.5-6.5s9.5 6.5 9.5 6.5s-3.5 6.5-9.5 6.5S2.5 12 2.5 12zM12 9a3 3 0 1 0 0 6a3 3 0 1 0 0-6z',
    eyeoff: 'M4 4l16 16M10 5.7A9 9 0 0 1 12 5.5c6 0 9.5 6.5 9.5 6.5a16 16 0 0 1-3 3.8M6.6 7.2C3.9 9 2.5 12 2.5 12s3.5 6.5 9.5 6.5a9 9 0 0 0 4.1-1M10 10a3 3 0 0 0 4 4',
    edit: 'M4 20h4L19 9l-4-4L4 16zM13.5 6.5l4 4',
    label: 'M3.5 12.5V4h8.5l8.5 8.5l-8 8zM8 7.5a1 1 0 1 0 0 2a1 1 0 1 0 0-2z',
    all: 'M4 6h16M4 12h16M4 18h16',
    link: 'M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 5.7l1-1',
    open: 'M14 4h6v6M20 4l-9 9M18 14v6H4V6h6',
    mail: 'M3.5 6h17v12h-17zM3.5 6.5l8.5 7l8.5-7',
    key: 'M8 10a4 4 0 1 0 0 .01zM11.5 12.5H21M18 12.5v3.5M15 12.5v2.5',
    lock: 'M6 11h12v9H6zM8.5 11V8a3.5 3.5 0 0 1 7 0v3',
    gear: 'M12 9a3 3 0 1 0 0 6a3 3 0 1 0 0-6zM12 2.5v3M12 18.5v3M2.5 12h3M18.5 12h3M5.3 5.3l2.1 2.1M16.6 16.6l2.1 2.1M5.3 18.7l2.1-2.1M16.6 7.4l2.1-2.1',
    sync: 'M19.5 12a7.5 7.5 0 0 1-13 5M4.5 12a7.5 7.5 0 0 1 13-5M17.5 3v4h-4M6.5 21v-4h4',
    dice: 'M4.5 4.5h15v15h-15zM9 9h.01M15 9h.01M12 12h.01M9 15h.01M15 15h.01',
    check: 'M5 12.5l4.5 4.5L19 7.5',
    more: 'M5 12h.01M12 12h.01M19 12h.01',
    up: 'M12 19V5M6 11l6-6l6 6',
    down: 'M12 5v14M6 13l6 6l6-6',
    upload: 'M12 16V4M7 9l5-5l5 5M4 16v4h16v-4',
    download: 'M12 4v12M7 11l5 5l5-5M4 16v4h16v-4',
    folder: 'M3.5 6.5h6l2 2h9v10h-17z',
    info: 'M12 3.5a8.5 8.5 0 1 0 0 17a8.5 8.5 0 1 0 0-17zM12 11v5.5M12 7.8h.01',
    backup: 'M5 4h11l3 3v13H5zM8 4v5h7V4M8 20v-6h8v6',
    export: 'M13 4H5v16h14v-9M11 13l9-9M15 4h5v5',
    import: 'M5 4h8M5 4v16h14V11M20 4l-9 9M11 8v5h5',
    image: 'M4 5h16v14H4zM8.5 9a1.5 1.5 0 1 0 0 .01M20 15l-5-5l-8 9',
    note: 'M6 3.5h9l4 4v13H6zM9 11h7M9 14.5h7M9 18h4',
    back: 'M15 5l-7 7l7 7',
    chevron: 'M9 6l6 6l-6 6',
    grip: 'M9 6h.01M15 6h.01M9 12h.01M15 12h.01M9 18h.01M15 18h.01',
    empty: 'M4 14h4l1.5 3h5l1.5-3h4M5.5 14L7.5 5h9l2 9v5h-13z',
    warn: 'M12 4l9 16H3zM12 10v4.5M12 17.3h.01',
    lang: 'M3.5 12a8.5 8.5 0 1 0 17 0a8.5 8.5 0 1 0-17 0zM3.5 12h17M12 3.5c2.5 2.5 3.5 5.5 3.5 8.5s-1 6-3.5 8.5c-2.5-2.5-3.5-5.5-3.5-8.5s1-6 3.5-8.5z',
    home: 'M4 11l8-7l8 7M6.5 9v11h11V9',
    exit: 'M14 4h5v16h-5M10 8l-4 4l4 4M6 12h10',
    shield: 'M12 3l7.5 3v5.5c0 4.6-3.2 8.4-7.5 9.5c-4.3-1.1-7.5-4.9-7.5-9.5V6zM9 12l2 2l4-4',
    clock: 'M12 3.5a8.5 8.5 0 1 0 0 17a8.5 8.5 0 1 0 0-17zM12 7.5V12l3 2',
    blank: 'M0 0',
    user: 'M12 4a4 4 0 1 0 0 8a4 4 0 1 0 0-8zM4.5 20c1-3.8 4-5.5 7.5-5.5s6.5 1.7 7.5 5.5',
    sort: 'M7 4v16M4 17l3 3l3-3M14 6h6M14 11h4.5M14 16h3',
    stack: 'M4 8.5h11.5V20H4zM8.5 8.5V4H20v11.5h-4.5',
    keyboard: 'M3 6.5h18v11H3zM6.5 10h.01M9.5 10h.01M12.5 10h.01M15.5 10h.01M18 10h.01M7.5 14h9',
    rename: 'M4 17h7M4 12h5M4 7h7M17 5v14M15 5h4M15 19h4'
  };

  function icon(name, filled) {
    var svg = document.createElementNS(NS, 'svg');
    svg.setAttribute('viewBox', '0 0 24 24');
    svg.setAttribute('class', 'ico' + (filled ? ' filled' : '') + ' ico-' + name);
    svg.setAttribute('aria-hidden', 'true');
    svg.setAttribute('focusable', 'false');
    var path = document.createElementNS(NS, 'path');
    path.setAttribute('d', P[name] || P.info);
    svg.appendChild(path);
    return svg;
  }

  function apply(root) {
    var list = (root || document).querySelectorAll('[data-icon]');
    for (var i = 0; i < list.length; i++) {
      var n = list[i];
      if (n.getAttribute('data-icon-done')) continue;
      n.setAttribute('data-icon-done', '1');
      n.insertBefore(icon(n.getAttribute('data-icon'), n.hasAttribute('data-icon-filled')), n.firstChild);
    }
  }

  QV.icon = icon;
  QV.icons = { apply: apply, names: Object.keys(P) };
})();
