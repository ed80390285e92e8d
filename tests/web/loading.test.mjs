// The page over a slow link: the loading word, and how far the game's file
// has come, from the page's first paint until the game's first picture;
// General MIDI's soundfont shown as it comes in, and the music once it is
// there.
import assert from 'node:assert/strict';
import {after} from 'node:test';

import {config} from './support/config.mjs';
import * as game from './support/page.mjs';
import {fastGeneralMidi, waitForSetupMenu} from './support/play.mjs';
import {startServer} from './support/server.mjs';
import {browserSuite} from './support/suite.mjs';

const suite = browserSuite();
const {test} = suite;
const servers = [];
after(async () => {
  for (const server of servers) await server.close();
});

// Before any script of the page runs: every text the status line shows (and
// when it goes), and the moment of the canvas's first picture, each with its
// time since the navigation began, into window.kramboloLoading; and
// window.kramboloShifted(), the sum of every layout shift so far.
function watchLoading() {
  const log = {lines: [], firstPicture: null};
  window.kramboloLoading = log;
  let shift = 0;
  const add = (entries) => {
    for (const entry of entries) shift += entry.value;
  };
  const shifts = new PerformanceObserver((list) => add(list.getEntries()));
  shifts.observe({type: 'layout-shift', buffered: true});
  window.kramboloShifted = () => {
    add(shifts.takeRecords());
    return shift;
  };
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function(...args) {
    log.firstPicture ??= performance.now();
    return put.apply(this, args);
  };
  const note = (status) => {
    const line = status.hidden ? null : status.textContent;
    if (log.lines.at(-1)?.line !== line) log.lines.push({line, at: performance.now()});
  };
  // The first animation frame with the status line in the page comes before
  // the first paint of it.
  const first = () => {
    const status = document.getElementById('status');
    if (!status) {
      requestAnimationFrame(first);
      return;
    }
    log.firstPaint = {at: performance.now(), line: status.hidden ? null : status.textContent};
    note(status);
    new MutationObserver(() => note(status))
        .observe(status, {attributes: true, childList: true, characterData: true, subtree: true});
  };
  requestAnimationFrame(first);
}

// The layout shifts so far, once the browser has painted two more frames.
function shifted(page) {
  return game.run(page, async () => {
    for (let i = 0; i < 2; ++i) await new Promise((resolve) => requestAnimationFrame(resolve));
    return window.kramboloShifted();
  });
}

async function slowPage(bytesPerSecond, options = {}) {
  const server = await startServer(config.webDir, {bytesPerSecond});
  servers.push(server);
  // A context of its own: nothing cached, no worker.
  const context = await suite.browser.createBrowserContext();
  const page = await game.openPage(
      context, server, {requests: suite.requests, init: {fn: watchLoading}, ...options});
  return {context, page};
}

test(
    'from a slow server the loading word shows, with how far, until the first picture',
    {timeout: 120000}, async () => {
      const {context, page} = await slowPage(60000);
      await waitForSetupMenu(page);
      const {firstPaint, firstPicture, lines} = await game.run(page, () => window.kramboloLoading);
      assert.equal(firstPaint.line, 'Loading…', 'no loading word at the first paint');
      assert.ok(firstPicture !== null, 'no picture');
      // Shown all the time until the first picture, then gone.
      const gone = lines.findIndex((l) => l.line === null);
      assert.ok(gone > 0, `the loading word never went: ${JSON.stringify(lines)}`);
      assert.ok(lines[gone].at >= firstPicture, 'the loading word went before the first picture');
      const shown = lines.slice(0, gone).map((l) => l.line);
      assert.ok(shown.every((l) => l.startsWith('Loading…')), `shown: ${shown}`);
      assert.ok(shown.some((l) => /^Loading… [1-9]0%$/.test(l)), `no share shown: ${shown}`);
      // Nothing moved as the share grew: not the line, nor the page under it.
      assert.equal(await shifted(page), 0, 'the layout shifted');
      // The line has a role that screen readers announce.
      assert.equal(await game.run(page, () => document.getElementById('status').role), 'status');
      assert.deepEqual(page.kramboloErrors, []);
      await context.close();
    });

test(
    'General MIDI\'s soundfont over a slow link shows how far it has come, then plays',
    {timeout: 180000}, async () => {
      const {context, page} = await slowPage(1000000, {audioTap: true});
      await waitForSetupMenu(page);
      const before = await shifted(page);
      await game.press(page, fastGeneralMidi.keys);
      const loading = await game.waitFor(
          page,
          () => window.kramboloLoading.lines.find(
              (l) => /^Loading General MIDI… [1-9]0% of 6\.0 MB$/.test(l.line)),
          {what: 'the soundfont\'s share shown', timeoutMs: 60000});
      assert.ok(loading);
      await game.waitFor(
          page, () => document.getElementById('status').hidden,
          {what: 'the soundfont\'s line gone', timeoutMs: 60000});
      const heard = await game.waitFor(page, () => window.kramboloAudio().peak > 0.02, {
        what: 'General MIDI\'s music',
        timeoutMs: 30000,
      });
      assert.ok(heard);
      // The line's text grew and went, and moved nothing.
      assert.equal(await shifted(page) - before, 0, 'the layout shifted');
      assert.deepEqual(page.kramboloErrors, []);
      await context.close();
    });

suite.testOwnHostOnly(() => [suite.server.host, ...servers.map((s) => s.host)]);
