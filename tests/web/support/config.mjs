// Where the build put things, from the environment CTest gives the tests.
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

const build = process.env.KRAMBOLO_BUILD_DIR ||
    path.resolve(fileURLToPath(new URL('.', import.meta.url)), '../../../build');

export const config = {
  webDir: process.env.KRAMBOLO_WEB_DIR || path.join(build, 'web'),
  // The page the tests open, in that folder: the game's (index.html) by
  // default, the DOS program's in js-dos (/dos.html) when CTest runs a
  // test's copy for it.
  page: process.env.KRAMBOLO_WEB_PAGE || '/',
  npmDir: process.env.KRAMBOLO_WEB_NPM_DIR || path.join(build, 'web-test-npm'),
  binary: process.env.KRAMBOLO_BINARY || path.join(build, 'krambolo'),
  // The score server, which replays with the binary above.
  scoresBinary: process.env.KRAMBOLO_SCORES_BINARY || path.join(build, 'krambolo-scores'),
  cmake: process.env.KRAMBOLO_CMAKE || 'cmake',
  // The lists the offline worker's rule reads, as the build wrote them.
  offlineSets:
      process.env.KRAMBOLO_WEB_OFFLINE_SETS || path.join(build, 'web-build', 'offline_sets.cmake'),
  renderEvents: process.env.KRAMBOLO_RENDER_EVENTS || path.join(build, 'tests', 'render_events'),
  // The tests' build of the game's module, with a recording's bounds lowered.
  testModule: process.env.KRAMBOLO_WEB_TEST_MODULE || path.join(build, 'web-wasm', 'test'),
};

// The page's file in the folder.
config.pageFile = config.page === '/' ? 'index.html' : config.page.replace(/^\//, '');

// One of the page's ES modules as the build put it there (the generated
// constants.js among them), for Node.
export function webModule(file) {
  return import(pathToFileURL(path.join(config.webDir, file)).href);
}
