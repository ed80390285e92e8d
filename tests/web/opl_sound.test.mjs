// The page's OPL-2 sound: what its worklet renders for the register writes
// of a game's music is, sample for sample, what the desktop's renderer
// makes of the same writes at the same moments.
import assert from 'node:assert/strict';

import * as game from './support/page.mjs';
import {adlibEvents, frameOf, headlessPorts, oplGame, renderInPage, renderNative, rms, SampleRate} from './support/sound.mjs';
import {browserSuite} from './support/suite.mjs';

const suite = browserSuite();
const {test} = suite;

// A document of the page's origin with nothing else running: the sound's
// own module, shown as text.
function soundPage() {
  return game.openPage(
      suite.browser, suite.server, {path: '/sound/page_sound.js', requests: suite.requests});
}

test(
    'the worklet renders a song\'s OPL-2 writes as the desktop does', {timeout: 300000},
    async () => {
      // Detection, set-up and seven seconds of music.
      const events = adlibEvents(headlessPorts(oplGame, 8000));
      assert.ok(events.length > 1000, `only ${events.length} register writes`);
      const page = await soundPage();
      const first = events[0].us;
      const frames = frameOf(events.at(-1).us - first) + SampleRate;
      // All of it as one batch posted at the first write: the worklet maps
      // every write into the future, none late.
      const {samples, offsetUs} = await renderInPage(page, events, frames, first);
      assert.ok(Number.isInteger(offsetUs), `no mapping reported: ${offsetUs}`);
      const native = renderNative(events, frames, {shiftUs: offsetUs});
      assert.ok(rms(native) > 300, `the native rendering is nearly silent (RMS ${rms(native)})`);

      let differing = 0;
      let firstDiffering = -1;
      for (let i = 0; i < native.length; ++i) {
        if (samples[i] === native[i]) continue;
        if (firstDiffering < 0) firstDiffering = i;
        ++differing;
      }
      assert.equal(
          differing, 0,
          `${differing} of ${native.length} samples differ, the first at frame ${
              firstDiffering >>
              1}: page ${samples[firstDiffering]}, desktop ${native[firstDiffering]}`);
      // OPL-2 alone needs neither General MIDI's synthesiser nor its soundfont.
      assert.deepEqual(
          suite.requests.filter((url) => /libfluidsynth|js-synthesizer|\.sf2$/.test(url)), []);
      assert.deepEqual(page.kramboloErrors, []);
    });

suite.testOwnHostOnly();
