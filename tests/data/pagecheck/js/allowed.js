/* What the engine runs: none of this is a finding (padStart, fetch or eval in a comment). */
(function () {
  'use strict';
  const QV = window.QV;
  let count = 0;
  class Box {
    constructor({ width, height = 1 }) {
      this.area = width * height;
    }
  }
  const [first, ...rest] = [1, 2, 3];
  const say = (n) => `${n} of ${rest.length}`;
  const seen = new Map([[first, new Box({ width: 2 })]]);
  for (const [key, box] of seen.entries()) count += key + box.area;
  QV.$all('.row').forEach((n) => n.remove());
  Array.from(document.querySelectorAll('.row')).forEach((n) => { n.textContent = say(count); });
  if ([1, 2].includes(2) && 'abc'.includes('b') && 'x'.startsWith('x')) count += 'ab'.repeat(2).length;
  Object.assign({}, { padStart: 'a property named padStart is fine as a key' });
  setTimeout(() => say(1), 10);
})();
