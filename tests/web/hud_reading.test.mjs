// The HUD read off a picture of the program's screen, under Node with the
// headless program's pictures: the Score and High Score fields where a game
// shows, nothing where none does, and no number from a field that is not
// drawn as the game draws it.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {imageData, readHud} from './support/hud.mjs';
import {fastNoSound, gameStartPicture, setupMenuPicture} from './support/play.mjs';
import {recordOf} from './support/scoring.mjs';

const gameStart = (record) => imageData(gameStartPicture(fastNoSound, record));

// The start of a game with no record, its pixel at `to` painted in the
// colour of the one at `from`.
function gameStartRepainted(to, from) {
  const image = gameStart(null);
  const at = ([x, y]) => (y * image.width + x) * 4;
  image.data.set(image.data.slice(at(from), at(from) + 3), at(to));
  return image;
}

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
    picture: () => gameStartRepainted([306, 39], [307, 38]),
    read: null,
  },
  {
    what: 'a pixel in the digits\' colour where no digit stands',
    picture: () => gameStartRepainted([300, 42], [306, 39]),
    read: null,
  },
];

for (const {what, picture, read} of readings) {
  test(`the HUD of ${what}`, () => {
    assert.deepEqual(readHud(picture()), read);
  });
}
