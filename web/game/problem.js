// One plain sentence over the picture when the game cannot start; `command`,
// if given, is set in code type between `before` and `after`. Both pages
// say these (a page opened from a file, before any module, is boot.js's).
// Below them, the game's page's one line of its state while the game runs:
// what it is loading, or what of it cannot play.
const problem = document.getElementById('problem');
// The one line of the page's state at the top of the picture (the loading
// word in its middle), where a page has it: over the picture, so that it
// moves nothing as it comes and goes.
const status = document.getElementById('status');

export const serveCommand = 'python3 -m http.server --bind 127.0.0.1';

export function tell(before, command, after) {
  showStatus(null);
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

// `text` in the status line (none: the line goes); `loading`: the loading
// word's place and size; `forMs`: the line goes after that long.
let statusTimer = 0;
function showStatus(text, {loading = false, forMs = 0} = {}) {
  if (!status) return;
  clearTimeout(statusTimer);
  status.hidden = text === null;
  status.classList.toggle('loading', loading);
  if (text !== null && status.textContent !== text) status.textContent = text;
  if (forMs > 0) statusTimer = setTimeout(() => showStatus(null), forMs);
}

// Whole tenths of what came, so that a screen reader hears a few steps.
function share(done, total) {
  return `${Math.min(100, Math.floor((done / total) * 10) * 10)}%`;
}

// From the page's first paint (index.html's own text) until the game's
// first picture: the game's file, `done` bytes of `total` (null: not known).
export function tellLoading(done, total) {
  showStatus(total ? `Loading… ${share(done, total)}` : 'Loading…', {loading: true});
}

export function tellLoaded() {
  if (status?.classList.contains('loading')) showStatus(null);
}

// General MIDI's soundfont on its way, then there (open_page_sound's
// midi_status); one that cannot be had is told for a while, and the game
// plays on without music.
const midiSilent = {
  unreachable: 'could not be fetched: this browser is offline and has not kept it',
  missing: 'is not on this page\'s server',
  damaged: 'did not load whole: the file on this page\'s server is damaged',
};

// The session's recording has come to the most a recording holds and ends
// there, whole; the game plays on. Told once, for a while.
export function tellRecordingStopped() {
  showStatus(
      'The recording of this session is as long as a recording can be and ends here; ' +
          'the game plays on.',
      {forMs: 15000});
}

export function tellMidi({state, done, total, reason}) {
  if (state === 'loading') {
    const size = total ? ` ${share(done, total)} of ${(total / 1e6).toFixed(1)} MB` : '';
    showStatus(`Loading General MIDI…${size}`);
  } else if (state === 'playing') {
    showStatus(null);
  } else {
    showStatus(
        `General MIDI is silent: its soundfont ${midiSilent[reason] ?? midiSilent.damaged}; ` +
            'the game plays on without music.',
        {forMs: 15000});
  }
}
