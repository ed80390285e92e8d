// The sound events the game's page hands its sound, for the tests: the
// page's sound module (game/sound.js) is served, for this page alone, as
// one that keeps every event in window.kramboloSoundEvents and plays
// nothing. The shipped page has no such hook.
import {run} from './page.mjs';

const captureModule = `
import {SoundEventAAt, SoundEventBAt, SoundEventBytes, SoundEventTargetAt, SoundEventTimeAt} from '../constants.js';

export async function openPageSound() {
  const events = (window.kramboloSoundEvents = []);
  return {
    events(batch, nowUs) {
      const view = new DataView(batch);
      for (let p = 0; p < batch.byteLength; p += SoundEventBytes) {
        let padding = 0;
        for (let i = SoundEventBAt + 1; i < SoundEventBytes; ++i) padding |= view.getUint8(p + i);
        events.push({us: view.getFloat64(p + SoundEventTimeAt, true),
                     target: view.getUint8(p + SoundEventTargetAt),
                     a: view.getUint8(p + SoundEventAAt), b: view.getUint8(p + SoundEventBAt),
                     padding, nowUs, size: batch.byteLength});
      }
    },
    suspend() {},
    resume() {},
  };
}
`;

// For openPage's `prepare`: before the page loads, in a browser context
// with no offline worker (whose files would pass by the capture).
export async function captureSoundEvents(page) {
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    if (new URL(request.url()).pathname === '/game/sound.js') {
      request.respond({status: 200, contentType: 'text/javascript', body: captureModule});
    } else {
      request.continue();
    }
  });
}

export function soundEvents(page) {
  return run(page, () => window.kramboloSoundEvents ?? []);
}
