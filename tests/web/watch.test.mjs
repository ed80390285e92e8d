// A recording watched in the game's page: the game played again from it on
// the canvas, picture for picture as the headless replay draws it, at ×1
// and ×4, with what the page finds at its end; a recording changed after it
// was made is told as not verified, and one that is no whole recording of
// this build is refused with the replay's reason.
import assert from 'node:assert/strict';
import {execFileSync, spawn, spawnSync} from 'node:child_process';
import {once} from 'node:events';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import {config, webModule} from './support/config.mjs';
import * as game from './support/page.mjs';
import {fastNoSound, fastOpl2, startGame} from './support/play.mjs';
import {decodeIndexedPng} from './support/png.mjs';
import {browserSuite} from './support/suite.mjs';

// Files served beside the page, as the tests put them there.
const beside = {};
const suite = browserSuite({bodies: beside});
const {test} = suite;

const {SessionBuildIdOffset, SessionCheckedLength, SessionHeaderLength} =
    await webModule('constants.js');

// The hash of an RGBA picture, as hashDrawings makes it in the page.
function pictureHash(rgba) {
  let hash = 0x811c9dc5;
  for (const byte of rgba) hash = Math.imul(hash ^ byte, 0x01000193);
  return hash >>> 0;
}

// In the page before its scripts: the hash of every picture put on a
// canvas while a recording is watched, in order (pictureHash's).
function hashDrawings() {
  window.kramboloDrawn = [];
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function(image, ...rest) {
    if (document.body.dataset.state === 'watching') {
      let hash = 0x811c9dc5;
      for (const byte of image.data) hash = Math.imul(hash ^ byte, 0x01000193);
      window.kramboloDrawn.push(hash >>> 0);
    }
    return put.call(this, image, ...rest);
  };
}

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'krambolo-watch-'));
process.on('exit', () => fs.rmSync(dir, {recursive: true, force: true}));

// A short game played in the page through keys after `setup`, kept from
// the end view.
async function recordInPage(setup = fastNoSound) {
  const context = await suite.browser.createBrowserContext();
  const page = await game.openPage(context, suite.server, {requests: suite.requests});
  await startGame(page, setup);
  await game.press(page, [
    'ArrowLeft',
    'ArrowLeft',
    'Space',
    'ArrowRight',
    'ArrowUp',
    'Space',
    'ArrowDown',
    'ArrowDown',
    'ArrowUp',
    'Space',
    's',
    'ArrowRight',
    'Space',
    'q',
    'y',
  ]);
  await game.waitForEnd(page);
  const {bytes: recording} = await game.recordingOffered(page);
  assert.deepEqual(page.kramboloErrors, []);
  await context.close();
  return recording;
}

let recorded = null;
async function recording() {
  recorded ??= await recordInPage();
  return recorded;
}

function writeRecording(name, bytes) {
  const file = path.join(dir, name);
  fs.writeFileSync(file, bytes);
  return file;
}

// The headless replay's pictures of the recording, every `stepMs` of its
// session up to its last frames (the quit's last one comes a little before
// the program's end), as RGBA hashes.
function headlessPictures(file, stepMs) {
  const state = path.join(dir, 'state.json');
  execFileSync(
      config.binary, ['--headless', '--replay', file, '--state', state],
      {stdio: ['ignore', 'ignore', 'inherit']});
  const {virtual_ms: lengthMs} = JSON.parse(fs.readFileSync(state, 'utf8'));
  const shots = [];
  for (let ms = 0; ms < lengthMs - 200; ms += stepMs) shots.push(path.join(dir, `shot-${ms}.png`));
  execFileSync(
      config.binary,
      [
        '--headless', '--replay', file,
        ...shots.flatMap((shot, i) => ['--shot', `${i * stepMs}:${shot}`])
      ],
      {stdio: ['ignore', 'ignore', 'inherit']});
  return shots.map((shot) => {
    const {rgb} = decodeIndexedPng(fs.readFileSync(shot));
    const rgba = new Uint8Array((rgb.length / 3) * 4);
    for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
      rgba.set(rgb.subarray(i, i + 3), j);
      rgba[j + 3] = 255;
    }
    return pictureHash(rgba);
  });
}

// What the page says once the watching has ended.
function watchedEnd(page) {
  return game.waitFor(page, () => {
    const state = document.body.dataset.watch;
    if (state === 'playing') return null;
    return {state, text: document.getElementById('watch-state').textContent};
  }, {timeoutMs: 120000, what: 'the end of the recording'});
}

// The ways a recording is opened: chosen as a file, dropped onto the page,
// or named in the page's address as a file beside it.
const openings = {
  async chosen(page, file) {
    await game.waitForEmulator(page);
    await (await page.$('#watch-file')).uploadFile(file);
  },
  async dropped(page, file) {
    await game.waitForEmulator(page);
    const data = fs.readFileSync(file).toString('base64');
    await game.run(page, ({data, name}) => {
      const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
      const transfer = new DataTransfer();
      transfer.items.add(new File([bytes], name));
      document.getElementById('stage').dispatchEvent(
          new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
    }, {data, name: path.basename(file)});
  },
  // Opened at its address from the start: no game runs before it.
  linked: null,
};

// The recording at `file` watched in a new page at `rate`, opened by
// `opening`; gives what the page said and the pictures it drew.
async function watchInPage(file, {rate = 1, opening = 'chosen'} = {}) {
  const context = await suite.browser.createBrowserContext();
  const name = path.basename(file);
  beside[`/${name}`] = fs.readFileSync(file);
  const page = await game.openPage(context, suite.server, {
    requests: suite.requests,
    init: {fn: hashDrawings},
    path: opening === 'linked' ? `/#watch=${encodeURIComponent(name)}` : '/',
  });
  await openings[opening]?.(page, file);
  await game.waitFor(
      page, () => document.body.dataset.watch && document.body.dataset.watch !== 'opening',
      {what: 'the recording opened'});
  if (rate !== 1) await page.click(`#watch-bar [data-rate="${rate}"]`);
  const watch = await watchedEnd(page);
  const drawn = await game.run(page, () => window.kramboloDrawn);
  const stored = await game.run(page, () => localStorage.getItem('krambolo.hig'));
  assert.deepEqual(page.kramboloErrors, []);
  await context.close();
  return {...watch, drawn, stored};
}

// Each picture of `expected` among the `drawn`, in their order.
function assertDrawnInOrder(drawn, expected, what) {
  let at = 0;
  expected.forEach((hash, i) => {
    const found = drawn.indexOf(hash, at);
    assert.ok(found >= 0, `${what}: the headless picture ${i} was not drawn in its place`);
    at = found;
  });
}

test(
    'a recording chosen, dropped or linked draws the headless replay\'s pictures at ×1, ×2 and ×4 and is verified',
    {timeout: 600000}, async () => {
      const file = writeRecording('game.session', await recording());
      const expected = headlessPictures(file, 50);
      assert.ok(new Set(expected).size > 20, 'the recording shows too little');
      for (const [rate, opening] of [[1, 'chosen'], [4, 'chosen'], [2, 'dropped'], [4, 'linked']]) {
        const watched = await watchInPage(file, {rate, opening});
        const what = `${opening}, ×${rate}`;
        assert.equal(watched.state, 'verified', `${what}: ${watched.text}`);
        assert.equal(watched.text, 'Verified: the game reached the recorded end.');
        assertDrawnInOrder(watched.drawn, expected, what);
        // Watching keeps no record: the recorded game's score is not the player's.
        assert.equal(watched.stored, null);
      }
    });

test(
    'paused, a recording draws nothing until it goes on; from its start again it plays to its end',
    {timeout: 600000}, async () => {
      const file = writeRecording('game.session', await recording());
      const expected = headlessPictures(file, 50);
      const context = await suite.browser.createBrowserContext();
      const page = await game.openPage(
          context, suite.server, {requests: suite.requests, init: {fn: hashDrawings}});
      await openings.chosen(page, file);
      await game.waitFor(
          page, () => window.kramboloDrawn.length > 5, {what: 'the recording drawing'});
      await page.click('#watch-pause');
      const paused = await game.run(page, () => window.kramboloDrawn.length);
      // Thirty of the browser's own frames, in which a playing recording
      // draws many pictures.
      const after =
          await game.run(page, () => new Promise((resolve) => {
                                 let frames = 0;
                                 const next = () =>
                                     (++frames === 30 ? resolve(window.kramboloDrawn.length) :
                                                        requestAnimationFrame(next));
                                 requestAnimationFrame(next);
                               }));
      assert.equal(after, paused, 'a paused recording drew on');
      assert.equal(
          await game.run(page, () => document.getElementById('watch-pause').ariaPressed), 'true');
      await page.click('#watch-pause');
      await page.click('#watch-bar [data-rate="4"]');
      assert.equal((await watchedEnd(page)).state, 'verified');
      const once = await game.run(page, () => window.kramboloDrawn.length);
      await page.click('#watch-restart');
      await game.waitFor(
          page, () => document.body.dataset.watch === 'playing', {what: 'the start again'});
      const again = await watchedEnd(page);
      assert.equal(again.state, 'verified', again.text);
      assertDrawnInOrder(
          (await game.run(page, () => window.kramboloDrawn)).slice(once), expected, 'again');
      assert.deepEqual(page.kramboloErrors, []);
      await context.close();
    });

const haveTool = (name) => spawnSync('sh', ['-c', `command -v ${name}`]).status === 0;

// A session recorded by the desktop in a window on an Xvfb of its own: a
// few keys once the window shows, then SIGTERM, which ends it as a quit
// from outside does. Which screens the keys land on does not matter:
// whatever the session was, the page is to play it to its end.
async function recordOnDesktop(file) {
  const xvfb = spawn(
      'Xvfb', ['-displayfd', '3', '-screen', '0', '640x480x24', '-nolisten', 'tcp'],
      {stdio: ['ignore', 'ignore', 'ignore', 'pipe']});
  try {
    let number = '';
    for await (const chunk of xvfb.stdio[3]) {
      number += chunk;
      if (number.includes('\n')) break;
    }
    const env = {...process.env, DISPLAY: `:${number.trim()}`, HOME: dir, XDG_DATA_HOME: dir};
    const desktop =
        spawn(config.binary, ['--record', file, '--mute', '--scale', '1'], {env, stdio: 'ignore'});
    const ended = once(desktop, 'exit');
    execFileSync('xdotool', ['search', '--sync', '--name', '^Krambolo$'], {env, stdio: 'ignore'});
    execFileSync(
        'xdotool',
        [
          'key', '--delay', '300', 'Return', 'Return', 'y', 'space', 'space', 'Left', 'space', 'Up',
          'space', 'Right', 'space'
        ],
        {env});
    desktop.kill('SIGTERM');
    const [code] = await ended;
    assert.ok(code === 0 || code === 1, `the desktop ended with ${code}`);
  } finally {
    xvfb.kill();
  }
}

suite.test(
    'a recording made on the desktop draws the headless replay\'s pictures in the page and is verified',
    {timeout: 600000}, async (t) => {
      if (!haveTool('Xvfb') || !haveTool('xdotool')) return t.skip('no Xvfb or xdotool');
      const file = path.join(dir, 'desktop.session');
      await recordOnDesktop(file);
      const expected = headlessPictures(file, 50);
      const watched = await watchInPage(file, {rate: 4});
      assert.equal(watched.state, 'verified', watched.text);
      assertDrawnInOrder(watched.drawn, expected, 'the desktop\'s');
    });

test(
    'a recording plays its music at ×1 and holds it while paused or faster', {timeout: 600000},
    async () => {
      const file = writeRecording('music.session', await recordInPage(fastOpl2));
      const context = await suite.browser.createBrowserContext();
      const page = await game.openPage(context, suite.server, {
        requests: suite.requests,
        audioTap: true,
        init: {fn: hashDrawings},
      });
      await openings.chosen(page, file);
      // The sound starts with the player's first click, as in a game.
      await page.click('#watch-bar [data-rate="1"]');
      const heard = (want) => game.waitFor(page, ({want}) => {
        const {peak, states} = window.kramboloAudio();
        return want === 'playing' ? peak > 0.02 && states.includes('running') :
                                    !states.includes('running');
      }, {arg: {want}, what: `the sound ${want}`});
      await heard('playing');
      await page.click('#watch-pause');
      await heard('held');
      await page.click('#watch-pause');
      await heard('playing');
      await page.click('#watch-bar [data-rate="4"]');
      await heard('held');
      assert.equal((await watchedEnd(page)).state, 'verified');
      assert.deepEqual(page.kramboloErrors, []);
      await context.close();
    });

// The events of a recording, changed by `change`, compressed again behind
// its header as it stands.
function withEvents(bytes, change) {
  const events = new Uint8Array(zlib.inflateSync(bytes.subarray(SessionHeaderLength)));
  change(events);
  return Buffer.concat([bytes.subarray(0, SessionHeaderLength), zlib.deflateSync(events)]);
}

// LEB128's length of a number.
const lebLength = (n) => Math.max(1, Math.ceil(Math.log2(n + 1) / 7));

// The End's exit code changed: the recorded game ends with another code
// than its recording says. The End is its code, the exit code, how the
// recording ended, the session's length, the state record (length, text)
// and the picture.
function forgeExitCode(events) {
  const pictureAt = events.length - 320 * 200 - 256 * 3;
  const text = Buffer.from(events.subarray(0, pictureAt)).toString('latin1');
  for (let start = text.lastIndexOf('{'); start >= 0; start = text.lastIndexOf('{', start - 1)) {
    let state;
    try {
      state = JSON.parse(text.slice(start));
    } catch (e) {
      continue;
    }
    const at = start - lebLength(pictureAt - start) - lebLength(state.virtual_ms) - 2;
    assert.equal(events[at - 1], 6, 'the End was not found');
    events[at] ^= 1;
    return;
  }
  assert.fail('no state record in the End');
}

test('a recording changed after it was made is not verified', {timeout: 600000}, async () => {
  const file = writeRecording('forged.session', withEvents(await recording(), forgeExitCode));
  const watched = await watchInPage(file, {rate: 4});
  assert.equal(watched.state, 'unverified');
  assert.equal(
      watched.text,
      'Not verified: the replay went another way than the recorded session: ' +
          'the exit code is 0 where the recording ends with 1.');
});

// The header with `change` made and its check computed again.
function withHeader(bytes, change) {
  const forged = Buffer.from(bytes);
  change(forged);
  forged.writeUInt32LE(crc32(forged.subarray(0, SessionCheckedLength)), SessionCheckedLength);
  return forged;
}

// zlib's CRC-32, which the header's check is; Debian's Node 18 has no
// zlib.crc32.
function crc32(bytes) {
  let crc = 0xFFFFFFFF;
  for (const byte of bytes) {
    crc ^= byte;
    for (let bit = 0; bit < 8; ++bit) crc = (crc >>> 1) ^ (0xEDB88320 & -(crc & 1));
  }
  return (crc ^ 0xFFFFFFFF) >>> 0;
}

for (const {name, make, text} of
         [{
           name: 'another build\'s',
           make: (bytes) => withHeader(
               bytes,
               (header) => {
                 header[SessionBuildIdOffset] = header[SessionBuildIdOffset] === 0x30 ? 0x31 : 0x30;
               }),
           text: 'other.session was recorded by another build of krambolo.',
         },
          {
            name: 'a cut-off',
            make: (bytes) => bytes.subarray(0, bytes.length - 100),
            text: 'other.session is cut short or damaged.',
          },
          {
            name: 'a damaged header\'s',
            make: (bytes) => {
              const forged = Buffer.from(bytes);
              forged[SessionBuildIdOffset] ^= 1;
              return forged;
            },
            text: 'other.session is cut short or damaged.',
          },
          {
            name: 'a file that is no recording\'s',
            make: () => Buffer.from('not a recording at all, only words in a file of some length'),
            text: 'other.session is not a recorded session of krambolo.',
          },
]) {
  test(`${name} recording is refused with the reason`, {timeout: 600000}, async () => {
    const file = writeRecording('other.session', make(await recording()));
    const watched = await watchInPage(file);
    assert.equal(watched.state, 'refused');
    assert.equal(watched.text, text);
  });
}

suite.testOwnHostOnly();
