// Before the game's modules: a page opened from a file loads no module at
// all, so this classic script says what to do instead of a black screen.
(function() {
'use strict';
if (location.protocol !== 'file:') return;
const problem = document.getElementById('problem');
problem.textContent = 'This page cannot run from a file: serve its folder over http, for ' +
    'example with ';
const code = document.createElement('code');
code.textContent = 'python3 -m http.server';
problem.append(code, ' in it, and open the address it prints.');
problem.hidden = false;
})();
