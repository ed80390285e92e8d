// The page's touch buttons, tapped and held through the browser's touch
// screen as a player's thumbs would.
import {setTimeout as sleep} from 'node:timers/promises';

import {run} from './page.mjs';

// Every button's accessible name with the key the keyboard presses for it.
export const buttonKeys = {
  Left: 'ArrowLeft',
  Right: 'ArrowRight',
  Rotate: 'ArrowUp',
  Down: 'ArrowDown',
  Drop: 'Space',
  Pause: 'p',
  Song: 's',
  Confirm: 'Enter',
  Back: 'Escape',
  Yes: 'y',
  No: 'n',
};

// The touch buttons and the picture as the page lays them out, in CSS
// pixels: each button's name, box and whether it shows. A button's name is
// its label, or where its words show, their first (the key's name after
// it, "Drop Space", is part of its accessible name).
export function layout(page) {
  return run(page, () => {
    const buttonName = (button) =>
        button.getAttribute('aria-label') ?? button.firstChild.textContent.trim();
    const box = (element) => {
      const r = element.getBoundingClientRect();
      return {x: r.x, y: r.y, width: r.width, height: r.height};
    };
    const buttons =
        [...document.querySelectorAll('.pad button')].map((button) => ({
                                                            name: buttonName(button),
                                                            box: box(button),
                                                            shown: button.checkVisibility(),
                                                          }));
    return {
      buttons,
      screen: box(document.getElementById('screen')),
      viewport: {width: window.innerWidth, height: window.innerHeight},
    };
  });
}

async function centreOf(page, name) {
  const {buttons} = await layout(page);
  const button = buttons.find((b) => b.name === name);
  if (!button || !button.shown) throw new Error(`no touch button "${name}" shows`);
  return {x: button.box.x + button.box.width / 2, y: button.box.y + button.box.height / 2};
}

// Taps the named buttons one at a time.
export async function tap(page, names, pauseMs = 150) {
  for (const name of names) {
    const {x, y} = await centreOf(page, name);
    await page.touchscreen.tap(x, y);
    await sleep(pauseMs);
  }
}

// The keyboard's keys as taps on their buttons.
export function tapKeys(page, keys, pauseMs = 150) {
  return tap(
      page, keys.map((key) => {
        const name = Object.keys(buttonKeys).find((n) => buttonKeys[n] === key);
        if (!name) throw new Error(`no touch button for ${key}`);
        return name;
      }),
      pauseMs);
}

// Puts a finger on the named button; gives the function that lifts it.
export async function hold(page, name) {
  const {x, y} = await centreOf(page, name);
  await page.touchscreen.touchStart(x, y);
  return () => page.touchscreen.touchEnd();
}
