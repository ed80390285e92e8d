// The page's sound module (sound/opl.wasm, as the build made it) places
// each event at the frame the desktop's clock gives: the same table of
// cases as the C++ test (tests/virtual_pc/sound_clock_test.cpp), through the
// module's exports, under Node.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {config} from './support/config.mjs';

const table = JSON.parse(
    fs.readFileSync(new URL('../fixtures/sound_clock_cases.json', import.meta.url), 'utf8'));

async function soundModule() {
  const bytes = fs.readFileSync(path.join(config.webDir, 'sound', 'opl.wasm'));
  const {instance} =
      await WebAssembly.instantiate(bytes, {wasi_snapshot_preview1: {proc_exit() {}}});
  instance.exports._initialize?.();
  return instance.exports;
}

for (const c of table.cases) {
  test(c.name, async () => {
    const sound = await soundModule();
    sound.clock_start(table.latency_us);
    c.batches.forEach((batch, i) => {
      sound.clock_arrive(batch.now_us, batch.frame);
      const frames = batch.events.map((t) => sound.clock_place(t));
      assert.deepEqual(
          {offset: sound.clock_offset(), frames}, {offset: batch.offset_us, frames: batch.frames},
          `batch ${i}`);
    });
  });
}
