// The program's first screens in the page, each waited for until it equals
// the headless target's picture of it.
import assert from 'node:assert/strict';

import {headlessShot} from './headless.mjs';
import {differingFixedPixels, differingPixels, press, waitForEmulator, waitForEnd, waitForFrame} from './page.mjs';
import {playScoringPieces, playToGameOver} from './scoring.mjs';

// Setup-menu answers, as the page's keys and as the headless target's script.
export const fastNoSound = {
  keys: ['Enter', 'Enter', 'y'],
  script: '100:Enter 200:Enter 300:y',
};
// Fast machine, OPL-2 on the Adlib card at 388h, confirmed. The page's PC
// has no parallel port, so the menu asks no OPL-2 option: the second Enter
// confirms, and the y falls on the title screen, as in the headless run.
export const fastOpl2 = {
  keys: ['Enter', 'ArrowDown', 'Enter', 'Enter', 'y'],
  script: '100:Enter 200:Down 300:Enter 400:Enter 500:y',
};
// Fast machine, General MIDI on the MPU-401, confirmed.
export const fastGeneralMidi = {
  keys: ['Enter', 'ArrowDown', 'ArrowDown', 'Enter', 'Enter', 'y'],
  script: '100:Enter 200:Down 300:Down 400:Enter 500:Enter 600:y',
};

let setupMenu = null;
export function setupMenuPicture() {
  setupMenu ??= headlessShot({shotMs: 1, untilMs: 500});
  return setupMenu;
}

// The emulator up and the program in its setup menu; gives the frame.
export async function waitForSetupMenu(page) {
  await waitForEmulator(page);
  const {matched, frame} =
      await waitForFrame(page, (f) => differingPixels(f, setupMenuPicture()) === 0);
  assert.ok(
      matched,
      `the setup menu never matched: ${
          frame ? differingPixels(frame, setupMenuPicture()) : 'all'} pixels differ`);
  return frame;
}

// The first screen of a game after `setup`, with `record` (the eight bytes
// of krambolo.hig) as the high score, or none.
export function gameStartPicture(setup, record = null) {
  return headlessShot({keys: setup.script + ' 1000:Space', shotMs: 1500, untilMs: 1600, record});
}

// The title screen after `setup`; its frame and the top of its name (above
// the moving block fields) name it, in the palette entries that do not
// change with its theme.
function titlePicture(setup) {
  return headlessShot({keys: setup.script, shotMs: 1000, untilMs: 1100});
}
const titleHeader = {
  x: 0,
  y: 0,
  width: 320,
  height: 36
};

// Through the setup menu and the title into a game, whose top rows (which
// name the screen) must match `reference`; gives the game's first frame.
// `pressKeys(page, keys)` gives the keys, by default from the keyboard.
export async function startGame(
    page, setup, reference = gameStartPicture(setup), pressKeys = press) {
  await waitForSetupMenu(page);
  await pressKeys(page, setup.keys);
  const title = titlePicture(setup);
  const titled = await waitForFrame(page, (f) => differingFixedPixels(f, title, titleHeader) === 0);
  assert.ok(titled.matched, 'the title screen never appeared');
  await pressKeys(page, ['Space']);
  const started =
      await waitForFrame(page, (f) => differingPixels(f, reference, {height: 21}) === 0);
  assert.ok(started.matched, 'the game screen never appeared');
  return started.frame;
}

// A game from the setup menu on with `fastNoSound`, whose first screen is
// `reference`: the pieces that score, then a quit; gives the end as
// waitForEnd gives it.
export async function playScoringGame(page, reference) {
  await startGame(page, fastNoSound, reference);
  await playScoringPieces(page, reference);
  await press(page, ['q', 'y']);
  return waitForEnd(page);
}

// A game from the setup menu on with `fastNoSound`, whose first screen is
// `reference`: the pieces that score, then one piece dropped after another
// until "Game over" shows; gives that frame.
export async function playScoringGameToGameOver(page, reference) {
  await startGame(page, fastNoSound, reference);
  await playScoringPieces(page, reference);
  return playToGameOver(page, fastNoSound, reference);
}
