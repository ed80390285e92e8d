// The game's record file, its HUD and a game that scores, shared by the
// tests.
import {setTimeout as sleep} from 'node:timers/promises';

import {press} from './page.mjs';

// The eight bytes of a record of `score`.
export function recordOf(score) {
  const bytes = Buffer.alloc(8);
  bytes.writeUInt16LE(score & 0xffff, 0);
  bytes.writeUInt16LE(score >>> 16, 2);
  bytes.writeUInt16LE((score & 0xffff) ^ 0x4b72, 4);
  bytes.writeUInt16LE((score >>> 16) ^ 0x6d6f, 6);
  return bytes;
}

// Six pieces moved with the arrows and with the letters, one rotated, each
// dropped with Space. The sixth is all one colour, a square by itself,
// dropped where the floor is flat; the sweeper crosses the 16 columns in
// 3.2 s, flags it on its way and clears it when it wraps, at the latest two
// crossings (6.4 s) later.
export async function playScoringPieces(page) {
  const right = Array(7).fill('ArrowRight');
  const pieces = [
    ['ArrowLeft', 'ArrowLeft', 'ArrowLeft'],
    ['l', 'l', 'l'],
    Array(7).fill('h'),
    ['ArrowUp', ...right],
    [],
    Array(5).fill('ArrowLeft'),
  ];
  for (const moves of pieces) {
    await press(page, moves, 60);
    await press(page, ['Space'], 0);
    await sleep(1200);
  }
}

// The HUD's digits are drawn in the block colours (palette entries 1..6),
// which stay put while the backdrop behind them cycles, so a box of the HUD
// is compared by where those colours are: the pixels of `box` that are
// digits in one picture and not in the headless `reference`.
export function digitsDiffer(picture, reference, box, tolerance = 4) {
  const ink = [];
  for (let i = 1; i <= 6; ++i) ink.push(reference.palette.subarray(i * 3, i * 3 + 3));
  const isInk = (p) =>
      ink.some((c) => c.every((v, k) => Math.abs(picture.rgb[p * 3 + k] - v) <= tolerance));
  let differ = 0;
  for (let row = box.y; row < box.y + box.height; ++row) {
    for (let column = box.x; column < box.x + box.width; ++column) {
      const p = row * reference.width + column;
      const index = reference.indices[p];
      differ += (index >= 1 && index <= 6) !== isInk(p);
    }
  }
  return differ;
}
