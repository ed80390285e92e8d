// One plain sentence over the picture when the game cannot start; `command`,
// if given, is set in code type between `before` and `after`. Both pages
// say these (a page opened from a file, before any module, is boot.js's).
const problem = document.getElementById('problem');

export const serveCommand = 'python3 -m http.server --bind 127.0.0.1';

export function tell(before, command, after) {
  problem.textContent = before;
  if (command) {
    const code = document.createElement('code');
    code.textContent = command;
    problem.append(code, after || '');
  }
  problem.hidden = false;
}

export function tellNotServed() {
  tell(
      'The game\'s files did not load: serve the whole folder of this page over http, for ' +
          'example with ',
      serveCommand, ' in it, and open the address it prints.');
}

// `needer`: what of the page needs it (the game, or its emulator).
export function tellNoWebAssembly(needer) {
  tell(
      `This browser cannot run WebAssembly, which ${needer} needs: open the page in a ` +
      'current Chromium, Firefox or Safari with WebAssembly turned on.');
}
