// The page as axe-core judges it, in each of its states (the setup menu, a
// game, the pause, the end view; on the game's page, its recording watched
// and the watching's end), on a laptop with the keyboard and on a
// phone played by touch: no violation. axe-core comes from the tests' npm
// folder and is put into the page by the test alone.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {config} from './support/config.mjs';
import * as game from './support/page.mjs';
import {fastNoSound, gameStartPicture, startGame, waitForSetupMenu} from './support/play.mjs';
import {browserSuite} from './support/suite.mjs';
import {tapKeys} from './support/touch.mjs';

const suite = browserSuite();
const {test} = suite;

const axeSource = () =>
    fs.readFileSync(path.join(config.npmDir, 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');

// axe-core's violations on the page as it is: each rule's id with the
// elements it faults. Besides its default rules, the one that holds a
// control's visible words to its accessible name.
async function violations(page) {
  const defined = await game.run(page, () => typeof window.axe === 'object');
  if (!defined) {
    const {exceptionDetails} =
        await page.kramboloSession.send('Runtime.evaluate', {expression: axeSource()});
    if (exceptionDetails) throw new Error(`axe-core did not load: ${exceptionDetails.text}`);
  }
  return game.run(page, async () => {
    const results = await window.axe.run(document, {
      rules: {'label-content-name-mismatch': {enabled: true}},
      resultTypes: ['violations'],
    });
    return results.violations.map(
        (v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
}

// The end view's recording of the game, watched: chosen as a file.
async function watchRecordingOffered(page) {
  const {bytes: recording} = await game.recordingOffered(page);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'krambolo-axe-'));
  try {
    const file = path.join(dir, 'game.session');
    fs.writeFileSync(file, recording);
    await (await page.$('#watch-file')).uploadFile(file);
    await game.waitFor(
        page, () => document.body.dataset.watch === 'playing', {what: 'the recording playing'});
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

const devices = [
  {
    name: 'a laptop with the keyboard',
    viewport: {width: 1280, height: 800, deviceScaleFactor: 1},
    keys: game.press,
  },
  {
    name: 'a phone by touch',
    viewport: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
    keys: tapKeys,
  },
];

for (const {name, viewport, keys} of devices) {
  test(
      `${name}: no violation in the setup menu, a game, the pause, the end view and watching`,
      {timeout: 300000}, async () => {
        const page =
            await game.openPage(suite.browser, suite.server, {requests: suite.requests, viewport});
        const judged = {};
        await waitForSetupMenu(page);
        judged['setup menu'] = await violations(page);
        const reference = gameStartPicture(fastNoSound);
        await page.reload();
        await startGame(page, fastNoSound, reference, keys);
        judged.game = await violations(page);
        await keys(page, ['p']);
        judged.pause = await violations(page);
        await keys(page, ['p', 'Escape', 'y']);
        await game.waitForEnd(page);
        await game.waitFor(
            page, () => document.activeElement.id === 'again', {what: 'Play again focused'});
        judged['end view'] = await violations(page);
        if (await page.$('#watch-file')) {
          await watchRecordingOffered(page);
          judged.watching = await violations(page);
          await game.waitFor(
              page, () => document.body.dataset.watch === 'verified',
              {what: 'the watching\'s end'});
          judged['watching\'s end'] = await violations(page);
        }
        for (const state of Object.keys(judged)) {
          assert.deepEqual(judged[state], [], `${state}: ${judged[state].join('; ')}`);
        }
        assert.deepEqual(page.kramboloErrors, []);
        await page.close();
      });
}

suite.testOwnHostOnly();
