// A stand-in for a browser test's process, for killed.test.mjs: starts the
// test server and the browser as every test file does, says on stdout what
// it started (one line of JSON), then waits to be killed.
import {BrowserUnavailable, launchBrowser} from './browser.mjs';
import {config} from './config.mjs';
import {startServer} from './server.mjs';

const server = await startServer(config.webDir);
try {
  const browser = await launchBrowser(server);
  const page = await browser.newPage();
  await page.goto(`http://${server.host}/`);
  console.log(JSON.stringify(
      {browser: browser.process().pid, server: server.host, profile: browser.profileDir}));
} catch (e) {
  if (!(e instanceof BrowserUnavailable)) throw e;
  console.log(JSON.stringify({skip: e.message}));
}
setInterval(() => {}, 1 << 30);
