// The page's sound in real time: silent until the player's first key (the
// browser's rule), then a game's OPL-2 music heard through the speakers'
// path; held while the page is hidden and going on when it is shown.
import assert from 'node:assert/strict';
import {setTimeout as sleep} from 'node:timers/promises';

import * as game from './support/page.mjs';
import {adlibEvents, headlessPorts, midiGame, mpuEvents, oplGame, playInPage} from './support/sound.mjs';
import {browserSuite} from './support/suite.mjs';

const suite = browserSuite();
const {test} = suite;

// The loudest sample the speakers' path carries within `timeoutMs`.
async function loudest(page, timeoutMs = 60000) {
  let peak = 0;
  const end = Date.now() + timeoutMs;
  while (peak < 0.02 && Date.now() < end) {
    peak = Math.max(peak, (await game.audioLevel(page)).peak);
    await sleep(100);
  }
  return peak;
}

const contextState = (page) => game.run(page, () => window.kramboloSound.context.state);

test(
    'a game\'s OPL-2 music plays from the first key on, and stops while hidden', {timeout: 300000},
    async () => {
      const page = await game.openPage(
          suite.browser, suite.server,
          {path: '/sound/page_sound.js', audioTap: true, requests: suite.requests});
      await playInPage(page, adlibEvents(headlessPorts(oplGame, 20000)));
      assert.equal(await contextState(page), 'suspended', 'the sound started before any key');

      await game.press(page, ['x']);
      await game.waitFor(
          page, () => window.kramboloSound.context.state === 'running',
          {what: 'the sound started'});
      const peak = await loudest(page);
      assert.ok(peak >= 0.02, `the music is silent (peak ${peak})`);

      const show = await game.hideBehindTab(page);
      await game.run(page, () => window.kramboloSound.suspend());
      await game.waitFor(
          page, () => window.kramboloSound.context.state === 'suspended', {what: 'the sound held'});
      await show();
      await game.run(page, () => window.kramboloSound.resume());
      await game.waitFor(
          page, () => window.kramboloSound.context.state === 'running',
          {what: 'the sound going on'});
      assert.deepEqual(page.kramboloErrors, []);
    });

test('a key alone starts no audio, the first sound after it does', {timeout: 300000}, async () => {
  const page = await game.openPage(
      suite.browser, suite.server, {path: '/sound/page_sound.js', requests: suite.requests});
  await game.run(page, async () => {
    const {open_page_sound} = await import('/sound/page_sound.js');
    const sound = await open_page_sound();
    window.kramboloSound = sound;
    window.kramboloResumes = 0;
    const resume = sound.context.resume.bind(sound.context);
    sound.context.resume = () => {
      ++window.kramboloResumes;
      return resume();
    };
  });
  await game.press(page, ['x']);
  assert.equal(
      await game.run(page, () => window.kramboloResumes), 0, 'a key alone started the audio');
  await game.run(page, () => {
    const event = new DataView(new ArrayBuffer(16));
    event.setUint8(9, 0x20);
    window.kramboloSound.events(event.buffer, 0);
  });
  await game.waitFor(
      page, () => window.kramboloSound.context.state === 'running', {what: 'the sound started'});
});

test('General MIDI music plays once its synthesiser has come', {timeout: 300000}, async () => {
  const page = await game.openPage(
      suite.browser, suite.server,
      {path: '/sound/page_sound.js', audioTap: true, requests: suite.requests});
  await playInPage(page, mpuEvents(headlessPorts(midiGame, 20000)));
  await game.press(page, ['x']);
  await game.waitFor(
      page, () => window.kramboloSound.midi !== null, {what: 'General MIDI asked for'});
  await game.run(page, () => window.kramboloSound.midi);
  const peak = await loudest(page);
  assert.ok(peak >= 0.02, `the music is silent (peak ${peak})`);
  assert.deepEqual(page.kramboloErrors, []);
});

suite.testOwnHostOnly();
