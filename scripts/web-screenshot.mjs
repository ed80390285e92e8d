// The web page's picture for the README: the page at 1280×800 in headless
// Chromium, a game with OPL-2 music a few pieces in.
//
//     node scripts/web-screenshot.mjs OUT.png     (after building build/web)
import {launchBrowser} from '../tests/web/support/browser.mjs';
import {config} from '../tests/web/support/config.mjs';
import * as game from '../tests/web/support/page.mjs';
import {fastOpl2, gameStartPicture, startGame} from '../tests/web/support/play.mjs';
import {playScoringPieces} from '../tests/web/support/scoring.mjs';
import {startServer} from '../tests/web/support/server.mjs';

const out = process.argv[2];
if (!out) {
  console.error('usage: node scripts/web-screenshot.mjs OUT.png');
  process.exit(2);
}
const server = await startServer(config.webDir);
const browser = await launchBrowser(server);
const page = await game.openPage(browser, server, {viewport: {width: 1280, height: 800}});
await startGame(page, fastOpl2);
await playScoringPieces(page, gameStartPicture(fastOpl2));
await page.screenshot({path: out});
await browser.close();
await server.close();
