// The HUD read off a picture of the program's screen, under Node with the
// headless program's pictures: the Score and High Score fields where a game
// shows, nothing where none does, and no number from a field that is not
// drawn as the game draws it.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {imageData, readHud} from './support/hud.mjs';
import {fastNoSound, gameStartPicture, setupMenuPicture} from './support/play.mjs';
import {recordOf} from './support/scoring.mjs';

function colourAt(image, x, y) {
  return image.data.slice((y * image.width + x) * 4, (y * image.width + x) * 4 + 3);
}

function paint(image, x, y, colour) {
  image.data.set(colour, (y * image.width + x) * 4);
}

const gameStart = (record) => imageData(gameStartPicture(fastNoSound, record));

// The Score field's units digit, a 0, stands at (304, 37): its body at
// (306, 39), its highlight at (307, 38); the place to its left is empty.
const readings = [
  {what: 'a game with no record', picture: () => gameStart(null), read: {score: 0, highScore: 0}},
  {
    what: 'a game with a record',
    picture: () => gameStart(recordOf(40517)),
    read: {score: 0, highScore: 40517},
  },
  {
    what: 'a record wider than the field',
    picture: () => gameStart(recordOf(12345678)),
    read: {score: 0, highScore: 999999},
  },
  {what: 'the setup menu', picture: () => imageData(setupMenuPicture()), read: 'no-game'},
  {
    what: 'a picture of another size',
    picture: () => ({width: 640, height: 400, data: new Uint8ClampedArray(640 * 400 * 4)}),
    read: 'no-game',
  },
  {
    what: 'a digit with a pixel of its body in its highlight\'s colour',
    picture: () => {
      const image = gameStart(null);
      paint(image, 306, 39, colourAt(image, 307, 38));
      return image;
    },
    read: null,
  },
  {
    what: 'a pixel in the digits\' colour where no digit stands',
    picture: () => {
      const image = gameStart(null);
      paint(image, 300, 42, colourAt(image, 306, 39));
      return image;
    },
    read: null,
  },
];

for (const {what, picture, read} of readings) {
  test(`the HUD of ${what}`, () => {
    assert.deepEqual(readHud(picture()), read);
  });
}
