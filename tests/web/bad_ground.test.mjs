// Where the game cannot run, the page says why in one sentence, and what to
// do, instead of showing a black screen.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {after} from 'node:test';
import {pathToFileURL} from 'node:url';

import {config} from './support/config.mjs';
import * as game from './support/page.mjs';
import {fastGeneralMidi, waitForSetupMenu} from './support/play.mjs';
import {startServer} from './support/server.mjs';
import {browserSuite} from './support/suite.mjs';

const suite = browserSuite();
const {test} = suite;
// A server of its own for each case, with files missing as the case says.
const servers = [];
after(async () => {
  for (const server of servers) await server.close();
});

// The folder a player unpacked, not the build's: no build/ in any sentence.
const serveCommand = 'python3 -m http.server --bind 127.0.0.1';

// The cases of either page, then those of the page under test.
const bothPages = [
  {what: 'opened from a file', fileUrl: true, says: ['from a file', serveCommand]},
  {what: 'a browser without WebAssembly', noWasm: true, says: ['WebAssembly']},
];
const pageCases = {
  'index.html': [
    {
      what: 'the game missing',
      missing: ['/krambolo-game.wasm'],
      says: ['did not load', serveCommand]
    },
    {
      what: 'the game\'s loader missing',
      missing: ['/krambolo-game.js'],
      says: ['did not load', serveCommand]
    },
    {what: 'a module of the page missing', missing: ['/game/keys.js'], says: ['did not load']},
    {
      what: 'the sound\'s module missing',
      missing: ['/sound/page_sound.js'],
      says: ['did not load']
    },
  ],
  'dos.html': [
    {
      what: 'the player\'s script missing',
      missing: ['/js-dos.js'],
      says: ['did not load', serveCommand]
    },
    {
      what: 'the emulator missing',
      missing: ['/emulators/wdosbox.wasm'],
      says: ['did not load', serveCommand]
    },
    {what: 'the program missing', missing: ['/KRAMBOLO.COM'], says: ['did not load', serveCommand]},
    {
      what: 'the emulated PC\'s configuration missing',
      missing: ['/dosbox.conf'],
      says: ['did not load', serveCommand]
    },
    {what: 'a module the page shares missing', missing: ['/game/fit.js'], says: ['did not load']},
    // The page gives the player's start half a minute before it speaks.
    {
      what: 'a server that never sends the emulator',
      stalled: ['/emulators/wdosbox.wasm'],
      says: ['has not started', serveCommand],
      waitMs: 90000,
    },
  ],
};
const cases = [...bothPages, ...pageCases[config.pageFile]];

for (const {what, fileUrl, noWasm, missing = [], stalled = [], says, waitMs = 60000} of cases) {
  test(`${what}: one sentence of what to do`, {timeout: waitMs + 60000}, async () => {
    const server = await startServer(config.webDir, {missing, stalled});
    servers.push(server);
    const url = fileUrl ? pathToFileURL(path.join(config.webDir, config.pageFile)).href : null;
    const init = noWasm ? {fn: () => delete window.WebAssembly} : null;
    // A context of its own: no offline worker from another case.
    const context = await suite.browser.createBrowserContext();
    const page = await game.openPage(context, server, {url, init, requests: suite.requests});
    const text = await game.waitFor(
        page,
        () => !document.getElementById('problem').hidden &&
            document.getElementById('problem').textContent,
        {what: 'the sentence', timeoutMs: waitMs},
    );
    for (const words of says) assert.ok(text.includes(words), `"${text}" lacks "${words}"`);
    assert.ok(!/build\//.test(text), `names the build's folder: "${text}"`);
    assert.equal(text.split(/[.:] [A-Z]/).length, 1, `not one sentence: "${text}"`);
    // Still loading, or (a module missing) not even that far.
    const state = await game.run(page, () => document.body.dataset.state ?? null);
    assert.ok(state === 'loading' || state === null, `the page's state is ${state}`);
    await context.close();
  });
}

// General MIDI chosen where its soundfont cannot be had: one line on the
// page says so, and the game plays on without music, as the desktop does
// without a soundfont. The DOS page's emulator has no General MIDI of its
// own to fail.
const soundfontPath = '/sound/TimGM6mb.sf2';
const soundfont = () => fs.readFileSync(path.join(config.webDir, soundfontPath));
const soundfontCases = [
  {what: 'missing', server: {missing: [soundfontPath]}, says: 'not on this page\'s server'},
  {what: 'empty', server: () => ({bodies: {[soundfontPath]: Buffer.alloc(0)}}), says: 'damaged'},
  {
    what: 'cut short',
    server: () => ({bodies: {[soundfontPath]: soundfont().subarray(0, 1000000)}}),
    says: 'damaged',
  },
  {
    what: 'corrupt',
    server: () => {
      const bytes = Buffer.from(soundfont());
      bytes.fill(0x5a, 12, 4096);
      return {bodies: {[soundfontPath]: bytes}};
    },
    says: 'damaged',
  },
  {what: 'never fetched, and the page offline', offline: true, says: 'offline'},
];

if (config.pageFile === 'index.html') {
  for (const {what, server: options = {}, offline = false, says} of soundfontCases) {
    test(
        `General MIDI's soundfont ${what}: one line, and the game plays on`, {timeout: 120000},
        async () => {
          const server =
              await startServer(config.webDir, typeof options === 'function' ? options() : options);
          servers.push(server);
          const context = await suite.browser.createBrowserContext();
          const page = await game.openPage(context, server, {requests: suite.requests});
          if (offline) {
            await waitForSetupMenu(page);
            await game.waitForWorker(page);
            await game.waitFor(
                page, () => Boolean(navigator.serviceWorker.controller),
                {what: 'the page under its worker'});
            await server.close();
            await page.reload();
          }
          await waitForSetupMenu(page);
          await game.press(page, fastGeneralMidi.keys);
          const text = await game.waitFor(page, () => {
            const status = document.getElementById('status');
            return status && !status.hidden && /silent/.test(status.textContent) &&
                status.textContent;
          }, {what: 'the line of General MIDI', timeoutMs: 60000});
          assert.ok(text.includes('General MIDI'), `"${text}" names no General MIDI`);
          assert.ok(text.includes(says), `"${text}" lacks "${says}"`);
          assert.equal(text.split(/[.:] [A-Z]/).length, 1, `not one sentence: "${text}"`);
          assert.ok(
              await game.run(page, () => document.getElementById('problem').hidden),
              'the line came as a problem that stops the game');
          assert.equal(await game.run(page, () => document.body.dataset.state), 'running');
          assert.deepEqual(page.kramboloErrors, []);
          await context.close();
        });
  }
}

suite.testOwnHostOnly(() => [suite.server.host, ...servers.map((s) => s.host)]);
