// What every browser test file shares: the server and the browser, started
// before its tests and closed after them, and the log of what its pages ask
// for, with the closing test that nothing went to another host.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {launchBrowser} from './browser.mjs';
import {config} from './config.mjs';
import {requestedHosts} from './page.mjs';
import {startServer} from './server.mjs';

export function browserSuite() {
  const suite = {server: null, browser: null, requests: []};
  before(async () => {
    suite.server = await startServer(config.webDir);
    suite.browser = await launchBrowser(suite.server);
  });
  after(async () => {
    await suite.browser?.close();
    await suite.server?.close();
  });
  // Called last in the file, so that it judges every page the file opened;
  // `hosts`, the servers the pages were meant to ask (default: the suite's).
  suite.testOwnHostOnly = (hosts = () => [suite.server.host]) => {
    test('the pages asked no host but their own', () => {
      assert.deepEqual(requestedHosts(suite.requests).filter((h) => !hosts().includes(h)), []);
      assert.ok(suite.requests.length > 0, 'no request was logged');
    });
  };
  return suite;
}
