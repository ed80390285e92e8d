// The page as an app: after one visit it starts with its server gone, its
// manifest installs it, and a new release replaces every file of the old
// one at the next visit.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {config} from './support/config.mjs';
import * as game from './support/page.mjs';
import {waitForSetupMenu} from './support/play.mjs';
import {startServer} from './support/server.mjs';
import {browserSuite} from './support/suite.mjs';

const suite = browserSuite();
const {test} = suite;
const hosts = [];

const source = (file) => fileURLToPath(new URL(`../../web/${file}`, import.meta.url));

// One address (so one origin, with one worker and one cache) served from
// `folder`, and by `serve` from another folder in its place; a host of the
// tests' own.
async function oneAddress(folder) {
  let server = await startServer(folder);
  hosts.push(server.host);
  const port = Number(server.host.split(':')[1]);
  return {
    host: server.host,
    origin: server.origin,
    serve: async (next) => {
      await server.close();
      server = await startServer(next, {port});
    },
    close: () => server.close(),
  };
}

// The cache of the release in `folder`, served at the address's top.
function cacheNameOf(folder) {
  const worker = fs.readFileSync(path.join(folder, 'service-worker.js'), 'utf8');
  return worker.match(/const cacheName = '([^']+) ' \+ folder;/)[1] + ' /';
}

test('after one visit the page starts without its server', {timeout: 300000}, async () => {
  const server = await startServer(config.webDir);
  hosts.push(server.host);
  // A context of its own: no worker from another test.
  const context = await suite.browser.createBrowserContext();
  try {
    const page = await game.openPage(context, server, {requests: suite.requests});
    await waitForSetupMenu(page);
    assert.deepEqual(await game.waitForWorker(page), [cacheNameOf(config.webDir)]);
    await server.close();
    await page.reload();
    await waitForSetupMenu(page);
    assert.deepEqual(page.kramboloErrors, []);
  } finally {
    await server.close();
    await context.close();
  }
});

// The DOS page's own files: js-dos's player and emulator (2 MB), the program
// and its PC. A phone that only plays the game's page must not pay for them.
const dosPageFiles = [
  '/dos.html', '/krambolo.js', '/krambolo.css', '/hud_reading.js', '/hud_layout.js', '/js-dos.js',
  '/js-dos.css', '/emulators/emulators.js', '/emulators/wdosbox.js', '/emulators/wdosbox.wasm',
  '/KRAMBOLO.COM', '/dosbox.conf'
];

if (config.page === '/') {
  test(
      'a visit to the game\'s page fetches none of the DOS page\'s files, and that page is kept ' +
          'once visited',
      {timeout: 300000}, async () => {
        const served = [];
        const server = await startServer(config.webDir, {served});
        hosts.push(server.host);
        const context = await suite.browser.createBrowserContext();
        try {
          const page = await game.openPage(context, server, {requests: suite.requests});
          await waitForSetupMenu(page);
          assert.deepEqual(await game.waitForWorker(page), [cacheNameOf(config.webDir)]);
          await game.waitFor(
              page, () => Boolean(navigator.serviceWorker.controller),
              {what: 'the page under its worker'});
          await page.reload();
          await waitForSetupMenu(page);
          assert.deepEqual(served.filter((file) => dosPageFiles.includes(file)), []);
          assert.ok(served.includes('/krambolo-game.wasm'), 'the game itself was not fetched');

          // The DOS page, visited under the worker, is kept as it loads.
          const dos = await game.openPage(context, server, {path: '/dos.html'});
          await waitForSetupMenu(dos);
          await server.close();
          await dos.reload();
          await waitForSetupMenu(dos);
          assert.deepEqual(dos.kramboloErrors, []);
          assert.deepEqual(page.kramboloErrors, []);
        } finally {
          await server.close();
          await context.close();
        }
      });
}

test('the manifest makes the page an app of its own', {timeout: 300000}, async () => {
  // In the browser's own profile: Chromium installs no app from a private
  // window.
  const page = await game.openPage(suite.browser, suite.server, {requests: suite.requests});
  await waitForSetupMenu(page);
  const {errors, data} = await page.kramboloSession.send('Page.getAppManifest');
  assert.deepEqual(errors, []);
  const manifest = JSON.parse(data);
  assert.equal(manifest.name, 'Krambolo');
  assert.equal(manifest.display, 'standalone');
  assert.equal(manifest.orientation, 'landscape');
  assert.equal(manifest.theme_color, '#000000');
  // Icons for a home screen and a splash screen, each a PNG of its size.
  for (const size of [192, 512]) {
    const icon = manifest.icons.find((i) => i.sizes === `${size}x${size}`);
    assert.ok(icon, `no ${size} px icon`);
    const png = fs.readFileSync(path.join(config.webDir, icon.src));
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [size, size]);
  }
  // Its own identity, and an icon for launchers that cut icons to a shape
  // of their own: one colour to every edge, the picture inside the circle
  // of 80% of its size, which every such shape holds.
  assert.equal(typeof manifest.id, 'string');
  const maskable = manifest.icons.find((i) => (i.purpose ?? 'any').split(' ').includes('maskable'));
  assert.ok(maskable, 'no maskable icon');
  const outside = await game.run(page, async (src) => {
    const image = new Image();
    image.src = src;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const {data, width, height} = context.getImageData(0, 0, canvas.width, canvas.height);
    const colours = new Set();
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const dx = x + 0.5 - width / 2;
        const dy = y + 0.5 - height / 2;
        if (dx * dx + dy * dy <= (0.4 * width) ** 2) continue;
        const i = (y * width + x) * 4;
        colours.add(`${data[i]},${data[i + 1]},${data[i + 2]},${data[i + 3]}`);
      }
    }
    return [...colours];
  }, maskable.src);
  assert.equal(outside.length, 1, `the maskable icon's edge has colours ${outside}`);
  // What Chromium asks of a page before it offers to install it.
  const {installabilityErrors} = await page.kramboloSession.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  assert.deepEqual(page.kramboloErrors, []);
  await page.close();
});

// Release b: release a with a changed script of each page, its worker
// written by the build's own rule.
function makeReleases() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'krambolo-releases-'));
  const a = path.join(work, 'a');
  const b = path.join(work, 'b');
  fs.cpSync(config.webDir, a, {recursive: true});
  fs.cpSync(config.webDir, b, {recursive: true});
  for (const script of ['krambolo.js', 'game/main.js'])
    fs.appendFileSync(path.join(b, script), 'window.kramboloRelease = "b";\n');
  execFileSync(config.cmake, [
    `-DWEB_DIR=${b}`, '-DVERSION=9.9', `-DTEMPLATE=${source('service-worker.js.in')}`,
    `-DSETS=${config.offlineSets}`, '-P', source('service_worker.cmake')
  ]);
  return {work, a, b};
}

// Release b served where release a was: one visit brings its worker, which
// takes over and leaves nothing of release a behind, and with the server
// gone (`closeServer`) the visit after that is release b's, from its cache.
async function takesReleaseB(page, b, closeServer) {
  await page.reload();
  const cacheB = cacheNameOf(b);
  await game.waitFor(page, async (name) => {
    const keys = await caches.keys();
    return keys.length === 1 && keys[0] === name;
  }, {arg: cacheB, what: 'release b\'s files alone in the cache'});
  await closeServer();
  await page.reload();
  await waitForSetupMenu(page);
  assert.equal(await game.run(page, () => window.kramboloRelease), 'b');
  assert.deepEqual(await game.run(page, () => caches.keys()), [cacheB]);
}

if (config.page === '/') {
  // The file that names a site's score service is the site's, which it may
  // add or change at any time: a worker built with one there does not keep
  // it, so each visit asks the site.
  test('a scores.json beside the page is never among the worker\'s files', () => {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'krambolo-site-'));
    try {
      fs.cpSync(config.webDir, work, {recursive: true});
      fs.writeFileSync(path.join(work, 'scores.json'), '{"service": "/"}');
      execFileSync(config.cmake, [
        `-DWEB_DIR=${work}`, '-DVERSION=9.9', `-DTEMPLATE=${source('service-worker.js.in')}`,
        `-DSETS=${config.offlineSets}`, '-P', source('service_worker.cmake')
      ]);
      const worker = fs.readFileSync(path.join(work, 'service-worker.js'), 'utf8');
      assert.match(worker, /'game\/main\.js': '[0-9a-f]{64}'/);
      assert.doesNotMatch(worker, /'scores\.json'/);
    } finally {
      fs.rmSync(work, {recursive: true, force: true});
    }
  });
}

// Release a and release b (see makeReleases), release a served at one
// address and visited once, up to its worker's cache; `steps` then serves
// what it tests at that address and visits again. The page must show no
// error by the end.
async function afterVisitToReleaseA(steps) {
  const {work, a, b} = makeReleases();
  const context = await suite.browser.createBrowserContext();
  const server = await oneAddress(a);
  try {
    const page = await game.openPage(context, server, {requests: suite.requests});
    await waitForSetupMenu(page);
    assert.deepEqual(await game.waitForWorker(page), [cacheNameOf(a)]);
    await steps({page, server, work, a, b});
    assert.deepEqual(page.kramboloErrors, []);
  } finally {
    // A server left listening by a failed step would keep the test's
    // process from ending.
    await server.close();
    await context.close();
    fs.rmSync(work, {recursive: true, force: true});
  }
}

test('a new release replaces the old one whole at the next visit', {timeout: 300000}, async () => {
  await afterVisitToReleaseA(async ({page, server, a, b}) => {
    assert.notEqual(cacheNameOf(a), cacheNameOf(b));
    // The same address now serves release b.
    await server.serve(b);
    await takesReleaseB(page, b, server.close);
  });
});

// The new worker's install, started as a visit starts it and followed to
// its end: 'installed' (or on to 'activated') when it took the files,
// 'redundant' when it refused them.
async function updateOutcome(page) {
  return game.run(page, async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    const outcome = new Promise((resolve) => {
      registration.addEventListener('updatefound', () => {
        const worker = registration.installing;
        const settle = () => {
          if (worker.state !== 'installing') resolve(worker.state);
        };
        worker.addEventListener('statechange', settle);
        settle();
      });
    });
    await registration.update().catch(() => {});
    return await outcome;
  });
}

// A release uploaded out of order: release b's worker reaches the server
// before its other files, and a visit comes in between. The worker must
// not keep release a's script under release b's cache, where it would stay
// until the release after b; it refuses the files, and the visit after the
// upload is done takes release b whole.
test(
    'a worker that comes before its release\'s files refuses the old ones', {timeout: 300000},
    async () => {
      await afterVisitToReleaseA(async ({page, server, work, a, b}) => {
        const mixed = path.join(work, 'mixed');
        fs.cpSync(a, mixed, {recursive: true});
        fs.copyFileSync(path.join(b, 'service-worker.js'), path.join(mixed, 'service-worker.js'));
        await server.serve(mixed);
        assert.equal(await updateOutcome(page), 'redundant');
        assert.deepEqual(await game.run(page, () => caches.keys()), [cacheNameOf(a)]);

        await server.serve(b);
        await takesReleaseB(page, b, server.close);
      });
    });

// Two releases on one site, each in a folder of its own under one address
// (so one origin, two workers and their caches): the second's worker, as
// it takes over its own folder, leaves the first's files where they are,
// and with the server gone both folders start from their caches.
test(
    'a release\'s worker leaves another folder\'s release of the same site alone',
    {timeout: 300000}, async () => {
      const {work, a, b} = makeReleases();
      const site = path.join(work, 'site');
      fs.mkdirSync(site);
      fs.renameSync(a, path.join(site, 'krambolo'));
      fs.renameSync(b, path.join(site, 'krambolo-next'));
      const context = await suite.browser.createBrowserContext();
      const server = await oneAddress(site);
      try {
        const first = await game.openPage(
            context, server, {path: '/krambolo' + config.page, requests: suite.requests});
        await waitForSetupMenu(first);
        await game.waitForWorker(first);
        const next = await game.openPage(
            context, server, {path: '/krambolo-next' + config.page, requests: suite.requests});
        await waitForSetupMenu(next);
        await game.waitFor(
            next, () => Boolean(navigator.serviceWorker.controller),
            {what: 'the second release under its worker'});
        assert.equal((await game.run(next, () => caches.keys())).length, 2);

        await server.close();
        for (const [page, release] of [[first, undefined], [next, 'b']]) {
          // In front, as the tab a player reloads is: behind another tab the
          // DOS page's emulator starts paused, before it may have drawn a
          // thing.
          await page.bringToFront();
          await game.waitFor(
              page, () => document.visibilityState === 'visible', {what: 'the page in front'});
          await page.reload();
          await waitForSetupMenu(page);
          assert.equal(await game.run(page, () => window.kramboloRelease), release);
          assert.deepEqual(page.kramboloErrors, []);
        }
      } finally {
        await server.close();
        await context.close();
        fs.rmSync(work, {recursive: true, force: true});
      }
    });

// General MIDI's soundfont, kept once the page asks for it, is kept only
// when its bytes are the release's: one that is not still reaches the
// page, and the next request fetches it again.
test(
    'a file kept on demand is kept only when its bytes are the release\'s', {timeout: 300000},
    async () => {
      const work = fs.mkdtempSync(path.join(os.tmpdir(), 'krambolo-on-demand-'));
      const stale = path.join(work, 'stale');
      fs.cpSync(config.webDir, stale, {recursive: true});
      const soundfont = 'sound/TimGM6mb.sf2';
      fs.appendFileSync(path.join(stale, soundfont), 'an older soundfont');
      const context = await suite.browser.createBrowserContext();
      const server = await oneAddress(config.webDir);
      // Asks for the file as the page does; gives its size and whether the
      // worker's cache holds it now.
      const ask = (page) => game.run(page, async (file) => {
        await navigator.serviceWorker.ready;
        const bytes = await (await fetch(file)).arrayBuffer();
        const cache = await caches.open((await caches.keys())[0]);
        return {size: bytes.byteLength, kept: Boolean(await cache.match(file))};
      }, soundfont);
      const size = fs.statSync(path.join(config.webDir, soundfont)).size;
      try {
        const page = await game.openPage(context, server, {requests: suite.requests});
        await waitForSetupMenu(page);
        await game.waitForWorker(page);
        await game.waitFor(
            page, () => Boolean(navigator.serviceWorker.controller),
            {what: 'the page under its worker'});
        await server.serve(stale);
        assert.deepEqual(await ask(page), {size: size + 18, kept: false});
        await server.serve(config.webDir);
        assert.deepEqual(await ask(page), {size, kept: true});
        assert.deepEqual(page.kramboloErrors, []);
      } finally {
        await server.close();
        await context.close();
        fs.rmSync(work, {recursive: true, force: true});
      }
    });

suite.testOwnHostOnly(() => [suite.server.host, ...hosts]);
