// The game's page against the real score server: krambolo-scores on
// loopback with its table in SQLite, its API passed on by the page's own
// server (one origin, as a site's reverse proxy makes it). A game played in
// the page is put on the table from the end view, its rank shown, the
// table listed, and its entry watched in the page to its verified end; a
// name is only ever text. The table over a game stands it still, and goes
// page by page through a table of more than ten. Without the file that
// names the service, or with one that names another origin, and for a game
// with no score or no recording, the end view offers nothing, and no page
// asks anything of /api until its table is opened.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before} from 'node:test';

import {violations} from './support/axe.mjs';
import {config} from './support/config.mjs';
import * as game from './support/page.mjs';
import {fastNoSound, gameStartPicture, playScoringGame, startGame} from './support/play.mjs';
import {blocksInRows, readBoard} from './support/scoring.mjs';
import {browserSuite} from './support/suite.mjs';

// Files served beside the page, as each test puts them there.
const beside = {};
// Where the page's server passes /api/ on to: the score server, once it listens.
const forward = {
  prefix: '/api/',
  port: 0
};
const suite = browserSuite({bodies: beside, forward});

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'krambolo-score-table-'));
let scores = null;
let noServer = null;

// krambolo-scores on a free port of loopback, replaying with the build's
// program; its port once its first line names it.
function startScores() {
  const child = spawn(
      config.scoresBinary,
      [
        '--listen', '127.0.0.1:0', '--db', path.join(dir, 'scores.sqlite'), '--verifier',
        config.binary
      ],
      {stdio: ['ignore', 'ignore', 'pipe']});
  let log = '';
  const port = new Promise((resolve, reject) => {
    child.stderr.on('data', (chunk) => {
      log += chunk;
      const listening = log.match(/listening on 127\.0\.0\.1:(\d+)/);
      if (listening) resolve(Number(listening[1]));
    });
    child.on('exit', (code) => reject(new Error(`krambolo-scores ended (${code}): ${log}`)));
  });
  return {child, port, log: () => log};
}

before(async () => {
  if (!fs.existsSync(config.scoresBinary)) {
    noServer = `no krambolo-scores at ${config.scoresBinary}`;
    console.log(`krambolo-web-skip: ${noServer}`);
    return;
  }
  scores = startScores();
  forward.port = await scores.port;
});

after(() => {
  scores?.child.kill();
  fs.rmSync(dir, {recursive: true, force: true});
});

const test = (name, options, fn) => suite.test(name, options, async (t) => {
  if (noServer) return t.skip(noServer);
  return fn(t);
});

// The page's requests, one log a page, which the suite's closing test
// judges too.
async function openLogged(context, options = {}) {
  const requests = [];
  const page = await game.openPage(context, suite.server, {requests, ...options});
  page.kramboloRequests = requests;
  return page;
}

// The end view, once it takes keys: its first second is over once Play
// again has the focus.
async function endViewReady(page) {
  await game.waitFor(
      page, () => document.activeElement.id === 'again', {what: 'Play again focused'});
}

// The end view after a game that scored in a new page, and its recording
// offered unless `recorded` is false; `options` as openPage's.
async function scoredGame(context, {recorded = true, ...options} = {}) {
  const page = await openLogged(context, options);
  const ended = await playScoringGame(page, gameStartPicture(fastNoSound));
  assert.equal(ended.exitCode, 0);
  const score = Buffer.from(ended.stored, 'hex').readUInt32LE(0);
  assert.ok(score > 0);
  if (recorded) await game.recordingOffered(page);
  await endViewReady(page);
  return {page, score};
}

// The end view after a game quit at once, whose recording proves no score.
async function unscoredGame(context) {
  const page = await openLogged(context);
  await startGame(page, fastNoSound, gameStartPicture(fastNoSound));
  await game.press(page, ['Escape', 'y']);
  await game.waitForEnd(page);
  await game.recordingOffered(page);
  await endViewReady(page);
  return {page};
}

// Markup in a name, which the page shows as the characters typed.
const markedUpName = '<b>Ada</b><img src=x>';

// What the page shows of the entries: each row's cells' text.
const rowsShown = (page) => game.run(
    page,
    () => [...document.querySelectorAll('#best-rows tr')].map(
        (tr) => [...tr.children].map((cell) => cell.textContent)));

test(
    'a game played is put on the table from the end view, ranked, listed and watched to its ' +
        'verified end',
    {timeout: 600000}, async () => {
      beside['/scores.json'] = Buffer.from('{"service": "/"}');
      const context = await suite.browser.createBrowserContext();
      const {page, score} = await scoredGame(context, {storage: {'krambolo.name': 'Somebody'}});

      // The name given last time, then another, with markup in it.
      await game.waitFor(
          page, () => !document.getElementById('submit').hidden, {what: 'the offer of the table'});
      assert.equal(
          await game.run(page, () => document.getElementById('submit-name').value), 'Somebody');
      await page.click('#submit-name', {clickCount: 3});
      await page.keyboard.press('Backspace');
      await page.type('#submit-name', markedUpName);
      const judged = {'the offer': await violations(page)};
      // Enter in the field puts the game on the table.
      await page.keyboard.press('Enter');
      const said = await game.waitFor(page, () => {
        const text = document.getElementById('submit-state').textContent;
        return text.startsWith('On the table') || text.startsWith('The table did not') ? text :
                                                                                         null;
      }, {timeoutMs: 120000, what: 'the table\'s answer'});
      assert.equal(said, `On the table: ${markedUpName}'s game is number 1 of 1.`);
      assert.equal(await game.run(page, () => localStorage.getItem('krambolo.name')), markedUpName);
      judged['the rank'] = await violations(page);

      // The table, opened from the end view at the game's entry.
      await page.click('#submit-best');
      await game.waitFor(
          page, () => document.querySelectorAll('#best-rows tr').length > 0, {what: 'the table'});
      const [row, ...others] = await rowsShown(page);
      assert.deepEqual(others, []);
      const [rank, name, shownScore, blocks, length, date, watch] = row;
      assert.deepEqual([rank, name, shownScore], ['1', markedUpName, String(score)]);
      assert.ok(Number(blocks) > 0, `blocks: ${blocks}`);
      assert.match(length, /^\d+:\d\d$/);
      assert.equal(date, new Date().toISOString().slice(0, 10));
      assert.equal(watch, 'Watch');
      judged['the best games'] = await violations(page);
      for (const state of Object.keys(judged))
        assert.deepEqual(judged[state], [], `${state}: ${judged[state].join('; ')}`);
      assert.equal(
          await game.run(page, () => document.getElementById('best-state').textContent),
          'Games 1–1 of 1, best first.');
      // No element came of the name's markup.
      assert.equal(
          await game.run(
              page,
              () => document.querySelectorAll('#ended img, #ended b, #best img, #best b').length),
          0);

      // Its entry watched in the page, fast, to the replay's verdict.
      await page.click('#best-rows button');
      await game.waitFor(
          page, () => document.body.dataset.watch === 'playing', {what: 'the entry playing'});
      await page.click('#watch-bar [data-rate="4"]');
      const watched = await game.waitFor(page, () => {
        const state = document.body.dataset.watch;
        return state === 'playing' ?
            null :
            {state, text: document.getElementById('watch-state').textContent};
      }, {timeoutMs: 180000, what: 'the end of the watched entry'});
      assert.deepEqual(
          watched, {state: 'verified', text: 'Verified: the game reached the recorded end.'});
      assert.equal(await game.run(page, () => document.getElementById('best').hidden), true);

      assert.ok(page.kramboloRequests.some((url) => new URL(url).pathname === '/api/games'));
      suite.requests.push(...page.kramboloRequests);
      assert.deepEqual(page.kramboloErrors, []);
      await context.close();
    });

// The page's own frames, counted in the page: `count` of them.
const animationFrames = (page, count) => game.run(
    page, (count) => new Promise((resolve) => {
            let frames = 0;
            const next = () => (++frames === count ? resolve() : requestAnimationFrame(next));
            requestAnimationFrame(next);
          }),
    count);

test(
    'the best games over a game stand it still, Esc closes them and the game goes on',
    {timeout: 600000}, async () => {
      beside['/scores.json'] = Buffer.from('{"service": "/"}');
      const context = await suite.browser.createBrowserContext();
      const page = await openLogged(context);
      const reference = gameStartPicture(fastNoSound);
      await startGame(page, fastNoSound, reference);
      await game.waitFor(
          page, () => !document.getElementById('best-open').hidden, {what: 'Best games offered'});
      await page.click('#best-open');
      await game.waitFor(
          page, () => /^(Games|No game)/.test(document.getElementById('best-state').textContent),
          {what: 'the table read'});
      const covered = await game.frame(page);
      // Sixty of the browser's frames, in which a running game draws its
      // sweeper on many times.
      await animationFrames(page, 60);
      assert.equal(game.differingPixels(await game.frame(page), covered), 0, 'the game went on');

      await page.keyboard.press('Escape');
      assert.equal(await game.run(page, () => document.getElementById('best').hidden), true);
      assert.equal(
          await game.run(page, () => document.activeElement.id), 'best-open',
          'the focus went back to Best games');
      const {matched} = await game.waitForFrame(page, (f) => game.differingPixels(f, covered) > 0);
      assert.ok(matched, 'the game stood still after the table closed');
      // Esc was the table's: no quit dialog took the y, and the game drops
      // its piece.
      await game.press(page, ['y', 'Space']);
      const landed =
          await game.waitForFrame(page, (f) => blocksInRows(readBoard(f, reference), 12, 13) > 0);
      assert.ok(landed.matched, 'the piece did not land');
      assert.equal(await game.run(page, () => document.body.dataset.state), 'running');
      suite.requests.push(...page.kramboloRequests);
      assert.deepEqual(page.kramboloErrors, []);
      await context.close();
    });

// Where the page names no service (no file beside it, as the release has
// it, or one the page leaves alone), or where the game has nothing to put
// on the table: no offer, and nothing asked of /api (the table is asked for
// only once Best games opens).
const service = '{"service": "/"}';
const offersNothing = [
  {what: 'no scores.json beside the page', file: null, named: false, play: scoredGame},
  {
    what: 'a scores.json that names another origin',
    file: '{"service": "https://scores.example.test/"}',
    named: false,
    play: scoredGame,
  },
  {what: 'a scores.json that is no JSON', file: '<html>', named: false, play: scoredGame},
  {what: 'a game that scored nothing', file: service, named: true, play: unscoredGame},
  {
    what: 'a browser with no CompressionStream, so no recording',
    file: service,
    named: true,
    play: (context) => scoredGame(context, {
      recorded: false,
      init: {
        fn: () => {
          delete window.CompressionStream;
        }
      },
    }),
  },
];

for (const {what, file, named, play} of offersNothing) {
  test(
      `${what}: the end view offers no table and the page asks nothing of /api`, {timeout: 600000},
      async () => {
        if (file === null)
          delete beside['/scores.json'];
        else
          beside['/scores.json'] = Buffer.from(file);
        const context = await suite.browser.createBrowserContext();
        const {page} = await play(context);
        const shown = await game.run(page, () => {
          const showing = (id) => Boolean(document.getElementById(id)?.checkVisibility());
          return {submit: showing('submit'), best: showing('best-open')};
        });
        assert.deepEqual(shown, {submit: false, best: named});
        const asked =
            page.kramboloRequests.filter((url) => /^https?:/.test(url)).map((url) => new URL(url));
        assert.deepEqual(asked.filter((url) => url.pathname.startsWith('/api')).map(String), []);
        assert.deepEqual(asked.filter((url) => url.host !== suite.server.host).map(String), []);
        suite.requests.push(...page.kramboloRequests);
        assert.deepEqual(page.kramboloErrors, []);
        await context.close();
      });
}

// A table of `total` games as the server answers its pages
// (`GET /api/games?offset=&limit=`), best first.
function tableAnswer(url, total) {
  const offset = Number(url.searchParams.get('offset') ?? 0);
  const limit = Number(url.searchParams.get('limit') ?? 20);
  const entries = [];
  for (let rank = offset + 1; rank <= Math.min(total, offset + limit); ++rank)
    entries.push({
      id: rank,
      name: `Player ${rank}`,
      score: 10 * (total - rank + 1),
      blocks: total - rank + 1,
      length_ms: 60000,
      date: '2027-01-03T08:00:00Z',
      build: 'b',
      sha256: String(rank).padStart(64, '0'),
      rank,
    });
  return JSON.stringify({total, offset, limit, entries});
}

// A table of 25 games, as its server answers (its own paging is the
// server's tests'), gone through page by page: ten a page, each page's
// ranks in order, the way back, and the buttons disabled at either end.
test(
    'the best games go page by page through a table of more than ten', {timeout: 600000},
    async () => {
      beside['/scores.json'] = Buffer.from(service);
      const total = 25;
      const context = await suite.browser.createBrowserContext();
      const page = await openLogged(context);
      // Made once the page has found the service.
      await game.waitFor(
          page, () => document.getElementById('best-open')?.hidden === false,
          {what: 'Best games offered'});
      // The page's own requests, not its offline worker's, are the table's.
      await page.setBypassServiceWorker(true);
      await page.setRequestInterception(true);
      page.on('request', (request) => {
        const url = new URL(request.url());
        if (url.pathname !== '/api/games') return request.continue();
        request.respond(
            {status: 200, contentType: 'application/json', body: tableAnswer(url, total)});
      });
      const shown = async (firstRank) => {
        await game.waitFor(
            page,
            (firstRank) =>
                document.querySelector('#best-rows tr td')?.textContent === String(firstRank),
            {arg: firstRank, what: `the page from rank ${firstRank}`});
        return game.run(page, () => ({
                                ranks: [...document.querySelectorAll('#best-rows tr')].map(
                                    (tr) => Number(tr.children[0].textContent)),
                                state: document.getElementById('best-state').textContent,
                                previous: document.getElementById('best-previous').disabled,
                                next: document.getElementById('best-next').disabled,
                              }));
      };
      const pageOf = (from, to, previous, next) => ({
        ranks: Array.from({length: to - from + 1}, (_, i) => from + i),
        state: `Games ${from}–${to} of ${total}, best first.`,
        previous,
        next,
      });
      await page.click('#best-open');
      assert.deepEqual(await shown(1), pageOf(1, 10, true, false));
      await page.click('#best-next');
      assert.deepEqual(await shown(11), pageOf(11, 20, false, false));
      await page.click('#best-next');
      assert.deepEqual(await shown(21), pageOf(21, 25, false, true));
      await page.click('#best-previous');
      assert.deepEqual(await shown(11), pageOf(11, 20, false, false));
      suite.requests.push(...page.kramboloRequests);
      assert.deepEqual(page.kramboloErrors, []);
      await context.close();
    });

suite.testOwnHostOnly();
