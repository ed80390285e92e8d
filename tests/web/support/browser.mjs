// Headless Chromium, driven by puppeteer-core from the build's npm folder.
// Every connection to another host goes to the test server's proxy, which
// refuses it: the browser's own services (update checks, sign-in) still try
// to reach Google now and then whatever the flags say, so the tests judge the
// page by the requests of its own frames and workers.
import fs from 'node:fs';
import {createRequire} from 'node:module';
import os from 'node:os';
import path from 'node:path';

import {config} from './config.mjs';

const require = createRequire(path.join(config.npmDir, 'package.json'));
const puppeteer = require('puppeteer-core');

// KRAMBOLO_CHROMIUM names the browser; else the first of the usual names on
// PATH.
function findChromium() {
  if (process.env.KRAMBOLO_CHROMIUM) return process.env.KRAMBOLO_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    for (const dir of (process.env.PATH || '').split(path.delimiter)) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // Not here.
      }
    }
  }
  return null;
}

// What this machine cannot give: no browser, or one whose sandbox cannot
// start (it needs user namespaces as any user but root).
export class BrowserUnavailable extends Error {}

export async function launchBrowser(server) {
  const executablePath = findChromium();
  if (!executablePath) throw new BrowserUnavailable('no Chromium on PATH (or KRAMBOLO_CHROMIUM)');
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'krambolo-chromium-'));
  const args = [
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-default-apps',
    '--disable-features=MediaRouter,NetworkTimeServiceQuerying,OptimizationHints,Translate',
    // Headless Chromium lets audio start unasked; players' browsers wait for
    // a key or a click on the page.
    '--autoplay-policy=document-user-activation-required',
    `--proxy-server=http://${server.host}`,
    '--window-size=1280,900',
  ];
  // Chromium refuses to start as root with its sandbox on.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath,
      headless: true,
      // Driven through a pipe rather than a port: the browser ends once the
      // pipe closes, so it ends with the test's process however that ends (a
      // SIGKILL too), where a port would leave it running.
      pipe: true,
      userDataDir,
      args,
      defaultViewport: {width: 1280, height: 900},
    });
  } catch (e) {
    fs.rmSync(userDataDir, {recursive: true, force: true});
    if (/No usable sandbox/i.test(e.message))
      throw new BrowserUnavailable('Chromium\'s sandbox cannot start here (no user namespaces)');
    throw e;
  }
  browser.profileDir = userDataDir;
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(userDataDir, {recursive: true, force: true});
  };
  return browser;
}
