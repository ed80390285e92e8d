// The page's General MIDI: the MIDI bytes of a game's music, through the
// page's worklet (FluidSynth from js-synthesizer, TimGM6mb), sound as the
// desktop's renderer makes them. The two FluidSynth versions' reverb and
// chorus differ, so both play dry for the comparison.
import assert from 'node:assert/strict';

import * as game from './support/page.mjs';
import {correlation, frameOf, headlessPorts, midiGame, mpuEvents, renderInPage, renderNative, rms, SampleRate} from './support/sound.mjs';
import {browserSuite} from './support/suite.mjs';

const suite = browserSuite();
const {test} = suite;

const soundfont = '/usr/share/sounds/sf2/TimGM6mb.sf2';

test(
    'the worklet\'s General MIDI sounds as the desktop\'s for a song\'s MIDI bytes',
    {timeout: 300000}, async () => {
      const events = mpuEvents(headlessPorts(midiGame, 9000));
      assert.ok(events.length > 200, `only ${events.length} MIDI bytes`);
      const page = await game.openPage(
          suite.browser, suite.server, {path: '/sound/page_sound.js', requests: suite.requests});
      const first = events[0].us;
      const frames = frameOf(events.at(-1).us - first) + SampleRate;
      const {samples, offsetUs} = await renderInPage(page, events, frames, first, {effects: false});
      const native = renderNative(events, frames, {shiftUs: offsetUs, soundfont, dry: true});

      const level = rms(samples);
      assert.ok(level > 300, `the page's General MIDI is nearly silent (RMS ${level})`);
      const ratio = level / rms(native);
      assert.ok(Math.abs(ratio - 1) < 0.05, `the page plays at ${ratio} times the desktop's level`);
      const r = correlation(samples, native);
      assert.ok(r > 0.9999, `the page's General MIDI correlates with the desktop's to only ${r}`);
      assert.ok(
          suite.requests.some((url) => url.endsWith('/sound/TimGM6mb.sf2')),
          'no soundfont fetched');
      assert.deepEqual(page.kramboloErrors, []);
    });

// Bytes at machine times (µs): a song's set-up on channel 1 (the church
// organ, volume, pan), a note, then two notes a second later, the second
// ended by running status.
const setUp = [[0, [0xc0, 19, 0xb0, 7, 100, 10, 32]]];
const earlyNote = [[10000, [0x90, 60, 100]], [200000, [0x80, 60, 64]]];
const lateNotes =
    [[1000000, [0x90, 64, 100]], [1600000, [64, 0]], [1700000, [67, 100]], [2400000, [67, 0]]];
const midiBytes = (timed, shiftUs = 0) =>
    timed.flatMap(([us, bytes]) => bytes.map((a) => ({us: us + shiftUs, target: 3, a, b: 0})));

test(
    'the set-up a song sends while the soundfont is on its way is kept, its notes are not',
    {timeout: 300000}, async () => {
      const page = await game.openPage(
          suite.browser, suite.server, {path: '/sound/page_sound.js', requests: suite.requests});
      const events = midiBytes([...setUp, ...earlyNote, ...lateNotes]);
      const frames = SampleRate * 4;
      // The synthesiser comes at frame 24064 (0.5 s), long after the set-up
      // and the first note and long before the later notes.
      const midiFrom = 188 * 128;
      const {samples, offsetUs} =
          await renderInPage(page, events, frames, 0, {effects: false}, midiFrom);
      // The desktop given the set-up at that frame, and the later notes.
      const readyUs = Math.ceil(midiFrom * 125 / 6);
      const kept = renderNative(
          [...midiBytes(setUp, readyUs), ...midiBytes(lateNotes, offsetUs)], frames,
          {soundfont, dry: true});
      const lost = renderNative(midiBytes(lateNotes, offsetUs), frames, {soundfont, dry: true});

      assert.ok(
          rms(samples) > 300, `the notes after the soundfont are silent (RMS ${rms(samples)})`);
      const withSetUp = correlation(samples, kept);
      const withoutSetUp = correlation(samples, lost);
      assert.ok(withSetUp > 0.9999, `against the kept set-up: ${withSetUp}`);
      assert.ok(withoutSetUp < 0.9, `against a lost set-up: ${withoutSetUp}, alike`);
      assert.deepEqual(page.kramboloErrors, []);
    });

suite.testOwnHostOnly();
