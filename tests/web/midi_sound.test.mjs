// The page's General MIDI: the MIDI bytes of a game's music, through the
// page's worklet (FluidSynth from js-synthesizer, TimGM6mb), sound as the
// desktop's renderer makes them. The two FluidSynth versions' reverb and
// chorus differ, so both play dry for the comparison.
import assert from 'node:assert/strict';

import * as game from './support/page.mjs';
import {correlation, frameOf, headlessPorts, mpuEvents, renderInPage, renderNative, rms} from './support/sound.mjs';
import {browserSuite} from './support/suite.mjs';

const suite = browserSuite();
const {test} = suite;

const soundfont = '/usr/share/sounds/sf2/TimGM6mb.sf2';
// Fast machine, General MIDI through the MPU-401 at 330h, the title, and a
// game whose first song plays from about one second on.
const midiGame = '100:Enter 200:Down 300:Down 400:Enter 500:Enter 600:y 1200:Space';

test(
    'the worklet\'s General MIDI sounds as the desktop\'s for a song\'s MIDI bytes',
    {timeout: 300000}, async () => {
      const events = mpuEvents(headlessPorts(midiGame, 9000));
      assert.ok(events.length > 200, `only ${events.length} MIDI bytes`);
      const page = await game.openPage(
          suite.browser, suite.server, {path: '/sound/page_sound.js', requests: suite.requests});
      const first = events[0].us;
      const frames = frameOf(events.at(-1).us - first) + 48000;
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

suite.testOwnHostOnly();
