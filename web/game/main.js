// Krambolo in a web page: the game itself, compiled to WebAssembly
// (krambolo-game.js and .wasm, src/targets/web), with the page as its
// machine: the canvas, the keyboard and touch buttons, the clock, the sound
// and the browser's storage. Every file comes from this folder.
import createGame from '../krambolo-game.js';

import {MachineClock} from './clock.js';
import {connectEnded, showEnded} from './ended.js';
import {keepScreenFitted} from './fit.js';
import {Keyboard, keyCodeOf} from './keys.js';
import {instantiateCounting} from './loading.js';
import {makeMachine} from './machine.js';
import {keepOffline} from './offline.js';
import {tellLoaded, tellMidi, tellNotServed, tellNoWebAssembly, tellRecordingStopped} from './problem.js';
import {saveScore} from './record.js';
import {recordingFile, recordingName} from './recording.js';
import {Screen} from './screen.js';
import {openPageSound} from './sound.js';
import {connectTouch} from './touch.js';
import {Waits} from './waits.js';

const stage = document.getElementById('stage');
const frame = document.getElementById('frame');
const canvas = document.getElementById('screen');

const clock = new MachineClock(document.hidden);
let waits = null;
const keyboard = new Keyboard(() => waits?.keyCame());
const screen = new Screen(canvas);
let sound = null;
let running = false;
// The game's module, once it runs.
let game = null;

// The sound starts with the player's first key or tap (the browser lets
// it start no sooner), and plays while the page shows and the game runs.
let soundAllowed = false;

function startSound() {
  soundAllowed = true;
  if (running && !document.hidden) sound.resume();
}

// A page closed or reloaded in a game keeps a score that beats the record,
// as a window closed does on the desktop; so does a page hidden, which a
// phone may drop without a word. The store keeps it only when it beats
// what it holds, so a game that goes on, or another tab's better record,
// loses nothing by it.
function keepBeatenScore() {
  const score = running && game ? game._page_beaten_score() >>> 0 : 0;
  if (score > 0) saveScore(score);
}

// Out of sight (another tab, a minimised window, a locked phone) the game
// stands still: its clock stops, no key stays held and the sound holds.
// Shown again, all go on where they were.
function followVisibility() {
  if (document.hidden) {
    keepBeatenScore();
    keyboard.letGoAll();
    clock.stop();
    sound.suspend();
  } else {
    clock.go();
    if (soundAllowed && running) sound.resume();
    waits?.clockGoes();
  }
}

function onKeyDown(event) {
  if (!running) return;
  const code = keyCodeOf(event);
  if (code === 0) return;
  event.preventDefault();
  if (!event.repeat) keyboard.press(event.code || event.key, code);
}

function onKeyUp(event) {
  keyboard.letGo(event.code || event.key);
}

// The session's recording: its events in the pieces the module hands out
// as they fill, then its header and last piece as it ends (the program's
// end, or the most a recording holds, after which the game goes on);
// offered in the end view as a file for `krambolo --verify` and
// `krambolo --headless --replay`.
const pieces = [];
let recording = null;

// `score`: the game's where the recording ends, which its file is named for
// (null: no game).
function recorded(header, events, atBound, score) {
  pieces.push(events);
  recording = {header, pieces, score};
  if (atBound) tellRecordingStopped();
}

async function offerRecording() {
  if (!recording || typeof CompressionStream !== 'function') return;
  const link = document.getElementById('recording');
  link.href = URL.createObjectURL(await recordingFile(recording.header, recording.pieces));
  link.download = recordingName(new Date(), recording.score);
  link.hidden = false;
  document.getElementById('recording-note').hidden = false;
}

// The end view covers the picture once the program has ended, and names
// the game's score (null: the run ended before a game).
function programEnded(code, score) {
  running = false;
  keyboard.letGoAll();
  sound.suspend();
  showEnded(code, score);
  offerRecording().catch((e) => console.warn('no recording of this session:', e.message));
}

// Text mode comes only on the way out; the canvas shows the game alone.
function videoMode(mode) {
  frame.dataset.picture = mode === 0x13 ? 'game' : 'text';
}

async function start() {
  document.body.dataset.state = 'loading';
  if (typeof WebAssembly !== 'object') {
    tellNoWebAssembly('the game');
    return;
  }
  // The sound opens once the game runs (up to its first wait, its picture):
  // its context, worklet and chips would only hold up the game's own files
  // and compile, and no sound can play before the player's first key. The
  // events that come before it is open wait for it, in order.
  const early = [];
  sound = {events: (batch, nowUs) => early.push([batch, nowUs]), suspend() {}, resume() {}};
  waits = new Waits(clock);
  const machine = makeMachine({
    clock,
    waits,
    keyboard,
    screen,
    sound: {events: (batch, nowUs) => sound.events(batch, nowUs)},
    videoMode,
    recordedPiece: (events) => pieces.push(events),
    recorded,
    ended: programEnded,
  });
  running = true;
  const stopped = (what) => {
    running = false;
    console.error('the game stopped:', what);
    tellNotServed();
  };
  const wasm = new URL('../krambolo-game.wasm', import.meta.url).href;
  game = await createGame({
    machine,
    onAbort: stopped,
    instantiateWasm: (imports, ready) => instantiateCounting(wasm, imports, ready, stopped),
  });
  // The game has run up to its first wait, its first picture shown.
  tellLoaded();
  document.body.dataset.state = 'running';
  openPageSound({base: new URL('.', import.meta.url), midi_status: tellMidi})
      .then((opened) => {
        sound = opened;
        for (const [batch, nowUs] of early) sound.events(batch, nowUs);
        if (document.hidden || !running)
          sound.suspend();
        else if (soundAllowed)
          sound.resume();
      })
      .catch((e) => console.warn('the page has no sound:', e.message));
  keepOffline();
}

window.addEventListener('keydown', (event) => {
  if (event.isTrusted) startSound();
}, true);
document.addEventListener('pointerup', startSound, true);
window.addEventListener('keydown', onKeyDown);
window.addEventListener('keyup', onKeyUp);
window.addEventListener('blur', () => keyboard.letGoAll());
document.addEventListener('visibilitychange', followVisibility);
window.addEventListener('pagehide', keepBeatenScore);
connectTouch(keyboard, (button) => {
  const key = button.dataset.key;
  return keyCodeOf({key: key === 'Space' ? ' ' : key});
});
keepScreenFitted(stage, frame, canvas);
connectEnded();
start().catch((e) => {
  console.error(e);
  tellNotServed();
});
