// A short game with OPL-2 music in the page: sound once a key has been
// pressed, and "q", "y" ending the program with errorlevel 0.
import assert from 'node:assert/strict';
import {setTimeout as sleep} from 'node:timers/promises';

import * as game from './support/page.mjs';
import {fastOpl2, startGame, waitForSetupMenu} from './support/play.mjs';
import {browserSuite} from './support/suite.mjs';

const suite = browserSuite();
const {test} = suite;

test(
    'OPL-2 music is heard in a game, and q y ends it with errorlevel 0', {timeout: 300000},
    async () => {
      const page = await game.openPage(
          suite.browser, suite.server, {audioTap: true, requests: suite.requests});
      await waitForSetupMenu(page);

      // Before any key the browser holds the audio back.
      const silent = await game.audioLevel(page);
      assert.ok(silent.states.length > 0, 'the page made no audio path to the speakers');
      assert.ok(
          silent.states.every((s) => s === 'suspended'), `audio before a key: ${silent.states}`);

      await startGame(page, fastOpl2);

      let loudest = 0;
      const end = Date.now() + 60000;
      while (loudest < 0.02 && Date.now() < end) {
        const {peak, states} = await game.audioLevel(page);
        assert.ok(states.includes('running'), `audio after a key: ${states}`);
        loudest = Math.max(loudest, peak);
        await sleep(100);
      }
      assert.ok(loudest >= 0.02, `the game's music is silent (peak ${loudest})`);

      // The record read slowly, as on a slow phone: DOS's screen, back once
      // the program has ended, would show until the end view does.
      await game.run(page, () => {
        const ci = window.kramboloCi;
        const tree = ci.fsTree.bind(ci);
        ci.fsTree = async () => {
          await new Promise((resolve) => setTimeout(resolve, 1000));
          return tree();
        };
      });
      await game.press(page, ['q', 'y']);
      const ended = await game.waitForEnd(page);
      assert.equal(ended.exitCode, 0);
      // Not one frame of DOS's text screen, before the program or after it.
      assert.equal(ended.dosShown, 0, `DOS's screen showed in ${ended.dosShown} frames`);
      assert.ok(
          await game.run(page, () => !document.getElementById('again').closest('[hidden]')),
          'no offer to play again');
      assert.deepEqual(page.kramboloErrors, []);
    });

suite.testOwnHostOnly();
