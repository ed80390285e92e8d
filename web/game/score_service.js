// The score service a site names for its page: `scores.json` beside the
// page, {"service": "/"}, the address under which krambolo-scores's own
// paths (api/games, ...) answer, resolved against the file's address. The
// page's Content-Security-Policy lets it connect to its own origin alone, so
// the service is one the site's proxy routes there; a file that names any
// other origin, or anything but such an address, names no service and
// changes nothing. No DOM here: the page's views are game/table.js.

export const ServiceFile = 'scores.json';

// The service's root (a URL ending in "/") that the file's `text` names, or
// null with the reason. `fileUrl`: where the file was read.
export function serviceRoot(text, fileUrl) {
  let named;
  try {
    named = JSON.parse(text);
  } catch (e) {
    return {root: null, reason: 'it is not JSON'};
  }
  if (named === null || typeof named !== 'object' || typeof named.service !== 'string')
    return {root: null, reason: 'it names no "service"'};
  let root;
  try {
    root = new URL(named.service, fileUrl);
  } catch (e) {
    return {root: null, reason: 'its "service" is no address'};
  }
  const page = new URL(fileUrl);
  if (root.origin !== page.origin || (root.protocol !== 'https:' && root.protocol !== 'http:'))
    return {root: null, reason: 'its "service" is on another origin than the page'};
  if (root.username || root.password || root.search || root.hash)
    return {root: null, reason: 'its "service" is more than a path'};
  if (!root.pathname.endsWith('/')) root.pathname += '/';
  return {root: root.href, reason: null};
}

// The service named beside the page (`pageUrl`), or null: no file (as the
// release has it), a file that names none, or none reachable now.
export async function findService(pageUrl, fetchFile = fetch) {
  const fileUrl = new URL(ServiceFile, pageUrl).href;
  let text;
  try {
    const response = await fetchFile(fileUrl, {cache: 'no-store', credentials: 'same-origin'});
    if (!response.ok) return null;
    text = await response.text();
  } catch (e) {
    return null;
  }
  const {root, reason} = serviceRoot(text, fileUrl);
  if (root === null) {
    console.warn(`${ServiceFile} is left alone: ${reason}.`);
    return null;
  }
  return new ScoreService(root, fetchFile);
}

// What an answer of the service says: its JSON, or null.
async function jsonOf(response) {
  try {
    return await response.json();
  } catch (e) {
    return null;
  }
}

// A refusal's words: the service's own, or its status.
function refusalOf(response, body) {
  return typeof body?.error === 'string' && body.error ? body.error :
                                                         `the table answered ${response.status}`;
}

export const Unreachable = 'the table cannot be reached now; try again later';

// The service's API. Each call gives {ok: true, ...} or {ok: false, error}.
export class ScoreService {
  constructor(root, fetchFile = fetch) {
    this.root = root;
    // Called as a function: the browser's fetch is the window's alone.
    this.fetch = (...request) => fetchFile(...request);
  }

  url(path) {
    return new URL(path, this.root).href;
  }

  // The table changes with every game: always asked of the service itself.
  async request(path, options = {}) {
    try {
      return await this.fetch(this.url(path), {cache: 'no-store', credentials: 'omit', ...options});
    } catch (e) {
      return null;
    }
  }

  // A game's recording (a Blob or bytes) put on the table under `name`:
  // its entry, its rank and how many games the table holds then; `stored`
  // is false when the table held that recording already.
  async submit(recording, name) {
    const response = await this.request(`api/games?name=${encodeURIComponent(name)}`, {
      method: 'POST',
      headers: {'Content-Type': 'application/octet-stream'},
      body: recording,
    });
    if (!response) return {ok: false, error: Unreachable};
    const body = await jsonOf(response);
    if ((response.status !== 201 && response.status !== 200) || !body?.entry)
      return {ok: false, error: refusalOf(response, body)};
    const table = await this.games(0, 1);
    return {
      ok: true,
      stored: response.status === 201,
      entry: body.entry,
      rank: body.rank,
      total: table.ok ? Math.max(table.total, body.rank) : null,
    };
  }

  // `limit` entries of the table from `offset` on, best first.
  async games(offset, limit) {
    const response = await this.request(`api/games?offset=${offset}&limit=${limit}`);
    if (!response) return {ok: false, error: Unreachable};
    const body = await jsonOf(response);
    if (!response.ok || !Array.isArray(body?.entries))
      return {ok: false, error: refusalOf(response, body)};
    return {ok: true, total: body.total, offset: body.offset, entries: body.entries};
  }

  // An entry's recording, as bytes.
  async recording(id) {
    const response = await this.request(`api/games/${encodeURIComponent(id)}/recording`);
    if (!response) return {ok: false, error: Unreachable};
    if (!response.ok) return {ok: false, error: refusalOf(response, await jsonOf(response))};
    return {ok: true, bytes: new Uint8Array(await response.arrayBuffer())};
  }
}

// "4:05" or "1:02:05": a game's length.
export function lengthText(ms) {
  const seconds = Math.floor(ms / 1000);
  const two = (n) => String(n).padStart(2, '0');
  const h = Math.floor(seconds / 3600), m = Math.floor(seconds / 60) % 60, s = seconds % 60;
  return h > 0 ? `${h}:${two(m)}:${two(s)}` : `${m}:${two(s)}`;
}

// "2027-01-03": the day (UTC) an entry was stored.
export function dateText(date) {
  return /^\d{4}-\d\d-\d\d/.test(date) ? date.slice(0, 10) : String(date);
}

// What the end view says of a submission's answer.
export function submissionText(answer) {
  if (!answer.ok) return `The table did not take this game: ${answer.error}.`;
  const {entry, rank, total} = answer;
  const place = total === null ? `number ${rank}` : `number ${rank} of ${total}`;
  return answer.stored ? `On the table: ${entry.name}'s game is ${place}.` :
                         `This game was on the table already: ${entry.name}'s, ${place}.`;
}
