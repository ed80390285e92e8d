// The high-score record as a web page keeps it: the program's 8-byte record
// file, stored between visits under one key of a Web Storage object
// (localStorage) as 16 hex digits. Every page that runs the game takes its
// record from here and gives its record back here, so the record's format
// and the rule for keeping it are written once. No DOM and no emulator: the
// storage is passed in, and Node's tests pass a plain object.
//
//   load(storage) -> score
//     The stored score, 0 when there is none. A stored value that is no
//     record is removed, so a damaged value costs the record once and never
//     the page. A storage that cannot be read counts as empty.
//
//   save(storage, bytes) -> {kept, reason, high}
//     Stores the record `bytes` (the program's file) only when it beats what
//     the storage holds at this moment, not what it held when the game
//     started: another tab may have stored a better record meanwhile, and a
//     tab that beat nothing must never put back the record it started from.
//     `reason` is one of
//       'stored'       the record beat the stored one (or none) and is stored;
//       'held'         the storage already holds this score or a better one;
//       'not-a-record' the bytes are no valid record: nothing changed;
//       'refused'      the storage could not be read or written (browsers
//                      refuse it to some pages, and it can be full).
//     `kept` is true when the storage now holds this score or a better one
//     ('stored' and 'held'); `high` is the high score to show the player: the
//     stored one, or this record's own when the storage refused it.
//
//   scoreOf(bytes) -> score or null;  recordOf(score) -> bytes
//     The record file: two 16-bit little-endian words holding the score's low
//     and high halves, then the same two words XORed with the check words
//     (HighScoreCheckLow and HighScoreCheckHigh).
//
//   pageStorage() -> the page's localStorage, or null where reaching it throws.
//
// The storage is read and written in one go, with nothing awaited between,
// so within a tab no other save comes in between; across tabs two saves in
// the same instant are as close as localStorage itself allows.
import {HighScoreCheckHigh, HighScoreCheckLow, HighScoreFileName, HighScoreRecordBytes} from './constants.js';

export const storageKey = HighScoreFileName;
export const recordSize = HighScoreRecordBytes;

const checkWords = [HighScoreCheckLow, HighScoreCheckHigh];

function wordAt(bytes, i) {
  return bytes[i] | (bytes[i + 1] << 8);
}

function isByte(value) {
  return Number.isInteger(value) && value >= 0 && value <= 0xff;
}

export function scoreOf(bytes) {
  if (!bytes || bytes.length !== recordSize) return null;
  for (let i = 0; i < recordSize; ++i) {
    if (!isByte(bytes[i])) return null;
  }
  const low = wordAt(bytes, 0);
  const high = wordAt(bytes, 2);
  if ((low ^ checkWords[0]) !== wordAt(bytes, 4) || (high ^ checkWords[1]) !== wordAt(bytes, 6))
    return null;
  return (low | (high << 16)) >>> 0;
}

export function recordOf(score) {
  if (!Number.isInteger(score) || score < 0 || score > 0xffffffff)
    throw new RangeError(`no record holds the score ${score}`);
  const words = [score & 0xffff, score >>> 16];
  words.push(words[0] ^ checkWords[0], words[1] ^ checkWords[1]);
  const bytes = new Uint8Array(recordSize);
  words.forEach((word, i) => {
    bytes[i * 2] = word & 0xff;
    bytes[i * 2 + 1] = word >> 8;
  });
  return bytes;
}

function toText(bytes) {
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

function fromText(text) {
  if (typeof text !== 'string' || !/^[0-9a-f]{16}$/i.test(text)) return null;
  const bytes = new Uint8Array(recordSize);
  for (let i = 0; i < recordSize; ++i) bytes[i] = parseInt(text.substr(i * 2, 2), 16);
  return bytes;
}

// What the storage holds: {score} (null when it holds no record, after
// removing whatever else stood there), or null when it cannot be read.
function readStored(storage) {
  let text;
  try {
    text = storage.getItem(storageKey);
  } catch (e) {
    return null;
  }
  if (text === null) return {score: null};
  const score = scoreOf(fromText(text));
  if (score === null) {
    try {
      storage.removeItem(storageKey);
    } catch (e) {
      // It stays, and is dropped again at the next visit.
    }
  }
  return {score};
}

export function load(storage) {
  if (!storage) return 0;
  return readStored(storage)?.score ?? 0;
}

export function save(storage, bytes) {
  const score = scoreOf(bytes);
  if (score === null) return {kept: false, reason: 'not-a-record', high: load(storage)};
  const stored = storage ? readStored(storage) : null;
  if (stored === null) return {kept: false, reason: 'refused', high: score};
  if (stored.score !== null && stored.score >= score)
    return {kept: true, reason: 'held', high: stored.score};
  const text = toText(bytes);
  try {
    storage.setItem(storageKey, text);
    // A storage that takes the value and keeps something else has not kept it.
    if (storage.getItem(storageKey) !== text) throw new Error('not kept');
  } catch (e) {
    return {kept: false, reason: 'refused', high: score};
  }
  return {kept: true, reason: 'stored', high: score};
}

export function pageStorage() {
  try {
    return globalThis.localStorage ?? null;
  } catch (e) {
    return null;
  }
}
