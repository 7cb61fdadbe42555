(function () {
  'use strict';
  const cube = 2 ** 3;
})();
