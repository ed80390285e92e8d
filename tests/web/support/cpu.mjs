// CPU time of a process tree, read from /proc: the browser's figure is its
// own process and every renderer, GPU and utility process below it.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import {setTimeout as sleep} from 'node:timers/promises';

let ticksPerSecond = null;

// CPU seconds used so far by process `root` and every process below it.
export function treeCpuSeconds(root) {
  ticksPerSecond ??= Number(execFileSync('getconf', ['CLK_TCK']).toString());
  const ticks = new Map();
  const parents = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'latin1');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), Number(fields[1]));
      ticks.set(Number(name), Number(fields[11]) + Number(fields[12]));
    } catch {
      // Gone meanwhile.
    }
  }
  const inTree = (pid) => {
    for (let p = pid; p > 1; p = parents.get(p)) {
      if (p === root) return true;
    }
    return false;
  };
  let total = 0;
  for (const [pid, t] of ticks) {
    if (inTree(pid)) total += t;
  }
  return total / ticksPerSecond;
}

// CPU seconds the tree of `root` uses over the next `seconds`.
export async function treeCpuSecondsOver(root, seconds) {
  const before = treeCpuSeconds(root);
  await sleep(seconds * 1000);
  return treeCpuSeconds(root) - before;
}
