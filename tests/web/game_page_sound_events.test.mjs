// The sound events the game's page hands its sound: the OPL-2 register
// writes and MIDI bytes of the virtual PC's devices, in the order the
// headless target's port log has them for the same keys, packed as the
// sound reads them and stamped with the machine's time.
import assert from 'node:assert/strict';

import * as game from './support/page.mjs';
import {fastGeneralMidi, fastOpl2, setupMenuPicture, waitForSetupMenu} from './support/play.mjs';
import {adlibEvents, headlessPorts, mpuEvents} from './support/sound.mjs';
import {captureSoundEvents, soundEvents} from './support/sound_events.mjs';
import {browserSuite} from './support/suite.mjs';

const suite = browserSuite();
const {test} = suite;

const cases = [
  {what: 'OPL-2 on the Adlib card', setup: fastOpl2, events: adlibEvents, target: 0},
  {what: 'General MIDI on the MPU-401', setup: fastGeneralMidi, events: mpuEvents, target: 3},
];

for (const {what, setup, events, target} of cases) {
  test(`${what}: the page's events are the headless target's`, {timeout: 300000}, async () => {
    setupMenuPicture();
    const expected = events(headlessPorts(setup.script, 4000));
    assert.ok(expected.length > 50, `the headless run made ${expected.length} events`);
    // A context of its own: no offline worker from a visit before, whose
    // files would pass by the capture.
    const context = await suite.browser.createBrowserContext();
    const page = await game.openPage(
        context, suite.server, {requests: suite.requests, prepare: captureSoundEvents});
    await waitForSetupMenu(page);
    await game.press(page, setup.keys);
    // The first events, which the page has made by the time its machine's
    // clock is where the headless run's was (the songs go on with time).
    const count = Math.min(expected.length, 60);
    await game.waitFor(
        page, (n) => (window.kramboloSoundEvents ?? []).length >= n,
        {arg: count, what: `${count} sound events`});
    const got = (await soundEvents(page)).slice(0, count);
    assert.deepEqual(
        got.map((e) => [e.target, e.a, e.b]),
        expected.slice(0, count).map((e) => [target, e.a, e.b]));
    for (const e of got) {
      assert.equal(e.padding, 0);
      assert.equal(e.size % 16, 0);
      assert.ok(e.us <= e.nowUs, `an event at ${e.us} µs posted at ${e.nowUs} µs`);
    }
    for (let i = 1; i < got.length; ++i) assert.ok(got[i].us >= got[i - 1].us, 'out of order');
    assert.deepEqual(page.kramboloErrors, []);
    await context.close();
  });
}

suite.testOwnHostOnly();
