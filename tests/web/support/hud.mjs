// The DOS page's reading of the HUD (web/hud_reading.js, beside the layout
// the build wrote for it), for frames the tests take.
import path from 'node:path';
import {pathToFileURL} from 'node:url';

import {config} from './config.mjs';

export const {readHud} =
    await import(pathToFileURL(path.join(config.webDir, 'hud_reading.js')).href);

// A frame (RGB triples) as ImageData gives it, four bytes a pixel.
export function imageData(frame) {
  const data = new Uint8ClampedArray(frame.width * frame.height * 4);
  for (let p = 0; p < frame.width * frame.height; ++p) {
    data.set(frame.rgb.subarray(p * 3, p * 3 + 3), p * 4);
    data[p * 4 + 3] = 255;
  }
  return {width: frame.width, height: frame.height, data};
}

// The Score and High Score fields of a frame as the DOS page reads them.
export function hudOf(frame) {
  return readHud(imageData(frame));
}
