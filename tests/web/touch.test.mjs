// The touch buttons on a phone, upright and on its side: shown, named, big
// enough for a thumb and clear of the picture; tapped through the setup
// menu into a game as the keys are; a held direction repeating as a held
// key does; and gone once a keyboard is used.
import assert from 'node:assert/strict';

import {headlessShot} from './support/headless.mjs';
import * as game from './support/page.mjs';
import {fastOpl2, gameStartPicture, startGame, waitForSetupMenu} from './support/play.mjs';
import {readBoard} from './support/scoring.mjs';
import {browserSuite} from './support/suite.mjs';
import {buttonKeys, hold, layout, tapKeys} from './support/touch.mjs';

const suite = browserSuite();
const {test} = suite;

const phones = [
  {name: 'upright', viewport: {width: 390, height: 844, deviceScaleFactor: 3}},
  {name: 'on its side', viewport: {width: 844, height: 390, deviceScaleFactor: 3}},
];

function openPhone(viewport) {
  return game.openPage(suite.browser, suite.server, {
    audioTap: true,
    requests: suite.requests,
    viewport: {...viewport, isMobile: true, hasTouch: true}
  });
}

function overlaps(a, b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The leftmost column holding a block of the falling piece (rows 0 to 11,
// above anything landed), or -1.
function pieceColumn(frame, reference) {
  const board = readBoard(frame, reference);
  let leftmost = -1;
  for (let row = 0; row < 12; ++row) {
    const column = board[row].findIndex((cell) => cell !== 0);
    if (column >= 0 && (leftmost < 0 || column < leftmost)) leftmost = column;
  }
  return leftmost;
}

for (const {name, viewport} of phones) {
  test(
      `a phone ${name}: every button shows, named, thumb-sized, off the picture`, {timeout: 300000},
      async () => {
        const page = await openPhone(viewport);
        await waitForSetupMenu(page);
        const {buttons, screen, viewport: inner} = await layout(page);
        assert.deepEqual(buttons.map((b) => b.name).sort(), Object.keys(buttonKeys).sort());
        for (const {name: button, box, shown} of buttons) {
          assert.ok(shown, `${button} is hidden`);
          assert.ok(box.width >= 44 && box.height >= 44, `${button} is ${box.width}×${box.height}`);
          assert.ok(
              box.x >= 0 && box.y >= 0 && box.x + box.width <= inner.width &&
                  box.y + box.height <= inner.height,
              `${button} is off the window`);
          assert.ok(!overlaps(box, screen), `${button} lies over the picture`);
        }
        assert.deepEqual(page.kramboloErrors, []);
        await page.close();
      });

  test(
      `a phone ${name}: taps play as the keys do, a held Left repeats`, {timeout: 300000},
      async () => {
        const page = await openPhone(viewport);
        await waitForSetupMenu(page);
        // Confirm and Down: the sound menu with its second line chosen, as the
        // headless target draws it after Enter and Down.
        await tapKeys(page, ['Enter', 'ArrowDown']);
        const chosen = headlessShot({keys: '100:Enter 200:Down', shotMs: 200, untilMs: 400});
        const menu = await game.waitForFrame(page, (f) => game.differingPixels(f, chosen) === 0);
        assert.ok(menu.matched, 'Confirm and Down did not choose the second sound device');
        // From the start again: Confirm, Down, Confirm, Confirm and Yes through
        // the setup menu, Drop on the title, each screen the headless one.
        await page.reload();
        const reference = gameStartPicture(fastOpl2);
        await startGame(page, fastOpl2, reference, tapKeys);
        // The taps let the sound start, as keys do: the game's music plays.
        const states = await game.waitFor(page, () => {
          const {states} = window.kramboloAudio();
          return states.length > 0 && states.every((s) => s === 'running') && states;
        }, {timeoutMs: 10000, what: 'the audio running'});
        assert.ok(states.length > 0 && states.every((s) => s === 'running'), `audio: ${states}`);
        const first = await game.waitForFrame(page, (f) => pieceColumn(f, reference) >= 0);
        const start = pieceColumn(first.frame, reference);
        assert.ok(start >= 3, `the first piece starts at column ${start}`);
        const lift = await hold(page, 'Left');
        const reached =
            await game.waitForFrame(page, (f) => pieceColumn(f, reference) === 0, 20000);
        await lift();
        assert.ok(
            reached.matched,
            `a held Left took the piece from column ${start} only to ${
                pieceColumn(reached.frame, reference)}`);
        assert.deepEqual(page.kramboloErrors, []);
        await page.close();
      });
}

// A finger left on a button while the page is out of sight: hidden, the
// page lets every key go, and the button with it, so that shown again it
// does not look held while nothing repeats.
test(
    'a button held while the page is hidden is let go, and looks it once shown', {timeout: 300000},
    async () => {
      const page = await openPhone(phones[0].viewport);
      await waitForSetupMenu(page);
      const looksHeld = () => game.run(
          page, () => document.querySelector('[aria-label="Left"]').classList.contains('held'));
      const lift = await hold(page, 'Left');
      assert.ok(await looksHeld(), 'a finger on Left does not hold it');
      const show = await game.hideBehindTab(page);
      await show();
      assert.ok(!(await looksHeld()), 'Left still looks held after the page was hidden');
      await lift();
      const again = await hold(page, 'Left');
      assert.ok(await looksHeld(), 'Left cannot be held again');
      await again();
      assert.deepEqual(page.kramboloErrors, []);
      await page.close();
    });

test(
    'a button pressed without a pointer, as a screen reader does, is one key stroke',
    {timeout: 300000}, async () => {
      const page = await openPhone(phones[0].viewport);
      await waitForSetupMenu(page);
      await game.run(page, () => document.querySelector('[data-key="ArrowDown"]').click());
      const chosen = headlessShot({keys: '100:Down', shotMs: 100, untilMs: 300});
      const menu = await game.waitForFrame(page, (f) => game.differingPixels(f, chosen) === 0);
      assert.ok(menu.matched, 'Down did not choose the second speed');
      await page.close();
    });

test(
    'a key pressed puts the buttons away and gives the picture their room', {timeout: 300000},
    async () => {
      const page = await openPhone(phones[1].viewport);
      await waitForSetupMenu(page);
      assert.ok((await layout(page)).buttons.every((b) => b.shown));
      // Down in the setup menu only moves its choice.
      await game.press(page, ['ArrowDown']);
      await game.waitFor(page, () => {
        const shown =
            [...document.querySelectorAll('.pad button')].some((b) => b.checkVisibility());
        const frame = document.getElementById('frame').getBoundingClientRect();
        return !shown && frame.width === document.getElementById('stage').clientWidth;
      }, {what: 'the buttons put away, their room the picture\'s frame\'s'});
      await page.close();
    });

for (const {name, viewport} of phones) {
  test(
      `a phone ${name}: the end view's Play again is its only button, and a tap plays again`,
      {timeout: 300000}, async () => {
        const page = await openPhone(viewport);
        await waitForSetupMenu(page);
        // Back leaves the setup menu: the program ends.
        await tapKeys(page, ['Escape']);
        await game.waitFor(page, () => document.body.dataset.state === 'ended', {what: 'the end'});
        const {buttons} = await layout(page);
        assert.deepEqual(buttons.filter((b) => b.shown).map((b) => b.name), []);
        const again = await game.waitFor(page, () => {
          const box = document.getElementById('again').getBoundingClientRect();
          const top = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
          return document.activeElement.id === 'again' && top?.id === 'again' &&
              {x: box.x + box.width / 2, y: box.y + box.height / 2};
        }, {what: 'Play again shown and ready'});
        await game.run(page, () => {
          window.kramboloBeforeReload = true;
        });
        await page.touchscreen.tap(again.x, again.y);
        await game.waitFor(
            page, () => !window.kramboloBeforeReload && document.body?.dataset.state === 'running',
            {what: 'the page reloaded'});
        await page.close();
      });
}

suite.testOwnHostOnly();
