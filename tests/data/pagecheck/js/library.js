(function () {
  'use strict';
  const code = '7'.padStart(3, '0');
  const all = Object.values({ a: 1 });
  const pairs = Object.entries({ a: 1 });
  fetch('https://example.org/');
  const bytes = new TextEncoder();
  document.querySelectorAll('.row').forEach(function (n) { n.remove(); });
  document.body.children.forEach(function (n) { n.remove(); });
})();
