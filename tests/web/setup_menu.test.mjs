// The page shows the program's setup menu as the headless target draws it,
// served by the tests' server and by the command the README gives.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';

import {config} from './support/config.mjs';
import {openPage, requestedHosts} from './support/page.mjs';
import {waitForSetupMenu} from './support/play.mjs';
import {browserSuite} from './support/suite.mjs';

const suite = browserSuite();
const {test} = suite;

test(
    'the setup menu equals the headless picture of the same moment', {timeout: 300000},
    async () => {
      const page = await openPage(suite.browser, suite.server, {requests: suite.requests});
      await waitForSetupMenu(page);
      assert.deepEqual(page.kramboloErrors, []);
    });

// python3 -m http.server, as the README serves the folder.
async function startPythonServer(folder) {
  const python = spawn(
      'python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '--directory', folder, '0'],
      {stdio: ['ignore', 'pipe', 'ignore']});
  let output = '';
  const port = await new Promise((resolve, reject) => {
    python.stdout.on('data', (data) => {
      output += data;
      const found = output.match(/port (\d+)/);
      if (found) resolve(Number(found[1]));
    });
    python.on('exit', () => reject(new Error('python3 -m http.server ended: ' + output)));
  });
  return {
    host: `127.0.0.1:${port}`,
    origin: `http://127.0.0.1:${port}`,
    close: () => python.kill()
  };
}

test(
    'served by python3 -m http.server, the page shows the setup menu', {timeout: 300000},
    async () => {
      const python = await startPythonServer(config.webDir);
      try {
        const pythonRequests = [];
        const page = await openPage(suite.browser, python, {requests: pythonRequests});
        await waitForSetupMenu(page);
        assert.deepEqual(requestedHosts(pythonRequests), [python.host]);
        await page.close();
      } finally {
        python.close();
      }
    });

suite.testOwnHostOnly();
