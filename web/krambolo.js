// Krambolo in a web page: the DOS program KRAMBOLO.COM in js-dos's DOSBox
// (js-dos.js, a classic script before this module), with every file served
// from this folder. What it shares with the game's page comes from that
// page's modules: the picture's fit, the touch buttons, the sentences of
// what to do, the record's keeping and the end view; the running score
// comes off the emulated screen (hud_reading.js). A page opened from a
// file, or a module that does not load, is game/boot.js's to report.
import {HighScoreFileName} from './constants.js';
import {connectEnded, showEnded} from './game/ended.js';
import {keepScreenFitted} from './game/fit.js';
import {keepOffline} from './game/offline.js';
import {serveCommand, tell, tellNotServed, tellNoWebAssembly} from './game/problem.js';
import {loadRecord, saveRecord, saveScore} from './game/record.js';
import {connectTouch} from './game/touch.js';
import {recordSize, scoreOf} from './high_score_store.js';
import {readHud} from './hud_reading.js';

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
  ArrowLeft: 263,
  ArrowRight: 262,
  ArrowUp: 265,
  ArrowDown: 264,
  Enter: 257,
  Escape: 256,
  Space: 32,
  y: 89,
  n: 78,
  p: 80,
  s: 83,
};

const stage = document.getElementById('stage');
const frame = document.getElementById('frame');
const screen = document.getElementById('screen');
const problem = document.getElementById('problem');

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
    keepBeatenScore();
    if (driveWatch !== null) checkDrive(commands);
    emulatorKeys.letGoAll();
    commands.pause();
    silenced = audioContexts.filter((context) => context.state === 'running');
    for (const context of silenced) context.suspend().catch(() => {});
  } else {
    commands.resume();
    for (const context of silenced) context.resume().catch(() => {});
    silenced = [];
  }
}

// The touch buttons' keys go to the emulator: a button held is its key
// held, so DOSBox repeats a held direction as it repeats a held key.
const heldKeys = new Map();  // button: its key code

const emulatorKeys = {
  press(button, code) {
    if (!commands || heldKeys.has(button)) return;
    readBeforeKey();
    heldKeys.set(button, code);
    commands.sendKeyEvent(code, true);
  },
  letGo(button) {
    if (!heldKeys.has(button)) return;
    commands.sendKeyEvent(heldKeys.get(button), false);
    heldKeys.delete(button);
  },
  push(code) {
    readBeforeKey();
    commands?.simulateKeyPress(code);
  },
  letGoAll() {
    for (const button of [...heldKeys.keys()]) this.letGo(button);
  },
};

connectTouch(emulatorKeys, (button) => keyCodes[button.dataset.key]);
window.addEventListener('keydown', startAudio, true);
window.addEventListener('keydown', (event) => {
  if (!event.repeat) readBeforeKey();
}, true);
document.addEventListener('pointerup', startAudio, true);
document.addEventListener('visibilitychange', followVisibility);
// A page left may still get as far as a look at the drive.
window.addEventListener('pagehide', () => {
  keepBeatenScore();
  if (commands && driveWatch !== null) checkDrive(commands);
});

// The program saves its record only as a game ends; a tab closed or
// reloaded in the middle of a game that has beaten the record, or dropped
// by a phone while hidden, keeps the score as a window closed keeps it on
// the desktop. The score is in the emulated PC's memory, which js-dos does
// not let the page read, but the HUD shows it: the page reads the Score and
// High Score fields off the screen, and a score above the High Score the
// game started from is beaten. js-dos keeps the last frame on the page's
// side, so a reading is a copy of it and a look at a few hundred pixels;
// the page takes one as it is left and, in case that frame does not read
// (caught while the field was redrawn), one a second while it shows.
// The end view names the game's score from the same readings.
const hudReadMs = 1000;
// The timer of those readings, while the program runs.
let hudWatch = null;
// The beaten score last read off the screen, 0 for none.
let beatenScore = 0;
// The score last read off the screen, null before a game.
let shownScore = null;
// The last reading asked for, settled once it is done.
let hudRead = Promise.resolve();

// Gives a promise that settles once the screen is read. js-dos 8 makes the
// picture from the frame it holds and resolves at once, so even a page
// being unloaded gets the answer; were it to come later, the reading of
// the second before still stands.
function readBeatenScore(ci) {
  hudRead = ci.screenshot().then((picture) => {
    const read = readHud(picture);
    if (read !== null && read !== 'no-game') {
      shownScore = read.score;
      beatenScore = read.score > read.highScore ? read.score : 0;
    }
  }, () => {});
  return hudRead;
}

// A game ends only with a key (the one that leaves "Game over", or the
// quit's yes after the key that asked), and the frame js-dos holds as the
// key goes in is the screen the player saw last: reading it then names
// the score as the game's last screen showed it, not as it stood up to a
// second before.
function readBeforeKey() {
  if (commands && hudWatch !== null && !document.hidden) readBeatenScore(commands);
}

// Offers the beaten score to the store, which keeps it only when it beats
// what storage holds at this moment: a game that goes on loses nothing by
// it, and another tab's better record stays.
function keepBeatenScore() {
  if (!commands || hudWatch === null) return;
  readBeatenScore(commands).then(() => {
    if (beatenScore > 0) saveScore(beatenScore);
  });
}

// The program keeps its record in its current directory, drive C: the
// emulator's top folder. It writes a new record to KRAMBOLO.$$$ first, then
// deletes KRAMBOLO.HIG and renames, so a look in between finds the new
// record under the other name. DOS writes upper-case names, but match any
// case.
const recordFileNames = [HighScoreFileName, HighScoreFileName.replace(/\.[^.]*$/, '') + '.$$$'].map(
    (name) => name.toUpperCase());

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
// storage access).
let lastKept = null;
// The score of the record put on the drive before the program started,
// and the best one found there since: the program saves the game's own
// score (the exact one, where the HUD may still be counting up to it) when
// it beats the first.
let startScore = 0;
let driveScore = 0;

// Each record on the drive goes into storage by the store's rule: only
// when it beats what storage holds at that moment, so a tab that beat
// nothing never puts back the record it started from.
function keepRecord(bytes) {
  driveScore = Math.max(driveScore, scoreOf(bytes) ?? 0);
  const text = Array.from(bytes).join(',');
  if (text === lastKept) return;
  if (saveRecord(bytes).kept) lastKept = text;
}

// One look at the drive; true when the emulator answered all of it.
async function keepDriveRecords(ci) {
  const root = await answerWithin(ci.fsTree());
  if (root === null) return false;
  let whole = true;
  for (const node of root.nodes || []) {
    if (node.nodes !== null || node.size !== recordSize ||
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

// The game's score: the record the program saved when it beat the one it
// started from, else the score the HUD showed last (which a game that ends
// while the HUD counts up to its last points shows a little short of the
// game's own); null when no game showed its HUD.
function gameScore() {
  return driveScore > startScore ? driveScore : shownScore;
}

// The end view covers the emulator, whose DOS prompt is no part of the game.
function programEnded(ci, line) {
  const exitCode = Number(line.match(/krambolo-exit-(\d)/)[1]);
  clearInterval(driveWatch);
  driveWatch = null;
  clearInterval(hudWatch);
  hudWatch = null;
  Promise.all([lastLook(ci), hudRead]).finally(() => showEnded(exitCode, gameScore()));
}

async function start() {
  document.body.dataset.state = 'loading';
  if (typeof WebAssembly !== 'object') {
    tellNoWebAssembly('the game\'s emulator');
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
  const record = loadRecord();
  if (record) initFs.push({path: recordFileNames[0], contents: record});
  startScore = record ? scoreOf(record) : 0;
  driveScore = startScore;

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
      hudWatch = setInterval(() => {
        if (!document.hidden) readBeatenScore(ci);
      }, hudReadMs);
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

connectEnded();
keepScreenFitted(stage, frame, screen);
start().catch((e) => {
  console.error(e);
  tellNotServed();
});
