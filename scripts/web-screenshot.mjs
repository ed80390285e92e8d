// The web page's pictures for the README: the page in headless Chromium, a
// game with OPL-2 music a few pieces in.
//
//     node scripts/web-screenshot.mjs OUT.png [WIDTHxHEIGHT] [touch]
//
// (after building build/web). The window is 1280×800 unless given; "touch"
// makes it a phone's touch screen at twice its pixels, with the touch buttons.
import {launchBrowser} from '../tests/web/support/browser.mjs';
import {config} from '../tests/web/support/config.mjs';
import * as game from '../tests/web/support/page.mjs';
import {fastOpl2, gameStartPicture, startGame} from '../tests/web/support/play.mjs';
import {playScoringPieces} from '../tests/web/support/scoring.mjs';
import {startServer} from '../tests/web/support/server.mjs';

const [out, size = '1280x800', mode = ''] = process.argv.slice(2);
const [width, height] = size.split('x').map(Number);
if (!out || !width || !height || !['', 'touch'].includes(mode)) {
  console.error('usage: node scripts/web-screenshot.mjs OUT.png [WIDTHxHEIGHT] [touch]');
  process.exit(2);
}
const touch = mode === 'touch';
const viewport = {
  width,
  height,
  deviceScaleFactor: touch ? 2 : 1,
  isMobile: touch,
  hasTouch: touch
};
const server = await startServer(config.webDir);
const browser = await launchBrowser(server);
const page = await game.openPage(browser, server, {viewport});
const reference = gameStartPicture(fastOpl2);
await startGame(page, fastOpl2, reference);
await playScoringPieces(page, reference);
// The keys above came from a keyboard, which puts the touch buttons away;
// a touch in a bare corner brings them back.
if (touch) await page.touchscreen.tap(1, 1);
await page.screenshot({path: out});
await browser.close();
await server.close();
