// The build's writing of a page from its source and the shared parts it
// includes (web/include_parts.cmake), on small pages of the test's own: what
// it writes, and the includes it refuses rather than ship a page with its
// markup missing.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {test} from 'node:test';
import {fileURLToPath} from 'node:url';

import {config} from './support/config.mjs';

const script = fileURLToPath(new URL('../../web/include_parts.cmake', import.meta.url));

// The page written from `page` with `parts` (name: text) beside it in
// parts/: its text, or the error the build stopped with (as one line: CMake
// folds a long one).
function write(page, parts) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'krambolo-parts-'));
  try {
    fs.mkdirSync(path.join(folder, 'parts'));
    for (const [name, text] of Object.entries(parts))
      fs.writeFileSync(path.join(folder, 'parts', name), text);
    fs.writeFileSync(path.join(folder, 'page.html'), page);
    const out = path.join(folder, 'out.html');
    try {
      execFileSync(
          config.cmake, [`-DPAGE=${folder}/page.html`, `-DOUT=${out}`, '-P', script],
          {stdio: 'pipe'});
    } catch (e) {
      return {error: e.stderr.toString().replace(/\s+/g, ' '), written: fs.existsSync(out)};
    }
    return {text: fs.readFileSync(out, 'utf8')};
  } finally {
    fs.rmSync(folder, {recursive: true, force: true});
  }
}

const pad = '<div id="pad">\n  <button>Drop; now</button>\n\n</div>\n';

const written = [
  {
    what: 'each line of a part is indented as its include is, its own indent kept after',
    page: '<main>\n  <!-- include parts/pad.html -->\n</main>\n',
    parts: {'pad.html': pad},
    text: '<main>\n  <div id="pad">\n    <button>Drop; now</button>\n\n  </div>\n</main>\n',
  },
  {
    what: 'a part that does not end its last line still ends it on the page',
    page: '<!-- include parts/hr.html -->\n<p>after</p>\n',
    parts: {'hr.html': '<hr>'},
    text: '<hr>\n<p>after</p>\n',
  },
  {
    what: 'parts one after another, and one part twice, indented otherwise',
    page: '<!-- include parts/a.html -->\n<!-- include parts/b.html -->\n' +
        '  <!-- include parts/a.html -->\n',
    parts: {'a.html': '<p>a\n</p>\n', 'b.html': '<p>b</p>\n'},
    text: '<p>a\n</p>\n<p>b</p>\n  <p>a\n  </p>\n',
  },
  {
    what: 'a page that includes nothing is written as it is',
    page: '<!doctype html>\n<!-- a comment -->\n',
    parts: {},
    text: '<!doctype html>\n<!-- a comment -->\n',
  },
];

for (const c of written) {
  test(`the build writes a page: ${c.what}`, () => {
    assert.deepEqual(write(c.page, c.parts), {text: c.text});
  });
}

const refused = [
  {
    what: 'an include that is not a line of its own',
    page: '<p><!-- include parts/pad.html --></p>\n',
    error: /`<p><!-- include parts\/pad\.html --><\/p>` is not a line of its own/,
  },
  {
    what: 'an include written otherwise',
    page: '  <!--include parts/pad.html-->\n',
    error: /`<!--include parts\/pad\.html-->` is not a line of its own/,
  },
  {
    what: 'a part that is not there',
    page: '<!-- include parts/pads.html -->\n',
    error: /includes parts\/pads\.html, which is not there/,
  },
];

for (const c of refused) {
  test(`the build stops at ${c.what}, and writes no page`, () => {
    const result = write(c.page, {'pad.html': pad});
    assert.match(result.error ?? '', c.error);
    assert.equal(result.written, false);
  });
}
