// Figures of the web pages (build/web), in headless Chromium:
//
//   node bench/web/web_bench.mjs first-frame [RUNS]   navigation to the setup menu's first frame,
//                                                     the first visit and the next, offline one
//   node bench/web/web_bench.mjs size                 each page's files and build/web, raw and
//                                                     gzipped
//   node bench/web/web_bench.mjs cpu [SECONDS]        CPU of the browser at the setup menu shown
//                                                     and hidden, then beside the desktop
//                                                     target, both playing the same game with
//                                                     OPL-2 music, then with General MIDI
//
// The game's page (index.html) by default; KRAMBOLO_WEB_PAGE=/dos.html
// measures the DOS program's page in js-dos instead. KRAMBOLO_BUILD_DIR
// names the build folder (default: build).
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {setTimeout as sleep} from 'node:timers/promises';
import zlib from 'node:zlib';

import {launchBrowser} from '../../tests/web/support/browser.mjs';
import {config} from '../../tests/web/support/config.mjs';
import {treeCpuSeconds, treeCpuSecondsOver} from '../../tests/web/support/cpu.mjs';
import * as game from '../../tests/web/support/page.mjs';
import {fastGeneralMidi, fastOpl2, setupMenuPicture, startGame, waitForSetupMenu} from '../../tests/web/support/play.mjs';
import {startServer} from '../../tests/web/support/server.mjs';

// In the page before its scripts: on every animation frame once the emulator
// is up (or the game's canvas is there), its frame against the reference;
// the first match's time since the navigation began goes into
// window.kramboloFirstMenu.
function watchForMenu(referenceBase64) {
  const reference = Uint8Array.from(atob(referenceBase64), (c) => c.charCodeAt(0));
  const matches = (rgba) => {
    if (rgba.length !== (reference.length / 3) * 4) return false;
    for (let i = 0, j = 0; j < reference.length; i += 4, j += 3) {
      for (let c = 0; c < 3; ++c) {
        if (Math.abs(rgba[i + c] - reference[j + c]) > 4) return false;
      }
    }
    return true;
  };
  const check = async () => {
    try {
      const canvas = document.querySelector('canvas#screen');
      const rgba = window.kramboloCi ?
          (await window.kramboloCi.screenshot()).data :
          canvas?.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      if (rgba && matches(rgba)) {
        window.kramboloFirstMenu = performance.now();
        return;
      }
    } catch (e) {
      // No frame yet.
    }
    requestAnimationFrame(check);
  };
  requestAnimationFrame(check);
}

function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const ms = (t) => t.toFixed(0) + ' ms';
  return `median ${ms(sorted[sorted.length >> 1])}, fastest ${ms(sorted[0])}, slowest ${
      ms(sorted[sorted.length - 1])}`;
}

// Each run: a first visit with nothing cached, then the next visit, whose
// files come from the page's worker.
async function firstFrame(runs) {
  const server = await startServer(config.webDir);
  const browser = await launchBrowser(server);
  const reference = Buffer.from(setupMenuPicture().rgb).toString('base64');
  const first = [];
  const next = [];
  for (let i = 0; i < runs; ++i) {
    // A context of its own each time: nothing cached from the run before.
    const context = await browser.createBrowserContext();
    const page = await game.openPage(context, server, {init: {fn: watchForMenu, arg: reference}});
    first.push(await game.waitFor(page, () => window.kramboloFirstMenu, {what: 'the setup menu'}));
    await game.waitForWorker(page);
    await page.reload();
    next.push(await game.waitFor(page, () => window.kramboloFirstMenu, {what: 'the setup menu'}));
    await context.close();
  }
  await browser.close();
  await server.close();
  console.log(`navigation to the setup menu's first frame, ${runs} runs:`);
  console.log(`  first visit (nothing cached): ${summary(first)}`);
  console.log(`  next visit (from the page's worker): ${summary(next)}`);
}

// The files each page loads (both load the manifest and the icon), beside
// the whole folder, which the offline worker keeps. General MIDI's
// synthesiser and soundfont come to the game's page only when chosen.
const midiFile = (f) => /^sound\/(TimGM6mb\.sf2|libfluidsynth|js-synthesizer)/.test(f);
const soundfont = (f) => f === 'sound/TimGM6mb.sf2';
const gamePage = (f) =>
    /^(index\.html|game\/|krambolo-game\.|high_score_store\.js|sound\/)/.test(f);
const pageFiles = {
  'the game\'s page (index.html) with OPL-2': (f) => gamePage(f) && !midiFile(f),
  'the game\'s page with General MIDI, without the soundfont': (f) => gamePage(f) && !soundfont(f),
  'the DOS page (dos.html)': (f) =>
      /^(dos\.html|krambolo\.(js|css)|high_score_store\.js|hud_(reading|layout)\.js|js-dos\.|emulators\/|KRAMBOLO\.COM|dosbox\.conf)/
          .test(f),
};
const sharedFile = (f) => /^(krambolo\.webmanifest|krambolo\.png)$/.test(f);

function size() {
  const files = [];
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, {withFileTypes: true})) {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) {
        walk(full);
      } else {
        const data = fs.readFileSync(full);
        const name = path.relative(config.webDir, full);
        files.push({name, raw: data.length, gzipped: zlib.gzipSync(data, {level: 9}).length});
        console.log(`  ${name}: ${data.length} bytes`);
      }
    }
  };
  walk(config.webDir);
  const kb = (n) => (n / 1024).toFixed(0) + ' KB';
  const total = (chosen) => {
    const raw = chosen.reduce((sum, f) => sum + f.raw, 0);
    const gzipped = chosen.reduce((sum, f) => sum + f.gzipped, 0);
    return `${raw} bytes (${kb(raw)}), gzipped file by file ${gzipped} bytes (${kb(gzipped)})`;
  };
  for (const [page, belongs] of Object.entries(pageFiles)) {
    console.log(`${page}: ${total(files.filter((f) => belongs(f.name) || sharedFile(f.name)))}`);
  }
  console.log(`build/web: ${total(files)}`);
}

// A piece every 1.5 s at one of eight places, so the board keeps changing.
function pieceMoves(i) {
  const moves = 2 * ((i * 5) % 8) - 7;
  return {direction: moves < 0 ? 'Left' : 'Right', count: Math.abs(moves)};
}

async function startXvfb(work) {
  const displayFile = path.join(work, 'display');
  const fd = fs.openSync(displayFile, 'w');
  const xvfb = spawn(
      'Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
      {stdio: ['ignore', 'ignore', 'ignore', fd]});
  for (let i = 0; i < 200 && fs.readFileSync(displayFile, 'utf8').trim() === ''; ++i)
    await sleep(50);
  fs.closeSync(fd);
  return {xvfb, display: ':' + fs.readFileSync(displayFile, 'utf8').trim()};
}

// The setup menu's answers for General MIDI on the MPU-401, confirmed (the
// desktop target, without a parallel port, asks as the page does).
const generalMidi = {
  ...fastGeneralMidi,
  desktop: ['Return', 'Down', 'Down', 'Return', 'Return', 'y'],
};
// OPL-2 on the Adlib card; the desktop has no parallel port, so its menu
// does not ask which OPL-2 to use.
const opl2 = {
  ...fastOpl2,
  desktop: ['Return', 'Down', 'Return', 'y']
};

// The desktop target in the Xvfb server, at its setup menu, with the page's
// soundfont (the system's default General MIDI font may be another).
async function startDesktop(work, env) {
  const desktop = spawn(
      config.binary, ['--scale', '2', '--soundfont', '/usr/share/sounds/sf2/TimGM6mb.sf2'],
      {cwd: work, env, stdio: 'ignore'});
  let window = '';
  for (let i = 0; i < 400 && !window; ++i) {
    try {
      window = execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Krambolo$'], {env})
                   .toString()
                   .split('\n')[0];
    } catch {
      await sleep(50);
    }
  }
  const keys = (...names) =>
      execFileSync('xdotool', ['key', '--window', window, '--delay', '40', ...names], {env});
  const stop = async () => {
    if (desktop.exitCode !== null || desktop.signalCode !== null) return;
    // The desktop target writes into its data folder as it ends.
    const ended = new Promise((resolve) => desktop.once('exit', resolve));
    desktop.kill('SIGTERM');
    await ended;
  };
  return {pid: desktop.pid, keys, stop};
}

// Both playing the same game, the page's and the desktop's, a piece every
// 1.5 s; gives the CPU each used.
async function sameGame(page, desktop, setup, seconds) {
  desktop.keys(...setup.desktop);
  await sleep(1000);
  desktop.keys('space');
  await startGame(page, setup);
  if (setup === generalMidi) {
    // The page fetches its synthesiser and soundfont at the first MIDI
    // byte; the span starts once they are in and have had time to load, as
    // the desktop's soundfont loads behind its window.
    await game.waitFor(
        page, () => performance.getEntriesByType('resource').some((e) => /TimGM6mb/.test(e.name)),
        {what: 'the soundfont fetched'});
    await sleep(3000);
  }
  const browserPid = page.browser().process().pid;
  const browserBefore = treeCpuSeconds(browserPid);
  const desktopBefore = treeCpuSeconds(desktop.pid);
  const start = Date.now();
  for (let i = 0; (i + 1) * 1500 <= seconds * 1000; ++i) {
    const {direction, count} = pieceMoves(i);
    await game.press(page, [...Array(count).fill('Arrow' + direction), 'Space'], 0);
    desktop.keys(...Array(count).fill(direction), 'space');
    await sleep(Math.max(0, start + (i + 1) * 1500 - Date.now()));
  }
  const browserCpu = treeCpuSeconds(browserPid) - browserBefore;
  const desktopCpu = treeCpuSeconds(desktop.pid) - desktopBefore;
  const ended = await game.run(page, () => document.body.dataset.state);
  return {browserCpu, desktopCpu, ended: ended !== 'running'};
}

async function cpu(seconds) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'krambolo-web-bench-'));
  // Whatever fails partway, the X server, the browser and the folder go.
  const {xvfb, display} = await startXvfb(work);
  let server;
  let browser;
  try {
    server = await startServer(config.webDir);
    const env = {...process.env, DISPLAY: display, SDL_AUDIODRIVER: 'dummy', XDG_DATA_HOME: work};
    browser = await launchBrowser(server);
    let page = await game.openPage(browser, server, {watchDosScreen: false});
    await waitForSetupMenu(page);
    // The setup menu first, where the program halts waiting for a key, shown
    // and then hidden behind another tab.
    const browserCpu = async (what) => {
      const used = await treeCpuSecondsOver(browser.process().pid, seconds);
      console.log(`${what} for ${seconds} s: the browser ${used.toFixed(2)} CPU s`);
    };
    await browserCpu('the setup menu shown');
    const show = await game.hideBehindTab(page);
    await browserCpu('the setup menu hidden');
    await show();

    // Then a game with each kind of music, each in a page and a desktop
    // target of its own. The DOS program's page has no General MIDI.
    const songs = [['OPL-2', opl2]];
    if (config.page !== '/dos.html') songs.push(['General MIDI', generalMidi]);
    for (const [music, setup] of songs) {
      if (!page) {
        page = await game.openPage(browser, server, {watchDosScreen: false});
        await waitForSetupMenu(page);
      }
      const desktop = await startDesktop(work, env);
      try {
        const {browserCpu, desktopCpu, ended} = await sameGame(page, desktop, setup, seconds);
        console.log(`the same game with ${music} music for ${seconds} s: the browser ${
            browserCpu.toFixed(2)} CPU s, the desktop target ${desktopCpu.toFixed(2)} CPU s (${
            (browserCpu / desktopCpu).toFixed(2)}x)${
            ended ? ' (the page\'s game ended early)' : ''}`);
      } finally {
        await desktop.stop();
      }
      await page.close();
      page = null;
    }
  } finally {
    await browser?.close();
    await server?.close();
    xvfb.kill();
    fs.rmSync(work, {recursive: true, force: true});
  }
}

const [what, count] = process.argv.slice(2);
if (what === 'first-frame') {
  await firstFrame(Number(count || 10));
} else if (what === 'size') {
  size();
} else if (what === 'cpu') {
  await cpu(Number(count || 20));
} else {
  console.error('usage: node bench/web/web_bench.mjs first-frame [RUNS] | size | cpu [SECONDS]');
  process.exit(2);
}
