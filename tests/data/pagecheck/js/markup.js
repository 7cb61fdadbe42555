(function () {
  'use strict';
  const box = document.getElementById('box');
  box.innerHTML = window.name;
  box.insertAdjacentHTML('beforeend', window.name);
  document.write(window.name);
  eval(window.name);
  const run = new Function(window.name);
  setTimeout('run()', 10);
})();
