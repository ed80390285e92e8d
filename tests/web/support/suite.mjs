// What every browser test file shares: the server and the browser, started
// before its tests and closed after them, the log of what its pages ask
// for, with the closing test that nothing went to another host, and `test`,
// node's own, except that where no browser can run here (none installed,
// or its sandbox cannot start) every test is skipped with the reason, and
// the line "krambolo-web-skip: REASON" tells CTest so.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {BrowserUnavailable, launchBrowser} from './browser.mjs';
import {config} from './config.mjs';
import {requestedHosts} from './page.mjs';
import {startServer} from './server.mjs';

// `serverOptions`: startServer's, for the suite's server.
export function browserSuite(serverOptions = {}) {
  const suite = {server: null, browser: null, requests: [], skip: null};
  before(async () => {
    suite.server = await startServer(config.webDir, serverOptions);
    try {
      suite.browser = await launchBrowser(suite.server);
    } catch (e) {
      if (!(e instanceof BrowserUnavailable)) throw e;
      suite.skip = e.message;
      console.log(`krambolo-web-skip: ${suite.skip}`);
    }
  });
  suite.test = (name, options, fn) => test(name, options, async (t) => {
    if (suite.skip) return t.skip(suite.skip);
    return fn(t);
  });
  after(async () => {
    await suite.browser?.close();
    await suite.server?.close();
  });
  // Called last in the file, so that it judges every page the file opened;
  // `hosts`, the servers the pages were meant to ask (default: the suite's).
  suite.testOwnHostOnly = (hosts = () => [suite.server.host]) => {
    suite.test('the pages asked no host but their own', {}, () => {
      assert.deepEqual(requestedHosts(suite.requests).filter((h) => !hosts().includes(h)), []);
      assert.ok(suite.requests.length > 0, 'no request was logged');
    });
  };
  return suite;
}
