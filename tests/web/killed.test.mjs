// A browser test's process killed outright (SIGKILL, as CTest ends one at its
// time limit) leaves nothing running: its web server goes with the process,
// and the browser, every process of it, ends with the pipe it is driven by.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import readline from 'node:readline';
import {test} from 'node:test';
import {setTimeout as sleep} from 'node:timers/promises';

const helper = new URL('./support/held_browser.mjs', import.meta.url).pathname;

// The processes whose command line holds `text`, zombies left out.
function processesWith(text) {
  const found = [];
  for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      if (stat.slice(stat.lastIndexOf(')') + 2)[0] === 'Z') continue;
      if (fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes(text)) found.push(Number(pid));
    } catch {
      // Gone meanwhile.
    }
  }
  return found;
}

function refuses(host) {
  const [address, port] = host.split(':');
  return new Promise((resolve) => {
    const socket = net.connect(Number(port), address);
    socket.on('connect', () => socket.destroy() && resolve(false));
    socket.on('error', () => resolve(true));
  });
}

test('a test process killed with SIGKILL leaves no browser or server running', async (t) => {
  const child = spawn(process.execPath, [helper], {stdio: ['ignore', 'pipe', 'inherit']});
  const [line] = await Promise.race([
    readline.createInterface({input: child.stdout})[Symbol.asyncIterator]().next().then(
        (r) => [r.value]),
    new Promise((resolve) => child.on('exit', () => resolve([undefined]))),
  ]);
  assert.ok(line, 'the test process ended before it started its browser');
  const started = JSON.parse(line);
  if (started.skip) {
    child.kill('SIGKILL');
    console.log(`krambolo-web-skip: ${started.skip}`);
    return t.skip(started.skip);
  }
  try {
    assert.ok(processesWith(started.profile).length > 0, 'no browser seen');
    child.kill('SIGKILL');
    let left = processesWith(started.profile);
    for (const end = Date.now() + 60000; left.length > 0 && Date.now() < end; await sleep(100))
      left = processesWith(started.profile);
    assert.deepEqual(left, [], 'browser processes outlived the test process');
    assert.ok(await refuses(started.server), 'the server outlived the test process');
  } finally {
    for (const pid of processesWith(started.profile)) process.kill(pid, 'SIGKILL');
    fs.rmSync(started.profile, {recursive: true, force: true});
  }
});
