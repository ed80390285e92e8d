// A page out of sight stands still: with another tab in front the browser
// uses a small part of the CPU it uses for the page shown, the sound is
// held, and the game goes on from where it was when the page is shown again.
import assert from 'node:assert/strict';

import {treeCpuSecondsOver} from './support/cpu.mjs';
import * as game from './support/page.mjs';
import {fastOpl2, gameStartPicture, startGame} from './support/play.mjs';
import {blocksInRows, readBoard} from './support/scoring.mjs';
import {browserSuite} from './support/suite.mjs';

const suite = browserSuite();
const {test} = suite;

const cpuOver = (seconds) => treeCpuSecondsOver(suite.browser.process().pid, seconds);

const sameBoard = (a, b) => JSON.stringify(a) === JSON.stringify(b);

test(
    'hidden, the game stands still and costs little; shown, it goes on', {timeout: 300000},
    async () => {
      const page = await game.openPage(
          suite.browser, suite.server, {audioTap: true, requests: suite.requests});
      const reference = gameStartPicture(fastOpl2);
      await startGame(page, fastOpl2, reference);
      const shownCpu = await cpuOver(10);
      assert.ok((await game.audioLevel(page)).states.includes('running'), 'no sound while shown');

      const show = await game.hideBehindTab(page);
      const hiddenBoard = readBoard(await game.frame(page), reference);
      const hiddenCpu = await cpuOver(10);
      const {states} = await game.audioLevel(page);
      assert.ok(states.every((s) => s !== 'running'), `the sound plays on while hidden: ${states}`);
      assert.ok(
          sameBoard(readBoard(await game.frame(page), reference), hiddenBoard),
          'the game went on while hidden');
      assert.ok(
          hiddenCpu < shownCpu / 10,
          `hidden, the browser used ${hiddenCpu.toFixed(2)} CPU s in 10 s; shown, ${
              shownCpu.toFixed(2)}`);

      await show();
      // Where it was: the pieces on the floor those it had (10 s would have
      // landed the falling one), and then it moves on.
      const back = readBoard(await game.frame(page), reference);
      assert.equal(blocksInRows(back, 12, 13), blocksInRows(hiddenBoard, 12, 13));
      const moved = await game.waitForFrame(
          page, (f) => !sameBoard(readBoard(f, reference), hiddenBoard), 20000);
      assert.ok(moved.matched, 'the game did not go on once shown');
      assert.ok(
          (await game.audioLevel(page)).states.includes('running'), 'the sound did not resume');
      assert.deepEqual(page.kramboloErrors, []);
      await page.close();
    });

suite.testOwnHostOnly();
