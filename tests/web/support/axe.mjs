// axe-core's judgement of a page as it is, from the tests' npm folder, put
// into the page by the test alone.
import fs from 'node:fs';
import path from 'node:path';

import {config} from './config.mjs';
import * as game from './page.mjs';

const axeSource = () =>
    fs.readFileSync(path.join(config.npmDir, 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');

// axe-core's violations on the page as it is: each rule's id with the
// elements it faults. Besides its default rules, the one that holds a
// control's visible words to its accessible name.
export async function violations(page) {
  const defined = await game.run(page, () => typeof window.axe === 'object');
  if (!defined) {
    const {exceptionDetails} =
        await page.kramboloSession.send('Runtime.evaluate', {expression: axeSource()});
    if (exceptionDetails) throw new Error(`axe-core did not load: ${exceptionDetails.text}`);
  }
  return game.run(page, async () => {
    const results = await window.axe.run(document, {
      rules: {'label-content-name-mismatch': {enabled: true}},
      resultTypes: ['violations'],
    });
    return results.violations.map(
        (v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
}
