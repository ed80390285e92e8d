// The sound worklet's mapping of machine time to frames: the desktop's
// latency rule, with its late events, drift and a clock that stood still.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {frameOf, framesToUs, SoundClock} from '../../web/sound/sound_clock.js';

const LatencyUs = 30000;

// Batches as [nowUs, renderer frame at arrival, [event µs...]], in order;
// gives the frames the events were placed at and the offsets.
function place(batches) {
  const clock = new SoundClock(LatencyUs);
  return batches.map(([nowUs, frame, times]) => {
    clock.arrive(nowUs, frame);
    return {offset: clock.offsetUs, frames: times.map((t) => clock.place(t))};
  });
}

test('the first batch plays one latency after the frame about to be made', () => {
  const [b] = place([[1000000, 4800, [990000, 1000000]]]);
  assert.equal(b.offset, framesToUs(4800) + LatencyUs - 1000000);
  assert.deepEqual(b.frames, [frameOf(100000 + LatencyUs - 10000), frameOf(100000 + LatencyUs)]);
});

const cases = [
  {
    name: 'an event older than the latency plays at once, at the frame about to be made',
    batches: [[1000000, 4800, [990000]], [1014268, 6000, [900000]]],
    want: [[frameOf(100000 + LatencyUs - 10000)], [6000]],
  },
  {
    name: 'a late event never plays before one placed earlier',
    batches: [[1000000, 4800, [1000000, 980000]]],
    want: [[frameOf(100000 + LatencyUs), frameOf(100000 + LatencyUs)]],
  },
  {
    name: 'jitter within the drift allowed leaves the mapping',
    batches: [[1000000, 4800, []], [1014268, 4800 + 685 + 40, [1014268]]],
    want: [[], [frameOf(1014268 + framesToUs(4800) + LatencyUs - 1000000)]],
  },
];
for (const c of cases) {
  test(c.name, () => assert.deepEqual(place(c.batches).map((b) => b.frames), c.want));
}

test('a steady drift moves the mapping once it passes 2 ms, by the average', () => {
  // The audio clock runs 1% fast against the machine's.
  const batches = [];
  for (let i = 0; i < 200; ++i)
    batches.push([1000000 + i * 10000, Math.round(4800 + i * 10000 * 0.048 * 1.01), []]);
  const offsets = place(batches).map((b) => b.offset);
  const moves = offsets.filter((o, i) => i > 0 && o !== offsets[i - 1]);
  assert.ok(moves.length >= 2 && moves.length < 40, `${moves.length} moves`);
  // Kept within a few ms of the ideal.
  const last = batches.at(-1);
  const ideal = framesToUs(last[1]) + LatencyUs - last[0];
  assert.ok(Math.abs(offsets.at(-1) - ideal) < 5000, `${offsets.at(-1)} against ${ideal}`);
});

test('audio that stood still while the machine ran is mapped afresh', () => {
  // No audio frame made for two seconds of the machine (the sound not yet
  // allowed to start): the next batch is placed one latency ahead again.
  const [, b] = place([[1000000, 0, []], [3000000, 0, [3000000]]]);
  assert.equal(b.offset, LatencyUs - 3000000);
  assert.deepEqual(b.frames, [frameOf(LatencyUs)]);
});
