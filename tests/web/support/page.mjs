// The game's page in the browser: opening it, reading the emulator's frame
// and pressing keys as a player would.
import {setTimeout as sleep} from 'node:timers/promises';

import {config} from './config.mjs';

// Before any script of the page runs, a tap on every audio path that reaches
// the speakers: an analyser beside the destination, read by `audioLevel`.
function installAudioTap() {
  const taps = [];
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function(target, ...rest) {
    if (target instanceof AudioDestinationNode) {
      const analyser = this.context.createAnalyser();
      analyser.fftSize = 2048;
      connect.call(this, analyser);
      taps.push(analyser);
    }
    return connect.call(this, target, ...rest);
  };
  window.kramboloAudio = () => {
    let peak = 0;
    const samples = new Float32Array(2048);
    for (const analyser of taps) {
      analyser.getFloatTimeDomainData(samples);
      for (const s of samples) peak = Math.max(peak, Math.abs(s));
    }
    return {peak, states: taps.map((a) => a.context.state)};
  };
}

// Before any script of the page runs, a catch for js-dos's command interface:
// window.Dos, once js-dos defines it, is wrapped so that its "ci-ready" event
// also leaves the interface in window.kramboloCi, where the tests read the
// emulator's frame. The page itself keeps no handle for them.
function catchCommandInterface() {
  let dos;
  Object.defineProperty(window, 'Dos', {
    configurable: true,
    get: () => dos,
    set(start) {
      dos = (element, options = {}) => start(element, {
        ...options,
        onEvent: (event, ci) => {
          options.onEvent?.(event, ci);
          if (event === 'ci-ready') window.kramboloCi = ci;
        },
      });
    },
  });
}

// Before any script of the page runs, a watch on every picture the browser
// paints: window.kramboloDosShown counts the animation frames in which the
// emulator's canvas shows while the emulator's picture is one of DOS's
// (any size but the program's 320×200; 0×0 is none yet).
function watchForDosScreen() {
  window.kramboloDosShown = 0;
  let size = null;
  const check = () => {
    const ci = window.kramboloCi;
    if (ci && size === null) {
      size = [ci.width(), ci.height()];
      ci.events().onFrameSize((width, height) => {
        size = [width, height];
      });
    }
    const canvas = document.querySelector('#screen canvas');
    if (size && canvas && size[0] > 0 && (size[0] !== 320 || size[1] !== 200)) {
      const box = canvas.getBoundingClientRect();
      const top = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
      if (getComputedStyle(canvas).visibility === 'visible' && top === canvas)
        ++window.kramboloDosShown;
    }
    requestAnimationFrame(check);
  };
  requestAnimationFrame(check);
}

// Every URL the page asks for, from its frames and its workers, into `log`.
function logRequests(page, log) {
  page.on('request', (request) => log.push(request.url()));
  page.on('workercreated', async (worker) => {
    worker.client.on('Network.requestWillBeSent', (event) => log.push(event.request.url));
    await worker.client.send('Network.enable').catch(() => {});
  });
}

// The hosts of the logged URLs (blob: and data: URLs are the page's own).
export function requestedHosts(log) {
  const hosts = log.filter((url) => /^(https?|wss?):/.test(url)).map((url) => new URL(url).host);
  return [...new Set(hosts)];
}

// A new page (in a browser or a browser context) at the server's `path` (by
// default the page under test, config.page), or
// at `url`. `requests`: a log of every URL the page asks for; `storage`:
// items put into the origin's localStorage before the page's scripts run;
// `init`: {fn, arg} run before them too; `viewport`: the window it gets;
// `watchDosScreen`: false leaves out the watch for DOS's screen (which
// costs a script on every animation frame, for the benchmarks); `prepare`:
// an async step with the page before it loads.
export async function openPage(browser, server, {
  audioTap = false,
  path = config.page,
  url = null,
  requests = [],
  storage = null,
  init = null,
  viewport = null,
  watchDosScreen = true,
  prepare = null,
} = {}) {
  const page = await browser.newPage();
  page.kramboloErrors = [];
  page.on('pageerror', (e) => page.kramboloErrors.push(e.message));
  logRequests(page, requests);
  if (viewport) await page.setViewport(viewport);
  await page.evaluateOnNewDocument(catchCommandInterface);
  if (audioTap) await page.evaluateOnNewDocument(installAudioTap);
  if (watchDosScreen) await page.evaluateOnNewDocument(watchForDosScreen);
  if (storage) {
    await page.evaluateOnNewDocument((items) => {
      if (sessionStorage.getItem('kramboloSeeded')) return;
      sessionStorage.setItem('kramboloSeeded', '1');
      for (const [key, value] of Object.entries(items)) localStorage.setItem(key, value);
    }, storage);
  }
  if (init) await page.evaluateOnNewDocument(init.fn, init.arg);
  if (prepare) await prepare(page);
  page.kramboloSession = await page.createCDPSession();
  await page.goto(url ?? server.origin + path);
  return page;
}

// `fn(arg)` run in the page, its result returned. Unlike page.evaluate, which
// counts as a user's gesture, this leaves the page as a player who has not
// touched it yet would have it, so the browser's autoplay rule still holds.
export async function run(page, fn, arg) {
  const {result, exceptionDetails} = await page.kramboloSession.send('Runtime.evaluate', {
    expression: `(${fn})(${JSON.stringify(arg)})`,
    awaitPromise: true,
    returnByValue: true,
  });
  if (exceptionDetails)
    throw new Error(exceptionDetails.exception?.description || exceptionDetails.text);
  return result.value;
}

// Polls `fn(arg)` in the page until it gives a true value, which it returns.
export async function waitFor(page, fn, {arg, timeoutMs = 60000, what = String(fn)} = {}) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await run(page, fn, arg);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

// js-dos's emulator up, or on the game's own page, the game running.
export async function waitForEmulator(page, timeoutMs = 60000) {
  await waitFor(
      page,
      () => Boolean(window.kramboloCi) ||
          (document.querySelector('canvas#screen') !== null &&
           document.body.dataset.state === 'running'),
      {timeoutMs, what: 'the emulator'});
}

export function audioLevel(page) {
  return run(page, () => window.kramboloAudio());
}

// The emulator's current frame as RGB triples; on the game's own page, its
// canvas.
export async function frame(page) {
  const {width, height, data} = await run(page, async () => {
    const canvas = document.querySelector('canvas#screen');
    const image = window.kramboloCi ?
        await window.kramboloCi.screenshot() :
        canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    const rgba = image.data;
    let text = '';
    for (let i = 0; i < rgba.length; i += 4) {
      text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    }
    return {width: image.width, height: image.height, data: btoa(text)};
  });
  return {width, height, rgb: new Uint8Array(Buffer.from(data, 'base64'))};
}

// Pixels of the box (all of the picture unless given) whose colours differ
// by more than `tolerance` in a component; the conversions of the 6-bit DAC
// values to 8 bits may round differently.
export function differingPixels(
    a, b, {x = 0, y = 0, width = a.width - x, height = a.height - y, tolerance = 4} = {}) {
  if (a.width !== b.width || a.height !== b.height) return Infinity;
  let differ = 0;
  for (let row = y; row < y + height; ++row) {
    for (let column = x; column < x + width; ++column) {
      const i = (row * a.width + column) * 3;
      for (let c = 0; c < 3; ++c) {
        if (Math.abs(a.rgb[i + c] - b.rgb[i + c]) > tolerance) {
          ++differ;
          break;
        }
      }
    }
  }
  return differ;
}

// Whether palette entry i keeps its colour while a screen animates; the
// gradients (16..79, 81..144) cycle and the title theme (152..211) changes.
export function fixedEntry(i) {
  return !(i >= 16 && i <= 79) && !(i >= 81 && i <= 144) && i < 152;
}

// Pixels of the box that the indexed `reference` draws in a fixed entry and
// `picture` shows in another colour (by more than `tolerance`).
export function differingFixedPixels(
    picture, reference, {x = 0, y = 0, width = reference.width - x, height = reference.height - y},
    tolerance = 4) {
  if (picture.width !== reference.width || picture.height !== reference.height) return Infinity;
  let differ = 0;
  for (let row = y; row < y + height; ++row) {
    for (let column = x; column < x + width; ++column) {
      const p = row * reference.width + column;
      if (!fixedEntry(reference.indices[p])) continue;
      for (let c = 0; c < 3; ++c) {
        if (Math.abs(picture.rgb[p * 3 + c] - reference.rgb[p * 3 + c]) > tolerance) {
          ++differ;
          break;
        }
      }
    }
  }
  return differ;
}

// Polls the frame until `matches(frame)`; gives the last frame either way
// (null if the emulator has shown none yet).
export async function waitForFrame(page, matches, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  let last = null;
  for (;;) {
    try {
      last = await frame(page);
      if (matches(last)) return {matched: true, frame: last};
    } catch (e) {
      // No frame yet: the command interface refuses a screenshot before one.
      if (!/no frame/i.test(e.message)) throw e;
    }
    if (Date.now() > end) return {matched: false, frame: last};
    await sleep(100);
  }
}

// Keys pressed and let go one at a time, as real key events (which also
// count as the user's gesture that lets the page's audio start).
export async function press(page, keys, pauseMs = 150) {
  for (const key of keys) {
    await page.keyboard.press(key, {delay: 40});
    await sleep(pauseMs);
  }
}

// The recording the end view offers, once it does: its file name and bytes.
export async function recordingOffered(page) {
  const {name, data} = await waitFor(page, async () => {
    const link = document.getElementById('recording');
    if (link.hidden || !link.href) return null;
    const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
    let text = '';
    for (const b of bytes) text += String.fromCharCode(b);
    return {name: link.download, data: btoa(text)};
  }, {what: 'the recording offered'});
  return {name, bytes: Buffer.from(data, 'base64')};
}

// The page's state once the program has ended: its errorlevel and what the
// page kept of the high score (null also where the page may not use storage).
export async function waitForEnd(page, timeoutMs = 60000) {
  await waitFor(page, () => document.body.dataset.state === 'ended', {timeoutMs, what: 'the end'});
  return run(page, () => {
    // What shows where the emulator's picture was: the end view, over it.
    const box = document.getElementById('frame').getBoundingClientRect();
    const shown = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
    let stored = null;
    try {
      stored = localStorage.getItem('krambolo.hig');
    } catch (e) {
      // Refused to this page.
    }
    return {
      exitCode: Number(document.body.dataset.exitCode),
      stored,
      endViewShown: Boolean(shown && shown.closest('#ended')),
      dosShown: window.kramboloDosShown,
      endText: document.getElementById('ended-text').textContent,
    };
  });
}

// The page's worker, once it has taken the page over (its files all in its
// cache); gives the names of the origin's caches.
export function waitForWorker(page) {
  return waitFor(page, async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    if (registration?.active?.state !== 'activated') return null;
    return await caches.keys();
  }, {what: 'the offline worker'});
}

// The page hidden behind a new tab of its browser context until the
// function this gives is called, which brings it to the front again.
export async function hideBehindTab(page) {
  const other = await page.browserContext().newPage();
  await other.bringToFront();
  await waitFor(page, () => document.visibilityState === 'hidden', {what: 'the page hidden'});
  return async () => {
    await other.close();
    await page.bringToFront();
    await waitFor(page, () => document.visibilityState === 'visible', {what: 'the page shown'});
  };
}
