// The high score between visits: kept in the browser's storage once the
// program has written it, put back on the emulated drive on the next visit,
// and a damaged stored value dropped for a start with 0.
import assert from 'node:assert/strict';

import {config} from './support/config.mjs';
import {hudOf} from './support/hud.mjs';
import * as game from './support/page.mjs';
import {fastNoSound, gameStartPicture, playScoringGame, playScoringGameToGameOver, startGame, waitForSetupMenu} from './support/play.mjs';
import {digitsDiffer, playScoringPieces, playToGameOver, pressSpaceUntilEnded, recordOf} from './support/scoring.mjs';
import {browserSuite} from './support/suite.mjs';

const suite = browserSuite();
const {test} = suite;

// The high score in the HUD.
const highScoreBox = {
  x: 250,
  y: 160,
  width: 70,
  height: 17
};

// The first screen of a game with no sound and the high score of `record`.
const gameStart = (record) => gameStartPicture(fastNoSound, record);

// What the end view says after a first game that scored `score`: the
// game's score, then the high score.
function endText(score, highScore = `High score: ${score}`) {
  return `Krambolo has ended. Score: ${score}. ${highScore}`;
}

function storedRecord(hex) {
  return hex === null ? null : Buffer.from(hex, 'hex');
}

test('a beaten high score is shown again after a reload', {timeout: 400000}, async () => {
  const noRecord = gameStart(null);
  const page = await game.openPage(suite.browser, suite.server, {requests: suite.requests});
  const ended = await playScoringGame(page, noRecord);
  assert.equal(ended.exitCode, 0);
  assert.match(ended.stored ?? '', /^[0-9a-f]{16}$/);
  const record = storedRecord(ended.stored);
  assert.deepEqual(record, recordOf(record.readUInt32LE(0)));
  assert.ok(record.readUInt32LE(0) > 0);
  // The end view covers the emulator (no DOS prompt shows) and names the score.
  assert.ok(ended.endViewShown, 'the emulator shows where the end view should');
  // Not one frame of DOS's text screen, before the program or after it.
  assert.equal(ended.dosShown, 0, `DOS's screen showed in ${ended.dosShown} frames`);
  assert.equal(ended.endText, endText(record.readUInt32LE(0)));

  await page.reload();
  const reference = gameStart(record);
  const shown = await startGame(page, fastNoSound, reference);
  assert.equal(digitsDiffer(shown, reference, highScoreBox), 0, 'the HUD lacks the high score');
  assert.notEqual(digitsDiffer(shown, noRecord, highScoreBox), 0);
  assert.deepEqual(page.kramboloErrors, []);
  await page.close();
});

// The program writes its record when the game ends and then waits at "Game
// over" for a key; a player who closes or reloads the tab there has not
// ended the program, and the record must be kept all the same.
test(
    'a beaten high score is kept when the page is reloaded at the game over', {timeout: 400000},
    async () => {
      const noRecord = gameStart(null);
      const context = await suite.browser.createBrowserContext();
      const page = await game.openPage(context, suite.server, {requests: suite.requests});
      await playScoringGameToGameOver(page, noRecord);
      const stored = await game.waitFor(page, () => localStorage.getItem('krambolo.hig'), {
        timeoutMs: 30000,
        what: 'the record in storage while "Game over" shows',
      });
      assert.equal(await game.run(page, () => document.body.dataset.state), 'running');
      const record = storedRecord(stored);
      assert.deepEqual(record, recordOf(record.readUInt32LE(0)));
      assert.ok(record.readUInt32LE(0) > 0);

      await page.reload();
      const reference = gameStart(record);
      const shown = await startGame(page, fastNoSound, reference);
      assert.equal(digitsDiffer(shown, reference, highScoreBox), 0, 'the HUD lacks the high score');
      assert.deepEqual(page.kramboloErrors, []);
      await context.close();
    });

// A page left while its game runs, a beaten record on the HUD's left: the
// score is kept as a window closed in a game keeps it on the desktop (a
// confirmed quit), by the store's rule, so a better stored record stays.
// Hidden, the page may never be shown again (a phone drops a hidden tab
// without a word), so it keeps the score then too. Each way of leaving
// gives the stored value, read from the same origin afterwards.
const leavings = [
  {
    how: 'reloaded',
    leave: async (page) => {
      await page.reload();
      return game.run(page, () => localStorage.getItem('krambolo.hig'));
    },
  },
  {
    how: 'closed',
    leave: async (page, context) => {
      await page.close();
      const next = await context.newPage();
      await next.goto(suite.server.origin + '/krambolo.png');
      return next.evaluate(() => localStorage.getItem('krambolo.hig'));
    },
  },
  {
    how: 'hidden',
    leave: async (page) => {
      await game.hideBehindTab(page);
      return game.waitFor(page, () => localStorage.getItem('krambolo.hig'), {
        timeoutMs: 10000,
        what: 'the record in storage while the page is hidden',
      });
    },
  },
];

for (const {how, leave} of leavings) {
  test(`a game left ${how} while it runs keeps its beaten score`, {timeout: 400000}, async () => {
    const noRecord = gameStart(null);
    const context = await suite.browser.createBrowserContext();
    const page = await game.openPage(context, suite.server, {requests: suite.requests});
    await startGame(page, fastNoSound, noRecord);
    const scored = hudOf(await playScoringPieces(page, noRecord));
    assert.ok(scored?.score > 0, `the HUD read ${JSON.stringify(scored)}`);
    assert.equal(await game.run(page, () => localStorage.getItem('krambolo.hig')), null);
    assert.deepEqual(page.kramboloErrors, []);
    const stored = storedRecord(await leave(page, context));
    assert.ok(stored, 'no record in storage');
    assert.deepEqual(stored, recordOf(stored.readUInt32LE(0)));
    // The score only grows while the game runs.
    assert.ok(stored.readUInt32LE(0) >= scored.score, `stored ${stored.readUInt32LE(0)}`);
    await context.close();
  });
}

// Another tab stores a better record while this game runs.
test(
    'a game left while it runs leaves another tab\'s better record as it was', {timeout: 400000},
    async () => {
      const noRecord = gameStart(null);
      const best = recordOf(999999).toString('hex');
      const context = await suite.browser.createBrowserContext();
      const page = await game.openPage(context, suite.server, {requests: suite.requests});
      await startGame(page, fastNoSound, noRecord);
      await playScoringPieces(page, noRecord);
      await game.run(page, (value) => localStorage.setItem('krambolo.hig', value), best);
      assert.equal(await leavings[0].leave(page), best);
      await context.close();
    });

// Two tabs at once: tab A beats the stored 10 and stores its score; tab B,
// which started from 10 and beat nothing, leaves A's score in storage.
test(
    'a second tab that beat nothing keeps the first tab\'s record', {timeout: 400000}, async () => {
      const ten = recordOf(10).toString('hex');
      const context = await suite.browser.createBrowserContext();
      const options = {requests: suite.requests, storage: {'krambolo.hig': ten}};
      const tabA = await game.openPage(context, suite.server, options);
      const tabB = await game.openPage(context, suite.server, options);
      await waitForSetupMenu(tabB);
      await tabA.bringToFront();
      const reference = gameStart(recordOf(10));
      const endedA = await playScoringGame(tabA, reference);
      assert.equal(endedA.exitCode, 0);
      const scoreA = storedRecord(endedA.stored).readUInt32LE(0);
      assert.ok(scoreA > 10, `tab A scored ${scoreA}`);

      await tabB.bringToFront();
      await game.press(tabB, ['Escape']);
      const endedB = await game.waitForEnd(tabB);
      assert.equal(endedB.exitCode, 1);
      assert.equal(endedB.stored, endedA.stored, 'tab B put back the record it started from');
      // No game, so no score of one.
      assert.equal(endedB.endText, `Krambolo has ended. High score: ${scoreA}`);
      assert.deepEqual(tabA.kramboloErrors, []);
      assert.deepEqual(tabB.kramboloErrors, []);
      await context.close();
    });

// A game that beats no record leaves the record as it was, and the end view
// names the game's score beside it: the score the HUD shows at the end,
// which the DOS page reads off the screen. Each way of ending gives that
// score. The scoring pieces' sweep clears one piece's four cells: 40 points.
const unbeatenEndings = [
  {
    how: 'at "Game over"',
    end: async (page, reference) => {
      const shown = hudOf(await playToGameOver(page, fastNoSound, reference));
      await pressSpaceUntilEnded(page);
      return shown?.score;
    },
  },
  {
    how: 'by a quit as soon as the HUD shows the points',
    end: async (page) => {
      const counted = await game.waitForFrame(page, (f) => hudOf(f)?.score === 40);
      assert.ok(counted.matched, `the HUD read ${JSON.stringify(hudOf(counted.frame))}`);
      await game.press(page, ['q', 'y']);
      return 40;
    },
  },
];

for (const {how, end} of unbeatenEndings) {
  test(`a game that beat nothing, ended ${how}, names its score`, {timeout: 400000}, async () => {
    const best = recordOf(4321);
    const reference = gameStart(best);
    const context = await suite.browser.createBrowserContext();
    const page = await game.openPage(
        context, suite.server,
        {requests: suite.requests, storage: {'krambolo.hig': best.toString('hex')}});
    await startGame(page, fastNoSound, reference);
    await playScoringPieces(page, reference);
    const score = await end(page, reference);
    assert.ok(score > 0 && score < 4321, `the HUD read ${score}`);
    const ended = await game.waitForEnd(page);
    assert.equal(ended.exitCode, 0);
    assert.equal(ended.stored, best.toString('hex'));
    assert.equal(ended.endText, endText(score, 'High score: 4321'));
    assert.deepEqual(page.kramboloErrors, []);
    await context.close();
  });
}

// js-dos answers no read of a file deleted before the emulator looks (the
// program deletes the old record just before it renames the new one into
// its place), and refuses a second read of that name meanwhile. Here the
// page's first read of the record is such a read: the record is kept all
// the same, and the end view comes.
function hangFirstRecordRead() {
  const inner = Object.getOwnPropertyDescriptor(window, 'Dos');
  Object.defineProperty(window, 'Dos', {
    configurable: true,
    set: inner.set,
    get: () => {
      const start = inner.get();
      if (!start) return start;
      return (element, options = {}) => start(element, {
               ...options,
               onEvent: (event, ci) => {
                 if (event === 'ci-ready') {
                   const read = ci.fsReadFile.bind(ci);
                   const unanswered = new Set();
                   ci.fsReadFile = (file) => {
                     if (unanswered.has(file))
                       return Promise.reject(
                           new Error('fsGetFile should not be called twice for same file'));
                     if (unanswered.size === 0 && /KRAMBOLO\.HIG$/i.test(file)) {
                       unanswered.add(file);
                       return new Promise(() => {});
                     }
                     return read(file);
                   };
                 }
                 options.onEvent?.(event, ci);
               },
             });
    },
  });
}

test(
    'a read of the record that js-dos never answers costs nothing', {timeout: 400000}, async () => {
      const noRecord = gameStart(null);
      const context = await suite.browser.createBrowserContext();
      const page = await game.openPage(
          context, suite.server, {requests: suite.requests, init: {fn: hangFirstRecordRead}});
      const ended = await playScoringGame(page, noRecord);
      assert.equal(ended.exitCode, 0);
      const record = storedRecord(ended.stored);
      assert.ok(record, 'no record in storage');
      assert.deepEqual(record, recordOf(record.readUInt32LE(0)));
      assert.ok(record.readUInt32LE(0) > 0);
      assert.equal(ended.endText, endText(record.readUInt32LE(0)));
      assert.deepEqual(page.kramboloErrors, []);
      await context.close();
    });

// A browser that refuses the page its storage, or whose storage is full:
// the end view names the game's score and says that it was not kept.
const refusedStorage = [
  {
    what: 'storage full',
    fn: () => {
      Storage.prototype.setItem = () => {
        throw new DOMException('the storage is full', 'QuotaExceededError');
      };
    },
  },
  {
    what: 'storage refused to the page',
    fn: () => {
      Object.defineProperty(window, 'localStorage', {
        get: () => {
          throw new DOMException('storage is off for this site', 'SecurityError');
        },
      });
    },
  },
];

for (const {what, fn} of refusedStorage) {
  test(`${what}: the end view says the high score was not kept`, {timeout: 400000}, async () => {
    const noRecord = gameStart(null);
    const context = await suite.browser.createBrowserContext();
    const page = await game.openPage(context, suite.server, {requests: suite.requests, init: {fn}});
    const ended = await playScoringGame(page, noRecord);
    assert.equal(ended.exitCode, 0);
    assert.equal(ended.stored, null);
    // The program's own record: on the DOS page read from the drive after
    // the page's last look at it (under a spelling of the path of its own,
    // so that no read of the page's stands in its way); the game's page has
    // no drive, and its game's record is the score it names.
    const score = await game.run(page, async () => {
      if (!window.kramboloCi)
        return Number(document.getElementById('ended-text').textContent.match(/\d+/)[0]);
      const bytes = await window.kramboloCi.fsReadFile('.//KRAMBOLO.HIG');
      return (bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (bytes[3] << 24)) >>> 0;
    });
    assert.ok(score > 0);
    assert.equal(
        ended.endText,
        endText(
            score,
            `High score: ${score}. This browser would not store it, so it is lost when this ` +
                'page closes.'));
    assert.deepEqual(page.kramboloErrors, []);
    await context.close();
  });
}

// What a visit finds in the storage: a record goes onto the drive, anything
// else is removed and the game starts with 0.
const storedValues = [
  {what: 'a valid record', value: recordOf(4321).toString('hex'), score: 4321, kept: true},
  {what: 'text that is no record', value: 'not a high score', score: 0, kept: false},
  {
    what: 'a record whose check words fail',
    value: '39300000' +
        '00000000',
    score: 0,
    kept: false
  },
  {
    what: 'a record cut short',
    value: recordOf(4321).toString('hex').slice(0, 12),
    score: 0,
    kept: false
  },
  {
    what: 'a record with more after it',
    value: recordOf(4321).toString('hex') + '00',
    score: 0,
    kept: false
  },
  {what: 'the empty string', value: '', score: 0, kept: false},
];

for (const {what, value, score, kept} of storedValues) {
  test(`stored ${what}: the game starts with ${score}`, {timeout: 300000}, async () => {
    const reference = gameStart(score ? recordOf(score) : null);
    // A context of its own: storage that no other visit has touched.
    const context = await suite.browser.createBrowserContext();
    const page = await game.openPage(
        context, suite.server, {requests: suite.requests, storage: {'krambolo.hig': value}});
    const shown = await startGame(page, fastNoSound, reference);
    assert.equal(
        digitsDiffer(shown, reference, highScoreBox), 0, 'the HUD shows another high score');
    const left = await game.run(page, () => localStorage.getItem('krambolo.hig'));
    assert.equal(left, kept ? value : null);
    assert.deepEqual(page.kramboloErrors, []);
    await context.close();
  });
}

suite.testOwnHostOnly();
