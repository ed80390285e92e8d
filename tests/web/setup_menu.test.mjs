// The page shows the program's setup menu as the headless target draws it.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {launchBrowser} from './support/browser.mjs';
import {config} from './support/config.mjs';
import {headlessShot} from './support/headless.mjs';
import {differingPixels, openPage, requestedHosts, waitForEmulator, waitForFrame} from './support/page.mjs';
import {startServer} from './support/server.mjs';

let server;
let browser;
const requests = [];
before(async () => {
  server = await startServer(config.webDir);
  browser = await launchBrowser(server);
});
after(async () => {
  await browser?.close();
  await server?.close();
});

test(
    'the setup menu equals the headless picture of the same moment', {timeout: 120000},
    async () => {
      const reference = headlessShot({shotMs: 1, untilMs: 500});
      const page = await openPage(browser, server, {requests});
      await waitForEmulator(page);
      const {matched, frame} = await waitForFrame(page, (f) => differingPixels(f, reference) === 0);
      assert.ok(
          matched,
          `the setup menu never matched: ${differingPixels(frame, reference)} pixels differ`);
      assert.deepEqual(page.kramboloErrors, []);
    });

test('the page asked no host but its own', () => {
  assert.deepEqual(requestedHosts(requests), [server.host]);
});
