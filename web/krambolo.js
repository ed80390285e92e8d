// Krambolo in a web page: the DOS program KRAMBOLO.COM in js-dos's DOSBox,
// with every file served from this folder. A classic script in one function,
// since js-dos.js defines globals of its own and a module would not even load
// from file:// to say what is wrong.
(function() {
'use strict';

// What a player who unpacked the release has: the folder of this page. On
// 127.0.0.1 the browser also runs the offline worker.
const serveCommand = 'python3 -m http.server --bind 127.0.0.1';

// The record's format and the rule for keeping it between visits
// (high_score_store.js, an ES module, imported once the page knows it is
// served over http).
let store = null;

// The player's own files, checked before it starts so that a missing one
// is reported instead of leaving a black screen.
const emulatorFiles = ['emulators/emulators.js', 'emulators/wdosbox.js', 'emulators/wdosbox.wasm'];
const startTimeoutMs = 30000;

// The emulated PC is dosbox.conf, served beside the page (data/dosbox.conf,
// which the other DOSBox users share); the page's lines come after it, and a
// later line wins. No Disney Sound Source, and so no parallel port in DOSBox's
// BIOS: nothing in a browser sounds an OPL2LPT, and the setup menu offers the
// OPL-2 on the Adlib card alone. The batch echoes the program's errorlevel,
// which is how the page learns it ended.
const pageConf = `
[speaker]
disney=false

[autoexec]
@echo off
mount c .
c:
KRAMBOLO.COM
if errorlevel 1 goto one
echo krambolo-exit-0
goto end
:one
echo krambolo-exit-1
:end
`;

// js-dos's key codes for the keys the touch buttons hold down.
const keyCodes = {
  left: 263,
  right: 262,
  up: 265,
  down: 264,
  enter: 257,
  esc: 256,
  space: 32,
  y: 89,
  n: 78,
  p: 80,
  s: 83,
};

const stage = document.getElementById('stage');
const frame = document.getElementById('frame');
const screen = document.getElementById('screen');
const problem = document.getElementById('problem');
const ended = document.getElementById('ended');

// One plain sentence over the screen; `command`, if given, is set in code
// type between `before` and `after`.
function tell(before, command, after) {
  problem.textContent = before;
  if (command) {
    const code = document.createElement('code');
    code.textContent = command;
    problem.append(code, after || '');
  }
  problem.hidden = false;
}

function tellNotServed() {
  tell(
      'The game\'s files did not load: serve the whole folder of this page over http, for ' +
          'example with ',
      serveCommand, ' in it, and open the address it prints.');
}

// js-dos's command interface once the emulator is up.
let commands = null;

// Every audio context js-dos makes, so that the page can hold the sound
// while it is hidden and start it on the first tap: js-dos itself tries only
// on the first pointerdown, which a touch screen does not count as the
// player's gesture.
const audioContexts = [];
if (typeof window.AudioContext === 'function') {
  window.AudioContext = class extends window.AudioContext {
    constructor(...args) {
      super(...args);
      audioContexts.push(this);
    }
  };
}
// The contexts that were playing when the page was hidden.
let silenced = [];

function startAudio() {
  if (document.hidden) return;
  for (const context of audioContexts) {
    if (context.state === 'suspended') context.resume().catch(() => {});
  }
}

// Hidden (another tab, a minimised window, a locked phone), the emulator
// stands still: DOSBox's clock is the emulator's, so a game loses no time.
// Shown again, it and the sound go on where they were. js-dos 8's player
// pauses a hidden page's emulator too, but leaves its sound running, and
// that pause is the player's own behaviour, not part of its interface.
function followVisibility() {
  if (!commands) return;
  if (document.hidden) {
    if (driveWatch !== null) checkDrive(commands);
    releaseHeldKeys();
    commands.pause();
    silenced = audioContexts.filter((context) => context.state === 'running');
    for (const context of silenced) context.suspend().catch(() => {});
  } else {
    commands.resume();
    for (const context of silenced) context.resume().catch(() => {});
    silenced = [];
  }
}

// The touch buttons: a button held is its key held, so DOSBox repeats a
// held direction as it repeats a held key. A press from a screen reader or
// a keyboard (a click with no pointer) is one key stroke.
const heldKeys = new Set();

function holdKey(button) {
  if (!commands || heldKeys.has(button)) return;
  heldKeys.add(button);
  button.classList.add('held');
  commands.sendKeyEvent(keyCodes[button.dataset.key], true);
}

function releaseKey(button) {
  if (!heldKeys.has(button)) return;
  heldKeys.delete(button);
  button.classList.remove('held');
  commands.sendKeyEvent(keyCodes[button.dataset.key], false);
}

function releaseHeldKeys() {
  for (const button of [...heldKeys]) releaseKey(button);
}

for (const button of document.querySelectorAll('.pad button')) {
  button.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    button.setPointerCapture(event.pointerId);
    holdKey(button);
  });
  for (const type of ['pointerup', 'pointercancel', 'lostpointercapture'])
    button.addEventListener(type, () => releaseKey(button));
  // No focus moves to the button (keys keep going to the game), and a long
  // press opens no menu.
  button.addEventListener('mousedown', (event) => event.preventDefault());
  button.addEventListener('contextmenu', (event) => event.preventDefault());
  button.addEventListener('click', (event) => {
    if (event.detail !== 0 || !commands) return;
    commands.simulateKeyPress(keyCodes[button.dataset.key]);
  });
}

// The buttons show on touch screens and give way once a keyboard is used.
function useTouch(touch) {
  if (document.body.classList.contains('touch') === touch) return;
  document.body.classList.toggle('touch', touch);
  if (!touch) releaseHeldKeys();
}
useTouch(window.matchMedia('(pointer: coarse)').matches);
document.addEventListener('pointerdown', (event) => {
  if (event.pointerType === 'touch') useTouch(true);
}, true);
window.addEventListener('keydown', (event) => {
  if (event.isTrusted) useTouch(false);
  startAudio();
}, true);
document.addEventListener('pointerup', startAudio, true);
document.addEventListener('visibilitychange', followVisibility);
// A page left may still get as far as a look at the drive.
window.addEventListener('pagehide', () => {
  if (commands && driveWatch !== null) checkDrive(commands);
});

// The picture as large as the frame allows at 4:3. The largest whole
// multiple of 320×240 device pixels keeps every column of the 320×200
// picture the same width and the rows 6/5 of it; it is taken when it fills
// at least 90% of the largest 4:3 box that fits. Otherwise (a frame between
// two multiples, or smaller than one) the picture is that box, drawn with
// hard-edged, nearest-neighbour pixels all the same.
function fitScreen() {
  const ratio = window.devicePixelRatio || 1;
  const width = frame.clientWidth;
  const height = frame.clientHeight;
  const boxWidth = Math.min(width, (height * 4) / 3);
  const k = Math.floor(Math.min((width * ratio) / 320, (height * ratio) / 240));
  let w = boxWidth;
  if (k >= 1 && (k * 320) / ratio >= 0.9 * boxWidth) w = (k * 320) / ratio;
  const h = (w * 3) / 4;
  screen.style.width = w + 'px';
  screen.style.height = h + 'px';
}

// The program keeps its record in its current directory, drive C: the
// emulator's top folder. It writes a new record to KRAMBOLO.$$$ first, then
// deletes KRAMBOLO.HIG and renames, so a look in between finds the new
// record under the other name. DOS writes upper-case names, but match any
// case.
const recordFileNames = ['KRAMBOLO.HIG', 'KRAMBOLO.$$$'];

// The program writes its record when a game ends, then waits at "Game over"
// for a key (or goes on to its end after a quit); a tab closed or reloaded
// meanwhile, or dropped by a phone while hidden, must not lose it. js-dos
// says nothing of a file written, so the page looks at the drive four times
// a second while the program runs (a listing and, when a record is there,
// its eight bytes: a few messages to the emulator), at once when the page is
// hidden or left, and after the program has ended.
const driveCheckMs = 250;
// The timer of those looks, while the program runs.
let driveWatch = null;

// js-dos never answers a read of a file that is gone by the time the
// emulator looks (the program may delete it between the listing and the
// read), and refuses a second read of the same name until the first is
// answered. So a read is given up after answerTimeoutMs, and from then on
// the file is read under another spelling of its path ("./" before the
// name). A listing is given up the same way, so that an emulator that no
// longer answers holds up neither the next look nor the end view.
const answerTimeoutMs = 2000;
const abandonedReads = new Map();

// The emulator's answer, or null when none came in time.
async function answerWithin(promise) {
  let timer;
  const timeout = new Promise((resolve) => {
    timer = setTimeout(resolve, answerTimeoutMs, null);
  });
  try {
    return await Promise.race([promise, timeout]);
  } finally {
    clearTimeout(timer);
  }
}

async function readDriveFile(ci, name) {
  const abandoned = abandonedReads.get(name) || 0;
  const bytes = await answerWithin(ci.fsReadFile('./'.repeat(abandoned) + name));
  if (bytes === null) abandonedReads.set(name, abandoned + 1);
  return bytes;
}

// The last record the store kept (as text, so an unchanged drive costs no
// storage access), and the best score of this visit's that the storage
// refused (full, or refused to the page), which the end view owns up to.
let lastKept = null;
let unkept = null;

// Each record on the drive goes into storage by the store's rule: only
// when it beats what storage holds at that moment, so a tab that beat
// nothing never puts back the record it started from.
function keepRecord(bytes) {
  const text = Array.from(bytes).join(',');
  if (text === lastKept) return;
  const result = store.save(store.pageStorage(), bytes);
  if (result.reason === 'refused') {
    unkept = Math.max(unkept || 0, result.high);
  } else if (result.kept) {
    lastKept = text;
    if (unkept !== null && result.high >= unkept) unkept = null;
  }
}

// What the end view says of the high score: the stored one, or the one
// this visit could not store, which goes with the page.
function highScoreText() {
  const stored = store.load(store.pageStorage());
  if (unkept === null || unkept <= stored) return 'High score: ' + stored;
  return 'High score: ' + unkept +
      '. This browser would not store it, so it is lost when this page closes.';
}

// One look at the drive; true when the emulator answered all of it.
async function keepDriveRecords(ci) {
  const root = await answerWithin(ci.fsTree());
  if (root === null) return false;
  let whole = true;
  for (const node of root.nodes || []) {
    if (node.nodes !== null || node.size !== store.recordSize ||
        !recordFileNames.includes(node.name.toUpperCase()))
      continue;
    const bytes = await readDriveFile(ci, node.name);
    if (bytes)
      keepRecord(bytes);
    else
      whole = false;
  }
  return whole;
}

// One look at a time; a look asked for while one runs comes after it, so
// that it sees what was written before it was asked for. Gives whether the
// look was whole.
let driveCheck = Promise.resolve();
let checkQueued = false;

function checkDrive(ci) {
  if (!checkQueued) {
    checkQueued = true;
    driveCheck = driveCheck
                     .then(() => {
                       checkQueued = false;
                       return keepDriveRecords(ci);
                     })
                     .catch((e) => console.error('keeping the high score failed', e));
  }
  return driveCheck;
}

async function fetchable(url) {
  try {
    const response = await fetch(url, {method: 'HEAD', cache: 'no-store'});
    return response.ok;
  } catch (e) {
    return false;
  }
}

// After the first visit the page starts without its server. The worker is
// asked for once the emulator runs, so that its download of the page's
// files does not slow the first start.
function keepOffline() {
  if (!('serviceWorker' in navigator)) return;
  navigator.serviceWorker.register('service-worker.js')
      .catch((e) => console.warn('the page cannot be kept for offline use:', e.message));
}

// The program draws only in the VGA's 320×200 mode; any other picture is
// DOS's text screen, before the program starts or after it has ended, and
// is never shown. js-dos gives a new size before the first frame of it.
function showGameOnly(width, height) {
  frame.dataset.picture = width === 320 && height === 200 ? 'game' : 'dos';
}

// The look after the program's end, tried again while the emulator leaves
// part of it unanswered (the next read of a file spells its path anew).
async function lastLook(ci) {
  for (let tries = 0; tries < 3; ++tries) {
    if (await checkDrive(ci)) return;
  }
}

// The end view covers the emulator, whose DOS prompt is no part of the game.
function programEnded(ci, line) {
  const exitCode = Number(line.match(/krambolo-exit-(\d)/)[1]);
  document.body.dataset.exitCode = String(exitCode);
  clearInterval(driveWatch);
  driveWatch = null;
  lastLook(ci).finally(() => {
    document.getElementById('ended-text').textContent = 'Krambolo has ended. ' + highScoreText();
    document.body.dataset.state = 'ended';
    ended.hidden = false;
    document.getElementById('again').focus();
  });
}

async function start() {
  document.body.dataset.state = 'loading';
  if (location.protocol === 'file:') {
    tell(
        'This page cannot run from a file: serve its folder over http, for example with ',
        serveCommand, ' in it, and open the address it prints.');
    return;
  }
  if (typeof WebAssembly !== 'object') {
    tell(
        'This browser cannot run WebAssembly, which the game\'s emulator needs: open the page in ' +
        'a current Chromium, Firefox or Safari with WebAssembly turned on.');
    return;
  }
  if (typeof window.Dos !== 'function') {
    tellNotServed();
    return;
  }
  // From here on a server that never answers would leave the screen black.
  const startTimer = setTimeout(() => {
    tell(
        'The emulator has not started yet: wait a little longer or reload the page, and if that ' +
            'fails, serve the whole folder of this page again, for example with ',
        serveCommand, ' in it.');
  }, startTimeoutMs);
  const present = await Promise.all(emulatorFiles.map(fetchable));
  let program;
  let machine;
  try {
    store = await import('./high_score_store.js');
    const responses = await Promise.all([fetch('KRAMBOLO.COM'), fetch('dosbox.conf')]);
    if (!responses.every((r) => r.ok) || !present.every(Boolean)) throw new Error('not served');
    program = new Uint8Array(await responses[0].arrayBuffer());
    machine = await responses[1].text();
  } catch (e) {
    clearTimeout(startTimer);
    tellNotServed();
    return;
  }

  const initFs = [{path: 'KRAMBOLO.COM', contents: program}];
  const record = store.load(store.pageStorage());
  if (record > 0) initFs.push({path: recordFileNames[0], contents: store.recordOf(record)});

  window.Dos(screen, {
    dosboxConf: machine + pageConf,
    initFs,
    pathPrefix: new URL('emulators/', location.href).href,
    kiosk: true,
    autoStart: true,
    noCloud: true,
    renderAspect: '4/3',
    onEvent: (event, ci) => {
      if (event !== 'ci-ready') return;
      clearTimeout(startTimer);
      problem.hidden = true;
      document.body.dataset.state = 'running';
      commands = ci;
      showGameOnly(ci.width(), ci.height());
      ci.events().onFrameSize(showGameOnly);
      // A page opened in the background starts paused.
      followVisibility();
      keepOffline();
      driveWatch = setInterval(() => checkDrive(ci), driveCheckMs);
      let output = '';
      ci.events().onStdout((text) => {
        output += text;
        const line = output.match(/krambolo-exit-\d/);
        if (line && document.body.dataset.state === 'running') {
          document.body.dataset.state = 'saving';
          programEnded(ci, line[0]);
        }
        if (!line) output = output.slice(-64);
      });
    },
  });
  screen.focus();
}

document.getElementById('fullscreen').addEventListener('click', () => {
  if (document.fullscreenElement)
    document.exitFullscreen();
  else
    stage.requestFullscreen().catch(() => {});
  screen.focus();
});
const again = document.getElementById('again');
again.addEventListener('click', () => location.reload());
// js-dos takes every key on the window and cancels its default, which would
// keep Enter and Space from pressing the focused button.
again.addEventListener('keydown', (event) => {
  if (event.key !== 'Enter' && event.key !== ' ') return;
  event.stopPropagation();
  event.preventDefault();
  location.reload();
});
// The frame changes with the window, fullscreen and the buttons coming and
// going; the observer also sizes the picture at the start.
new ResizeObserver(fitScreen).observe(frame);
document.addEventListener('fullscreenchange', () => screen.focus());
screen.focus();
start().catch((e) => {
  console.error(e);
  tellNotServed();
});
})();
