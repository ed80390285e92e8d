// CPU of the page's sound (build/web/sound) in headless Chromium:
//
//   node bench/web/sound_bench.mjs [SECONDS]
//
// Four spans of SECONDS (default 20), each in a page of its own: the page's
// origin with no sound at all, the sound opened after a key but with
// nothing to play yet (as at the setup menu), a game's OPL-2 music and the
// same game's General MIDI, both played in real time as the page plays them
// (batches once a retrace). The figure
// is the browser's whole process tree (the renderer, the audio service).
// KRAMBOLO_BUILD_DIR names the build folder (default: build).
import {setTimeout as sleep} from 'node:timers/promises';

import {launchBrowser} from '../../tests/web/support/browser.mjs';
import {config} from '../../tests/web/support/config.mjs';
import {treeCpuSecondsOver} from '../../tests/web/support/cpu.mjs';
import * as game from '../../tests/web/support/page.mjs';
import {startServer} from '../../tests/web/support/server.mjs';
import {adlibEvents, headlessPorts, midiGame, mpuEvents, oplGame, playInPage} from '../../tests/web/support/sound.mjs';

const seconds = Number(process.argv[2] || 20);
// The music from the game's start (about 1.2 s) for the whole span and more.
const untilMs = 3000 + seconds * 1000;

const server = await startServer(config.webDir);
const browser = await launchBrowser(server);
const pid = browser.process().pid;

// events: null for a page without the sound.
async function span(what, events) {
  const page = await game.openPage(browser, server, {path: '/sound/page_sound.js'});
  if (events) {
    await playInPage(page, events);
    await game.press(page, ['x']);
  }
  if (events?.length) {
    await game.waitFor(
        page, () => window.kramboloSound.context.state === 'running', {what: 'the sound'});
    if (await game.run(page, () => window.kramboloSound.midi !== null))
      await game.run(page, () => window.kramboloSound.midi);
  }
  // Settled: the page loaded, the first second of the song played.
  await sleep(1000);
  const used = await treeCpuSecondsOver(pid, seconds);
  console.log(`${what} for ${seconds} s: the browser ${used.toFixed(2)} CPU s`);
  await page.close();
  return used;
}

const none = await span('no sound', null);
const silent = await span('the sound opened, nothing to play yet', []);
const opl = await span('OPL-2 music', adlibEvents(headlessPorts(oplGame, untilMs)));
const midi = await span('General MIDI music', mpuEvents(headlessPorts(midiGame, untilMs)));
console.log(`the sound's own share: ${(silent - none).toFixed(2)} CPU s before any sound, ${
    (opl - none).toFixed(2)} with OPL-2, ${(midi - none).toFixed(2)} with General MIDI`);
await browser.close();
await server.close();
