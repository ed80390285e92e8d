// The headless target's picture of a moment, as the reference for the page.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {config, webModule} from './config.mjs';
import {decodeIndexedPng} from './png.mjs';

const {HighScoreFileName} = await webModule('constants.js');

// `record`: the record file's bytes in the run's folder, if any;
// `shotMs`: a time, or 'end' for the screen as the run ends.
export function headlessShot({keys = '', shotMs, untilMs, record = null}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'krambolo-headless-'));
  try {
    if (record) fs.writeFileSync(path.join(dir, HighScoreFileName), record);
    const args =
        ['--headless', '--keys', keys, '--until', String(untilMs), '--shot', `${shotMs}:shot.png`];
    try {
      execFileSync(config.binary, args, {cwd: dir, stdio: 'ignore'});
    } catch (e) {
      if (e.status !== 124) throw e;
    }
    return decodeIndexedPng(fs.readFileSync(path.join(dir, 'shot.png')));
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}
