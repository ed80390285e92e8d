// Krambolo in a web page: the game itself, compiled to WebAssembly
// (krambolo-game.js and .wasm, src/targets/web), with the page as its
// machine: the canvas, the keyboard and touch buttons, the clock, the sound
// and the browser's storage. Every file comes from this folder. A recording
// chosen, dropped onto the page or named in its address (#watch=FILE, a
// file beside the page) is watched instead (game/watch.js, loaded then).
// Where the site names a score service beside the page, the game may go on
// its table and the table be watched (game/table.js, loaded then).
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
import {findService} from './score_service.js';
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
// The recording being watched instead (a Watching of game/watch.js), or null.
let watching = null;

// The sound starts with the player's first key or tap (the browser lets
// it start no sooner), and plays while the page shows and the game runs.
let soundAllowed = false;

function startSound() {
  soundAllowed = true;
  watching?.allowSound();
  if (running && !document.hidden) sound.resume();
}

// A page closed or reloaded in a game keeps a score that beats the record,
// as a window closed does on the desktop; so does a page hidden, which a
// phone may drop without a word. The store keeps it only when it beats
// what it holds, so a game that goes on, or another tab's better record,
// loses nothing by it.
function keepBeatenScore() {
  const score = running && game && !watching ? game._page_beaten_score() >>> 0 : 0;
  if (score > 0) saveScore(score);
}

// Covered by the best games' view, the game stands still as when the page
// is out of sight, and keys are the view's.
let covered = false;

// Out of sight (another tab, a minimised window, a locked phone) the game
// stands still: its clock stops, no key stays held and the sound holds.
// Shown again, all go on where they were.
function followVisibility() {
  if (!running) return;
  if (document.hidden || covered) {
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

function coverGame(cover) {
  covered = cover;
  followVisibility();
}

function onKeyDown(event) {
  if (!running || covered) return;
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

// Gives the file offered and the score it proves, or null.
async function offerRecording() {
  if (!recording || typeof CompressionStream !== 'function') return null;
  const link = document.getElementById('recording');
  const file = await recordingFile(recording.header, recording.pieces);
  link.href = URL.createObjectURL(file);
  link.download = recordingName(new Date(), recording.score);
  link.hidden = false;
  document.getElementById('recording-note').hidden = false;
  return {file, score: recording.score};
}

// The score table's views (a Table of game/table.js) once the service
// beside the page is found, or null where there is none.
const table = findService(location.href)
                  .then(async (service) => {
                    if (!service) return null;
                    const {connectTable} = await import('./table.js');
                    return connectTable(service, {watch, cover: coverGame});
                  })
                  .catch((e) => {
                    console.warn('the score table is not offered:', e.message);
                    return null;
                  });

// The end view covers the picture once the program has ended, and names
// the game's score (null: the run ended before a game).
function programEnded(code, score) {
  running = false;
  keyboard.letGoAll();
  sound.suspend();
  showEnded(code, score);
  offerRecording()
      .then(async (offered) => offered && (await table)?.offer(offered.file, offered.score))
      .catch((e) => console.warn('no recording of this session:', e.message));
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

const watchState = document.getElementById('watch-state');
const watchBar = document.getElementById('watch-bar');

// What the watching says: its state on the page's body (playing, verified,
// unverified, refused) and its sentence in the status line.
function tellWatch(state, text) {
  document.body.dataset.watch = state;
  watchState.textContent = text;
  watchBar.hidden = state === 'refused';
}

// A game running stops for good: a score it beat is kept first, as when
// the page is left.
function abandonGame() {
  if (!running) return;
  keepBeatenScore();
  running = false;
  keyboard.letGoAll();
  waits?.abandon();
  sound?.suspend();
}

function chooseRate(rate) {
  watching?.setRate(rate);
  for (const button of watchBar.querySelectorAll('[data-rate]'))
    button.setAttribute('aria-pressed', String(Number(button.dataset.rate) === rate));
}

function choosePaused(paused) {
  watching?.setPaused(paused);
  const pause = document.getElementById('watch-pause');
  pause.setAttribute('aria-pressed', String(paused));
}

// `file`: the recording's bytes, `name` what the page calls it.
async function watch(file, name) {
  abandonGame();
  watching?.close();
  watching = null;
  document.getElementById('ended').hidden = true;
  document.body.dataset.state = 'watching';
  tellWatch('opening', `Opening ${name}…`);
  const {Watching} = await import('./watch.js');
  watching = new Watching({file, name, canvas, frame, tell: tellWatch});
  if (soundAllowed) watching.allowSound();
  chooseRate(1);
  choosePaused(false);
  await watching.start();
}

async function watchFile(file) {
  await watch(new Uint8Array(await file.arrayBuffer()), file.name);
}

// #watch=NAME: a recording beside the page.
function watchedInAddress() {
  const match = location.hash.match(/^#watch=(.+)$/);
  return match ? decodeURIComponent(match[1]) : null;
}

async function watchAddress(name) {
  let response = null;
  try {
    response = await fetch(new URL(name, location.href), {credentials: 'same-origin'});
  } catch (e) {
    // Told below.
  }
  if (!response?.ok) {
    abandonGame();
    document.body.dataset.state = 'watching';
    tellWatch('refused', `cannot read ${name}: it is not beside this page.`);
    return;
  }
  await watch(new Uint8Array(await response.arrayBuffer()), name);
}

function connectWatching() {
  const chooser = document.getElementById('watch-file');
  chooser.addEventListener('change', () => {
    const [file] = chooser.files;
    chooser.value = '';
    if (file) watchFile(file).catch((e) => console.error('the recording did not open:', e));
  });
  document.addEventListener('dragover', (event) => {
    if (event.dataTransfer?.types.includes('Files')) event.preventDefault();
  });
  document.addEventListener('drop', (event) => {
    const file = event.dataTransfer?.files[0];
    if (!file) return;
    event.preventDefault();
    startSound();
    watchFile(file).catch((e) => console.error('the recording did not open:', e));
  });
  window.addEventListener('hashchange', () => {
    const name = watchedInAddress();
    if (name) watchAddress(name).catch((e) => console.error('the recording did not open:', e));
  });
  document.getElementById('watch-pause').addEventListener('click', () => {
    choosePaused(!watching?.paused);
  });
  for (const button of watchBar.querySelectorAll('[data-rate]'))
    button.addEventListener('click', () => chooseRate(Number(button.dataset.rate)));
  document.getElementById('watch-restart').addEventListener('click', () => {
    watching?.playFromStart().catch((e) => console.error('the recording did not start again:', e));
  });
}

connectWatching();
const watchedName = watchedInAddress();
(watchedName ? watchAddress(watchedName) : start()).catch((e) => {
  console.error(e);
  tellNotServed();
});
