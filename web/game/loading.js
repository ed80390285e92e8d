// The game's WebAssembly, compiled as it streams in (as the module's loader
// would), its bytes counted on the way for the loading word. Its fetch is
// the one index.html preloads.
import {counted_response as countedResponse} from '../sound/page_sound.js';

import {tellLoading} from './problem.js';

// The module's instantiateWasm: gives the instance to `ready`, or `failed`
// the reason.
export function instantiateCounting(url, imports, ready, failed) {
  (async () => {
    const response = await fetch(url, {credentials: 'same-origin'});
    if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
    const {instance, module} =
        await WebAssembly.instantiateStreaming(countedResponse(response, tellLoading), imports);
    ready(instance, module);
  })().catch(failed);
  return {};
}
