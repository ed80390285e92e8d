// The page's screen: 4:3, whole multiples of 320×240 device pixels where
// they fit, hard-edged pixels, the keyboard's focus from the start, and a
// fullscreen button that gives the game the whole screen.
import assert from 'node:assert/strict';

import * as game from './support/page.mjs';
import {browserSuite} from './support/suite.mjs';

const suite = browserSuite();
const {test} = suite;

// The screen's box and the canvas in it, in device pixels, with the frame
// the box must fit in.
function measure() {
  const ratio = window.devicePixelRatio;
  const box = document.getElementById('screen').getBoundingClientRect();
  // js-dos's canvas inside the screen's box, or the game's own page's, which
  // is the box. Until js-dos has the program's first frame (320×200) its
  // canvas is the browser's default one, 300×150, and js-dos has not sized
  // it yet.
  const canvasElement = document.querySelector('#screen canvas, canvas#screen');
  if (!canvasElement || canvasElement.width !== 320) return null;
  // Not yet shown: the page shows the picture only once it is fitted.
  if (!canvasElement.checkVisibility({visibilityProperty: true})) return null;
  const canvas = canvasElement.getBoundingClientRect();
  const frame = document.getElementById('frame');
  return {
    box: [box.width * ratio, box.height * ratio],
    canvas: [canvas.width * ratio, canvas.height * ratio],
    frame: [frame.clientWidth * ratio, frame.clientHeight * ratio],
    rendering: getComputedStyle(canvasElement).imageRendering,
    focused: document.activeElement.id,
    buttons: [...document.querySelectorAll('.pad button')].some((b) => b.checkVisibility()),
  };
}

// The box `m` (measure's) at 4:3, in its frame, nearly the largest that
// fits, sharp where it can be.
function assertFitted(m) {
  const [w, h] = m.box;
  assert.ok(Math.abs(w * 3 - h * 4) < 1, `not 4:3: ${w}×${h}`);
  assert.ok(w <= m.frame[0] + 0.5 && h <= m.frame[1] + 0.5, `${w}×${h} overflows ${m.frame}`);
  // At least 90% of the largest 4:3 box in the frame; a whole multiple of
  // 320×240 where that is as large as the box or nearly.
  const largest = Math.min(m.frame[0], (m.frame[1] * 4) / 3);
  assert.ok(w >= 0.9 * largest - 0.5, `${w} wide where ${largest} fits`);
  const k = Math.floor(Math.min(m.frame[0] / 320, m.frame[1] / 240));
  if (k >= 1 && k * 320 >= 0.9 * largest) {
    assert.ok(Math.abs(w - k * 320) < 0.5, `width ${w} is not ${k} × 320`);
  } else {
    assert.ok(Math.abs(w - largest) < 1, `width ${w}: the box ${largest} does not fill`);
  }
  assert.ok(Math.abs(m.canvas[0] - w) < 1 && Math.abs(m.canvas[1] - h) < 1, `canvas ${m.canvas}`);
}

// Before any script of the page runs: every layout shift the browser
// reports, summed into window.kramboloShift, and window.kramboloShifts(),
// which gives the sum with the entries not yet handed to the observer.
function watchLayoutShifts() {
  window.kramboloShift = 0;
  const add = (entries) => {
    for (const entry of entries) window.kramboloShift += entry.value;
  };
  const observer = new PerformanceObserver((list) => add(list.getEntries()));
  observer.observe({type: 'layout-shift', buffered: true});
  window.kramboloShifts = () => {
    add(observer.takeRecords());
    return window.kramboloShift;
  };
}

// The layout shifts so far, once the browser has painted two more frames.
function layoutShifts(page) {
  return game.run(page, async () => {
    for (let i = 0; i < 2; ++i) await new Promise((resolve) => requestAnimationFrame(resolve));
    return window.kramboloShifts();
  });
}

// Laptops, a desktop, a phone upright and on its side (with a keyboard, and
// with touch, where the buttons take their room first), a tiny window.
const touch = {
  isMobile: true,
  hasTouch: true
};
const viewports = [
  {width: 1280, height: 900, deviceScaleFactor: 1},
  {width: 1366, height: 768, deviceScaleFactor: 1},
  {width: 800, height: 600, deviceScaleFactor: 1},
  {width: 1024, height: 768, deviceScaleFactor: 2},
  {width: 1920, height: 1080, deviceScaleFactor: 1.5},
  {width: 390, height: 844, deviceScaleFactor: 3},
  {width: 844, height: 390, deviceScaleFactor: 3},
  {width: 390, height: 844, deviceScaleFactor: 3, ...touch},
  {width: 844, height: 390, deviceScaleFactor: 3, ...touch},
  {width: 300, height: 260, deviceScaleFactor: 1},
];

for (const viewport of viewports) {
  const name = `${viewport.width}×${viewport.height} at ${viewport.deviceScaleFactor}×${
      viewport.hasTouch ? ' with touch' : ''}`;
  test(`${name}: 4:3, nearly the largest box that fits, sharp`, {timeout: 300000}, async () => {
    const page = await game.openPage(
        suite.browser, suite.server,
        {requests: suite.requests, viewport, init: {fn: watchLayoutShifts}});
    await game.waitForEmulator(page);
    const m = await game.waitFor(page, measure, {what: 'the canvas'});
    // Nothing on the page ever moved: the picture was fitted, and the
    // buttons in place, in the first frame that showed them.
    assert.equal(await layoutShifts(page), 0, 'the layout shifted');
    assertFitted(m);
    assert.equal(m.rendering, 'pixelated');
    assert.equal(m.focused, 'screen');
    assert.equal(m.buttons, Boolean(viewport.hasTouch), 'the touch buttons show without touch');
    await page.close();
  });
}

test(
    'keys reach the game before any click and after fullscreen, and Enter plays again',
    {timeout: 300000}, async () => {
      const page = await game.openPage(suite.browser, suite.server, {requests: suite.requests});
      await game.waitForEmulator(page);
      assert.equal(
          await game.run(page, () => document.hasFocus() && document.activeElement.id), 'screen');
      await page.click('#fullscreen');
      await game.waitFor(
          page, () => document.fullscreenElement?.id === 'stage', {what: 'fullscreen'});
      const m = await game.waitFor(page, measure, {what: 'the canvas'});
      assert.equal(m.focused, 'screen');
      assert.ok(Math.abs(m.box[0] * 3 - m.box[1] * 4) < 1);
      // Players leave with the browser's own Esc, which the page never sees.
      await game.run(page, () => document.exitFullscreen());
      await game.waitFor(
          page, () => document.fullscreenElement === null, {what: 'leaving fullscreen'});
      assert.equal(await game.run(page, () => document.activeElement.id), 'screen');
      // Escape in the setup menu ends the program: the keys went to the game.
      await game.press(page, ['Escape']);
      const ended = await game.waitForEnd(page);
      assert.equal(ended.exitCode, 1);
      // Not one frame of DOS's text screen, before the program or after it.
      assert.equal(ended.dosShown, 0, `DOS's screen showed in ${ended.dosShown} frames`);
      // Play again takes the focus once the end view has stood a second, and
      // Enter on it then starts the program anew.
      await game.waitFor(
          page, () => document.activeElement.id === 'again', {what: 'Play again focused'});
      await game.run(page, () => {
        window.kramboloBeforeReload = true;
      });
      await game.press(page, ['Enter']);
      await game.waitFor(
          page, () => !window.kramboloBeforeReload && document.body.dataset.state === 'running',
          {what: 'the page reloaded'});
      await page.close();
    });

// After the page's own observer of the picture's frame, which fits the
// picture, a second one: each time the frame changes, what the frame holds
// once the page's has run, before the browser paints, into
// window.kramboloTurns.
function watchFits(page) {
  return page.kramboloSession.send('Runtime.evaluate', {
    expression: `window.kramboloMeasure = ${measure};
        window.kramboloTurns = [];
        new ResizeObserver(() => window.kramboloTurns.push(window.kramboloMeasure()))
            .observe(document.getElementById('frame'));`,
  });
}

// A phone turned on its side and back: the picture is fitted anew before
// the first frame after each turn is painted.
test(
    'a phone turned: the picture fitted in the first frame after each turn', {timeout: 300000},
    async () => {
      const upright = {width: 390, height: 844, deviceScaleFactor: 3, ...touch};
      const page = await game.openPage(
          suite.browser, suite.server, {requests: suite.requests, viewport: upright});
      await game.waitForEmulator(page);
      await game.waitFor(page, measure, {what: 'the canvas'});
      await watchFits(page);
      await game.waitFor(page, () => window.kramboloTurns.length === 1, {what: 'the observer'});
      for (const [turn, viewport] of [{...upright, width: 844, height: 390}, upright].entries()) {
        await page.setViewport(viewport);
        const m = await game.waitFor(
            page, (n) => window.kramboloTurns[n], {arg: turn + 1, what: 'the frame changed'});
        assertFitted(m);
      }
      await page.close();
    });

suite.testOwnHostOnly();
