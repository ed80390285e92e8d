// The high-score record as the game reads and writes its file, kept by the
// record's module that both pages share (high_score_store.js): its format,
// and a save that stores the record only when it beats what the browser's
// storage holds at that moment (another tab may have stored a better one).
import * as store from '../high_score_store.js';

// A score this visit could not store (storage refused or full), which goes
// with the page.
let unkept = null;

// The record file's bytes, or null for none.
export function loadRecord() {
  const score = store.load(store.pageStorage());
  return score > 0 ? store.recordOf(score) : null;
}

// Gives the store's answer (kept, and the high score it holds).
export function saveRecord(bytes) {
  const result = store.save(store.pageStorage(), bytes);
  if (result.reason === 'refused') {
    unkept = Math.max(unkept || 0, result.high);
  } else if (result.kept && unkept !== null && result.high >= unkept) {
    unkept = null;
  }
  return result;
}

// A score the game has not saved itself, kept as its own save would be.
export function saveScore(score) {
  return saveRecord(store.recordOf(score));
}

// What the end view says of the high score: the stored one, or the one this
// visit could not store.
export function highScoreText() {
  const stored = store.load(store.pageStorage());
  if (unkept === null || unkept <= stored) return 'High score: ' + stored;
  return 'High score: ' + unkept +
      '. This browser would not store it, so it is lost when this page closes.';
}
