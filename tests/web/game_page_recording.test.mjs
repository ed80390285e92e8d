// A game played in the game's page through keys, kept as a recording from
// the end view, plays again in the headless target to the same end: the
// same score, the page's machine (no parallel port) named in the file; and
// --verify tells that score, recorded on the web page.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {config} from './support/config.mjs';
import * as game from './support/page.mjs';
import {fastNoSound, gameStartPicture, playScoringGame} from './support/play.mjs';
import {browserSuite} from './support/suite.mjs';

const suite = browserSuite();
const {test} = suite;

// The header's parallel port bases follow the magic, the format version and
// the build id; the kind of machine that recorded it follows them and the
// devices' byte (src/targets/host/session_format.h).
const lptOffset = 16 + 1 + 32;
const recorderOffset = lptOffset + 4 + 1;
const recordedOnThePage = 2;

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

      const file = await game.waitFor(page, async () => {
        const link = document.getElementById('recording');
        if (link.hidden || !link.href) return null;
        const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
        let text = '';
        for (const b of bytes) text += String.fromCharCode(b);
        return {name: link.download, data: btoa(text)};
      }, {what: 'the recording offered'});
      assert.match(file.name, /^krambolo-\d{4}-\d\d-\d\d-\d{4}\.session$/);
      const bytes = Buffer.from(file.data, 'base64');
      assert.equal(bytes.toString('latin1', 0, 16), 'KRAMBOLO SESSION');
      assert.deepEqual([bytes.readUInt16LE(lptOffset), bytes.readUInt16LE(lptOffset + 2)], [0, 0]);
      assert.equal(bytes[recorderOffset], recordedOnThePage);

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

suite.testOwnHostOnly();
