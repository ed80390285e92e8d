// The game's page draws its canvas only with a picture that differs from
// the one it shows: a game writes its palette every retrace, mostly with the
// colours it already has, and a picture drawn again is the browser's whole
// work for a frame spent on nothing.
import assert from 'node:assert/strict';

import * as game from './support/page.mjs';
import {fastNoSound, startGame} from './support/play.mjs';
import {browserSuite} from './support/suite.mjs';

const suite = browserSuite();
const {test} = suite;

// In the page before its scripts: a hash of every picture put on a canvas.
function hashDrawings() {
  window.kramboloDrawn = [];
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function(image, ...rest) {
    let hash = 0x811c9dc5;
    for (const byte of image.data) hash = Math.imul(hash ^ byte, 0x01000193);
    window.kramboloDrawn.push(hash >>> 0);
    return put.call(this, image, ...rest);
  };
}

test(
    'in a game, each picture drawn differs from the one before it', {timeout: 300000}, async () => {
      const page = await game.openPage(
          suite.browser, suite.server, {requests: suite.requests, init: {fn: hashDrawings}});
      await startGame(page, fastNoSound);
      const count = 60;
      const drawn = await game.waitFor(
          page, (n) => window.kramboloDrawn.length >= n && window.kramboloDrawn,
          {arg: count, what: `${count} pictures drawn`});
      for (let i = 1; i < drawn.length; ++i)
        assert.notEqual(drawn[i], drawn[i - 1], `picture ${i} is the one before it again`);
      assert.deepEqual(page.kramboloErrors, []);
    });

suite.testOwnHostOnly();
