// The game's record file, its HUD and a game that scores, shared by the
// tests.
import assert from 'node:assert/strict';

import {webModule} from './config.mjs';
import {headlessShot} from './headless.mjs';
import {frame, press, run, waitForFrame} from './page.mjs';

const {HighScoreCheckHigh, HighScoreCheckLow, HighScoreRecordBytes} =
    await webModule('constants.js');

// The bytes of a record of `score`.
export function recordOf(score) {
  const bytes = Buffer.alloc(HighScoreRecordBytes);
  bytes.writeUInt16LE(score & 0xffff, 0);
  bytes.writeUInt16LE(score >>> 16, 2);
  bytes.writeUInt16LE((score & 0xffff) ^ HighScoreCheckLow, 4);
  bytes.writeUInt16LE((score >>> 16) ^ HighScoreCheckHigh, 6);
  return bytes;
}

// Six pieces moved with the arrows and with the letters, one rotated, each
// dropped with Space onto the floor. The sixth is all one colour, a square
// by itself, dropped where the floor is flat; the sweeper crosses the 16
// columns in 3.2 s, flags it on its way and clears it when it wraps, at the
// latest two crossings (6.4 s) later.
//
// The game runs on the emulator's time, so keys sent on a timetable would
// reach a piece late on a slow machine, or the next piece's keys the one
// still dropping. Each piece is steered only once the screen shows it: the
// pieces before it on the floor (rows 12 and 13) and it above them. Ends
// once the HUD shows points; gives that frame. `gameStart` is the headless
// picture of the game's first frame.
export async function playScoringPieces(page, gameStart, timeoutMs = 90000) {
  const right = Array(7).fill('ArrowRight');
  const pieces = [
    ['ArrowLeft', 'ArrowLeft', 'ArrowLeft'],
    ['l', 'l', 'l'],
    Array(7).fill('h'),
    ['ArrowUp', ...right],
    [],
    Array(5).fill('ArrowLeft'),
  ];
  for (const [landed, moves] of pieces.entries()) {
    let onFloor = 0;
    const shown = await waitForFrame(page, (f) => {
      const board = readBoard(f, gameStart);
      onFloor = blocksInRows(board, 12, 13);
      return onFloor === 4 * landed && blocksInRows(board, 0, 11) > 0;
    }, timeoutMs);
    assert.ok(
        shown.matched,
        `piece ${landed + 1} did not show above the ${landed} landed (the floor holds ${
            onFloor} blocks)`);
    await press(page, moves, 60);
    await press(page, ['Space'], 0);
  }
  const scored =
      await waitForFrame(page, (f) => digitsDiffer(f, gameStart, scoreBox) > 0, timeoutMs);
  assert.ok(scored.matched, 'the sweep did not score');
  return scored.frame;
}

// The score in the HUD.
export const scoreBox = {
  x: 260,
  y: 35,
  width: 55,
  height: 14
};

function inkOf(reference) {
  const ink = [];
  for (let i = 1; i <= 6; ++i) ink.push(reference.palette.subarray(i * 3, i * 3 + 3));
  return ink;
}

function sameColour(picture, p, colour, tolerance) {
  return colour.every((v, k) => Math.abs(picture.rgb[p * 3 + k] - v) <= tolerance);
}

// The playfield as drawn: each cell 0 (no block), 1 (colour A) or 2 (colour
// B), top row first. Cell (column, row) is the 10x10 square at pixel
// (column * 10 + 5, row * 10 + 35); a block paints most of it in the block
// colours, palette entries 1..6 (odd ones colour A), whose values
// `reference` gives; an empty cell shows the backdrop and the sweeper.
export function readBoard(picture, reference, tolerance = 4) {
  const ink = inkOf(reference);
  const board = [];
  for (let row = 0; row < 14; ++row) {
    const cells = [];
    for (let column = 0; column < 16; ++column) {
      const counts = [0, 0];
      for (let y = 0; y < 10; ++y) {
        for (let x = 0; x < 10; ++x) {
          const p = (row * 10 + 35 + y) * picture.width + column * 10 + 5 + x;
          const entry = ink.findIndex((c) => sameColour(picture, p, c, tolerance));
          if (entry >= 0) ++counts[entry % 2];
        }
      }
      cells.push(counts[0] + counts[1] >= 40 ? (counts[0] >= counts[1] ? 1 : 2) : 0);
    }
    board.push(cells);
  }
  return board;
}

// How many cells of rows first..last (inclusive) hold a block.
export function blocksInRows(board, first, last) {
  let blocks = 0;
  for (let row = first; row <= last; ++row) blocks += board[row].filter((c) => c !== 0).length;
  return blocks;
}

// The HUD's digits are drawn in the block colours (palette entries 1..6),
// which stay put while the backdrop behind them cycles, so a box of the HUD
// is compared by where those colours are: the pixels of `box` that are
// digits in one picture and not in the headless `reference`.
export function digitsDiffer(picture, reference, box, tolerance = 4) {
  const ink = inkOf(reference);
  const isInk = (p) => ink.some((c) => sameColour(picture, p, c, tolerance));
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

// The message strip under the playfield, and its text's colour (palette
// entry 9, white, fixed on every screen).
const messageStrip = {
  x: 0,
  y: 180,
  width: 320,
  height: 20
};
const messageInk = 9;

// Pixels of the strip that are the message's text in one picture and not in
// the headless `reference`.
function messageDiffers(picture, reference) {
  const ink = reference.palette.subarray(messageInk * 3, messageInk * 3 + 3);
  let differ = 0;
  for (let row = messageStrip.y; row < messageStrip.y + messageStrip.height; ++row) {
    for (let column = 0; column < messageStrip.width; ++column) {
      const p = row * reference.width + column;
      differ += (reference.indices[p] === messageInk) !== sameColour(picture, p, ink, 4);
    }
  }
  return differ;
}

// "Game over. Press any key to quit.", as the headless target shows it
// after `setup` and a game of pieces dropped where they come until the
// stack reaches the top.
function gameOverPicture(setup) {
  const drops = [];
  for (let t = 1500; t <= 3600; t += 150) drops.push(`${t}:Space`);
  return headlessShot(
      {keys: `${setup.script} 1000:Space ${drops.join(' ')}`, shotMs: 'end', untilMs: 6000});
}

// Drops each piece where it comes, one Space a piece, until the game is
// over; gives the frame that shows "Game over". A key pressed once the
// message shows would end the program, so each Space waits for the one
// before it to be taken (the board changed) and for no message.
export async function playToGameOver(page, setup, gameStart, timeoutMs = 90000) {
  const over = gameOverPicture(setup);
  const blocks = (f) => blocksInRows(readBoard(f, gameStart), 0, 13);
  for (let drop = 0; drop < 40; ++drop) {
    const before = await frame(page);
    if (messageDiffers(before, over) === 0) return before;
    const count = blocks(before);
    await press(page, ['Space'], 0);
    const next = await waitForFrame(
        page, (f) => messageDiffers(f, over) === 0 || blocks(f) !== count, timeoutMs);
    assert.ok(next.matched, `drop ${drop + 1}: the board did not change and no game over showed`);
  }
  assert.fail('40 pieces dropped and the game is not over');
}

// Space, the key that dropped every piece, pressed on and on from "Game
// over" until the page's end view shows: the game over takes no key for its
// first second, then ends with one.
export async function pressSpaceUntilEnded(page) {
  const end = Date.now() + 30000;
  while (await run(page, () => document.body.dataset.state) !== 'ended') {
    assert.ok(Date.now() < end, 'Space never ended the game over');
    await press(page, ['Space'], 100);
  }
}
