// The sound events the game's page hands its sound, for the tests: the
// page's sound module (game/sound.js) is served, for this page alone, as
// one that keeps every event in window.kramboloSoundEvents and plays
// nothing. The shipped page has no such hook.
import {run} from './page.mjs';

const captureModule = `
export async function openPageSound() {
  const events = (window.kramboloSoundEvents = []);
  return {
    events(batch, nowUs) {
      const view = new DataView(batch);
      for (let p = 0; p < batch.byteLength; p += 16) {
        let padding = 0;
        for (let i = 11; i < 16; ++i) padding |= view.getUint8(p + i);
        events.push({us: view.getFloat64(p, true), target: view.getUint8(p + 8),
                     a: view.getUint8(p + 9), b: view.getUint8(p + 10), padding, nowUs,
                     size: batch.byteLength});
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
