// Lighthouse's scores of both web pages (build/web), in Debian's headless
// Chromium, as a phone and as a desktop:
//
//   node bench/web/lighthouse.mjs [RUNS]
//
// For each page and form factor, RUNS runs (default 3): the median of each
// category's score (performance, accessibility, best practices) and of the
// performance figures (first and largest contentful paint, total blocking
// time, cumulative layout shift, the render-blocking files' estimated cost).
// Lighthouse and its Chrome launcher are bench/web/package.json's, put into
// the build folder's web-bench-npm by `npm ci` on the first run.
// KRAMBOLO_BUILD_DIR names the build folder (default: build), and
// KRAMBOLO_CHROMIUM the browser (default: chromium).
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import {createRequire} from 'node:module';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {config} from '../../tests/web/support/config.mjs';
import {startServer} from '../../tests/web/support/server.mjs';

const runs = Number(process.argv[2] || 3);
const here = path.dirname(fileURLToPath(import.meta.url));
const npmDir = path.join(path.dirname(config.npmDir), 'web-bench-npm');

// Lighthouse from the bench's own lock file, installed once.
function installLighthouse() {
  const lock = path.join(here, 'package-lock.json');
  const installed = path.join(npmDir, 'package-lock.json');
  if (fs.existsSync(installed) &&
      fs.readFileSync(installed, 'utf8') === fs.readFileSync(lock, 'utf8') &&
      fs.existsSync(path.join(npmDir, 'node_modules', 'lighthouse')))
    return;
  fs.mkdirSync(npmDir, {recursive: true});
  for (const f of ['package.json', 'package-lock.json'])
    fs.copyFileSync(path.join(here, f), path.join(npmDir, f));
  execFileSync(
      'npm', ['ci', '--no-audit', '--no-fund', '--loglevel=error'],
      {cwd: npmDir, stdio: 'inherit'});
}

installLighthouse();
const require = createRequire(path.join(npmDir, 'package.json'));
const lighthouse = (await import(require.resolve('lighthouse'))).default;
const desktopConfig =
    (await import(
         path.join(path.dirname(require.resolve('lighthouse')), 'config', 'desktop-config.js')))
        .default;
const chromeLauncher = await import(require.resolve('chrome-launcher'));

const server = await startServer(config.webDir);
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

// One run of a page in a fresh browser and profile; no request leaves
// 127.0.0.1 (the server's proxy refuses every other host).
async function measure(pagePath, formFactor) {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'krambolo-lighthouse-'));
  const chrome = await chromeLauncher.launch({
    chromePath: process.env.KRAMBOLO_CHROMIUM || 'chromium',
    userDataDir,
    chromeFlags: [
      '--headless=new', '--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', `--proxy-server=http://${server.host}`,
      ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])
    ],
  });
  try {
    const flags = {
      port: chrome.port,
      output: 'json',
      logLevel: 'error',
      onlyCategories: ['performance', 'accessibility', 'best-practices'],
    };
    const result = await lighthouse(
        server.origin + pagePath, flags, formFactor === 'desktop' ? desktopConfig : undefined);
    const {categories, audits} = result.lhr;
    return {
      performance: categories.performance.score,
      accessibility: categories.accessibility.score,
      bestPractices: categories['best-practices'].score,
      fcp: audits['first-contentful-paint'].numericValue,
      lcp: audits['largest-contentful-paint'].numericValue,
      tbt: audits['total-blocking-time'].numericValue,
      cls: audits['cumulative-layout-shift'].numericValue,
      blocking: audits['render-blocking-resources']?.numericValue ?? 0,
      failed:
          Object.values(audits)
              .filter(
                  (a) => a.score !== null && a.score < 1 &&
                      ['binary', 'numeric'].includes(a.scoreDisplayMode) && !/metric/.test(a.id))
              .map((a) => a.id),
    };
  } finally {
    chrome.kill();
    fs.rmSync(userDataDir, {recursive: true, force: true});
  }
}

try {
  for (const pagePath of ['/', '/dos.html']) {
    for (const formFactor of ['mobile', 'desktop']) {
      const results = [];
      for (let i = 0; i < runs; ++i) results.push(await measure(pagePath, formFactor));
      const m = (key) => median(results.map((r) => r[key]));
      const failed = [...new Set(results.flatMap((r) => r.failed))];
      console.log(
          `${pagePath} ${formFactor}: performance ${m('performance').toFixed(2)}, ` +
          `accessibility ${m('accessibility').toFixed(2)}, best practices ${
              m('bestPractices').toFixed(2)}; ` +
          `FCP ${(m('fcp') / 1000).toFixed(2)} s, LCP ${(m('lcp') / 1000).toFixed(2)} s, TBT ${
              Math.round(m('tbt'))} ms, ` +
          `CLS ${m('cls').toFixed(3)}, render-blocking ${Math.round(m('blocking'))} ms` +
          (failed.length ? `; below 1: ${failed.join(', ')}` : ''));
    }
  }
} finally {
  await server.close();
}
