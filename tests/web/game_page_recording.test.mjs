// A game played in the game's page through keys, kept as a recording from
// the end view, plays again in the headless target to the same end: the
// same score, the page's machine (no parallel port) named in the file; and
// --verify tells that score, recorded on the web page.
import assert from 'node:assert/strict';
import {execFileSync, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {setTimeout as sleep} from 'node:timers/promises';

import {config, webModule} from './support/config.mjs';
import * as game from './support/page.mjs';
import {fastNoSound, gameStartPicture, playScoringGame, playScoringGameToGameOver} from './support/play.mjs';
import {pressSpaceUntilEnded} from './support/scoring.mjs';
import {startServer} from './support/server.mjs';
import {browserSuite} from './support/suite.mjs';

const suite = browserSuite();
const {test} = suite;

const {SessionLptOffset, SessionMagic, SessionRecordedOnThePage, SessionRecorderOffset} =
    await webModule('constants.js');

test(
    'a game kept as a recording replays headless to the same score', {timeout: 400000},
    async () => {
      const reference = gameStartPicture(fastNoSound);
      const context = await suite.browser.createBrowserContext();
      const page = await game.openPage(context, suite.server, {requests: suite.requests});
      const ended = await playScoringGame(page, reference);
      assert.equal(ended.exitCode, 0);
      const score = Buffer.from(ended.stored, 'hex').readUInt32LE(0);
      assert.ok(score > 0);
      // The first game's score, which is also the high score now.
      assert.equal(ended.endText, `Krambolo has ended. Score: ${score}. High score: ${score}`);

      const file = await game.recordingOffered(page);
      // Named for its score and the minute it ended; the end view tells how to
      // check it.
      assert.match(file.name, new RegExp(`^krambolo-${score}-\\d{8}-\\d{4}\\.session$`));
      const note = await game.run(page, () => {
        const p = document.getElementById('recording-note');
        return p.hidden ? null : p.textContent.replace(/\s+/g, ' ');
      });
      assert.equal(
          note,
          'The recording can be verified with krambolo --verify FILE or watched in this page.');
      const {bytes} = file;
      assert.equal(bytes.toString('latin1', 0, SessionMagic.length), SessionMagic);
      assert.deepEqual(
          [bytes.readUInt16LE(SessionLptOffset), bytes.readUInt16LE(SessionLptOffset + 2)], [0, 0]);
      assert.equal(bytes[SessionRecorderOffset], SessionRecordedOnThePage);

      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'krambolo-page-replay-'));
      try {
        fs.writeFileSync(path.join(dir, file.name), bytes);
        // The page's game started with no record, as this folder has none.
        execFileSync(
            config.binary, ['--headless', '--replay', file.name, '--state', 'state.json'],
            {cwd: dir, stdio: ['ignore', 'ignore', 'inherit']});
        const state = JSON.parse(fs.readFileSync(path.join(dir, 'state.json'), 'utf8'));
        assert.equal(state.exit_code, 0);
        assert.equal(state.game.score, score);
        assert.ok(state.game.blocks_cleared > 0);

        const line = execFileSync(
            config.binary, ['--verify', file.name, '--state', 'verdict.json'],
            {cwd: dir, encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit']});
        assert.ok(
            line.startsWith(
                `${file.name}: verified: a score of ${score}, ` +
                `${state.game.blocks_cleared} blocks cleared, `),
            line);
        assert.ok(line.endsWith(', recorded on the web page\n'), line);
        const verdict = JSON.parse(fs.readFileSync(path.join(dir, 'verdict.json'), 'utf8'));
        assert.equal(verdict.verified, true);
        assert.equal(verdict.score, score);
        assert.equal(verdict.session_ms, state.virtual_ms);
        assert.equal(verdict.recorded_on, 'page');
      } finally {
        fs.rmSync(dir, {recursive: true, force: true});
      }
      assert.deepEqual(page.kramboloErrors, []);
      await context.close();
    });

// The recording, offered by the end view, is all that is left of the game.
function recordingOffered() {
  const link = document.getElementById('recording');
  return !link.hidden && link.href.startsWith('blob:') && link.download;
}

test(
    'the keys of a game over go on into the end view and leave it and its recording there',
    {timeout: 400000}, async () => {
      const reference = gameStartPicture(fastNoSound);
      const context = await suite.browser.createBrowserContext();
      const page = await game.openPage(context, suite.server, {requests: suite.requests});
      await playScoringGameToGameOver(page, reference);
      await game.run(page, () => {
        window.kramboloBeforeReload = true;
      });
      // The presses after the one that ended the game over land in the end
      // view.
      await pressSpaceUntilEnded(page);
      await game.press(page, ['Space', 'Space', 'Enter'], 100);
      // Enter held on from the game, repeating once Play again has the focus.
      await page.keyboard.down('Enter');
      await game.waitFor(
          page, () => document.activeElement.id === 'again', {what: 'Play again focused'});
      for (let i = 0; i < 5; ++i) {
        await page.keyboard.down('Enter');  // a repeat: the key is down already
        await sleep(50);
      }
      await page.keyboard.up('Enter');
      assert.ok(
          await game.run(page, () => window.kramboloBeforeReload === true),
          'the page was reloaded');
      await game.waitFor(page, recordingOffered, {what: 'the recording offered'});
      const state = await game.run(page, () => ({
                                           ended: document.body.dataset.state,
                                           text: document.getElementById('ended-text').textContent,
                                           stored: localStorage.getItem('krambolo.hig'),
                                         }));
      assert.equal(state.ended, 'ended');
      const score = Buffer.from(state.stored, 'hex').readUInt32LE(0);
      assert.equal(state.text, `Krambolo has ended. Score: ${score}. High score: ${score}`);
      assert.deepEqual(page.kramboloErrors, []);
      await context.close();
    });

// Every text the status line shows, as it comes.
function watchStatus() {
  window.kramboloStatusTexts = [];
  document.addEventListener('DOMContentLoaded', () => {
    const status = document.getElementById('status');
    const texts = window.kramboloStatusTexts;
    new MutationObserver(() => {
      const text = status.hidden ? '' : status.textContent;
      if (text !== (texts.length ? texts[texts.length - 1] : '')) texts.push(text);
    }).observe(status, {childList: true, characterData: true, subtree: true, attributes: true});
  });
}

const StoppedText = 'The recording of this session is as long as a recording can be and ends ' +
    'here; the game plays on.';

let server = null;

// The tests' build of the module, whose recording's bounds a short game
// passes (tests/web/lowered_recording_bounds.cpp): a game played past them
// is recorded up to them and the player told once, the game goes on to its
// end, the recording replays headless to where it stopped; the game after
// Play again is recorded too.
test(
    'a game past the recording\'s bounds is recorded up to them and the next one too',
    {timeout: 600000}, async () => {
      server = await startServer(config.webDir, {
        bodies: Object.fromEntries(['krambolo-game.js', 'krambolo-game.wasm'].map(
            (f) => [`/${f}`, fs.readFileSync(path.join(config.testModule, f))])),
      });
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'krambolo-page-bound-'));
      const context = await suite.browser.createBrowserContext();
      try {
        const page = await game.openPage(
            context, server, {requests: suite.requests, init: {fn: watchStatus}});
        let record = null;
        for (const round of ['first', 'next']) {
          const ended = await playScoringGame(page, gameStartPicture(fastNoSound, record));
          assert.equal(ended.exitCode, 0, `the ${round} game went on to its end`);
          const file = await game.recordingOffered(page);
          fs.writeFileSync(path.join(dir, `${round}.session`), file.bytes);
          const replay = spawnSync(
              config.binary,
              ['--headless', '--replay', `${round}.session`, '--state', `${round}.json`],
              {cwd: dir, encoding: 'utf8'});
          assert.deepEqual(
              await game.run(
                  page, (text) => window.kramboloStatusTexts.filter((t) => t === text),
                  StoppedText),
              [StoppedText], `the ${round} game's player told once (${replay.stderr})`);
          assert.equal(replay.status, 0, replay.stderr);
          assert.equal(
              replay.stderr,
              'krambolo: the replay ends where the recording stopped, at the most a recording ' +
                  'holds\n');
          const state = JSON.parse(fs.readFileSync(path.join(dir, `${round}.json`), 'utf8'));
          assert.equal(state.exit_code, 0);
          assert.notEqual(state.game, null, 'stopped before the game');
          // Named for the score it proves, where it stopped.
          assert.match(
              file.name, new RegExp(`^krambolo-${state.game.score}-\\d{8}-\\d{4}\\.session$`));
          record = Buffer.from(ended.stored, 'hex');
          if (round === 'first') {
            await game.waitFor(
                page, () => document.activeElement.id === 'again', {what: 'Play again focused'});
            await page.click('#again');
            await game.waitFor(
                page, () => document.body.dataset.state === 'running', {what: 'the game again'});
          }
        }
        assert.deepEqual(page.kramboloErrors, []);
      } finally {
        await context.close();
        await server.close();
        fs.rmSync(dir, {recursive: true, force: true});
      }
    });

suite.testOwnHostOnly(() => [suite.server.host, server?.host]);
