// The page as axe-core judges it, in each of its states (the setup menu, a
// game, the pause, the end view; on the game's page, its recording watched
// and the watching's end), on a laptop with the keyboard and on a
// phone played by touch: no violation (support/axe.mjs).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {violations} from './support/axe.mjs';
import * as game from './support/page.mjs';
import {fastNoSound, gameStartPicture, startGame, waitForSetupMenu} from './support/play.mjs';
import {browserSuite} from './support/suite.mjs';
import {tapKeys} from './support/touch.mjs';

const suite = browserSuite();
const {test} = suite;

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
