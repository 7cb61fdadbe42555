(async function () {
  await 1;
})();
