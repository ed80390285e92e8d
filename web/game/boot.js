// Before either page's modules: a page opened from a file loads no module
// at all, and a module that does not load stops them all without a word, so
// this classic script says what to do instead of leaving a black screen.
// (As a classic script it cannot import problem.js, whose sentences these
// match.)
(function() {
'use strict';
const problem = document.getElementById('problem');

function tell(before, after) {
  const status = document.getElementById('status');
  if (status) status.hidden = true;
  problem.textContent = before;
  const code = document.createElement('code');
  code.textContent = 'python3 -m http.server --bind 127.0.0.1';
  problem.append(code, after);
  problem.hidden = false;
}

if (location.protocol === 'file:') {
  tell(
      'This page cannot run from a file: serve its folder over http, for example with ',
      ' in it, and open the address it prints.');
  return;
}
// A module script (or one it imports) that cannot be fetched fires an error
// at its element, which reaches the window only on the way down.
window.addEventListener('error', (event) => {
  if (!(event.target instanceof HTMLScriptElement) || document.body.dataset.state) return;
  tell(
      'The game\'s files did not load: serve the whole folder of this page over http, for ' +
          'example with ',
      ' in it, and open the address it prints.');
}, true);
})();
