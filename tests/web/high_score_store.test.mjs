// The web pages' record store under Node, with no browser: the record's
// bytes, what a visit finds in the storage, and the compare-and-save rule
// with full, refused and shared storage.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {webModule} from './support/config.mjs';
import {recordOf} from './support/scoring.mjs';

const store = await webModule('high_score_store.js');
const {HighScoreCheckHigh, HighScoreCheckLow} = await webModule('constants.js');

// A Web Storage object in memory. `full`: setItem throws as a full storage
// does; `unreadable`: every call throws, as where a browser refuses storage;
// `forgetful`: setItem is taken and nothing is kept.
class MemoryStorage {
  constructor(items = {}, {full = false, unreadable = false, forgetful = false} = {}) {
    this.items = new Map(Object.entries(items));
    Object.assign(this, {full, unreadable, forgetful});
  }
  check() {
    if (this.unreadable) throw new Error('SecurityError: access denied');
  }
  getItem(key) {
    this.check();
    return this.items.has(key) ? this.items.get(key) : null;
  }
  setItem(key, value) {
    this.check();
    if (this.full) throw new Error('QuotaExceededError');
    if (!this.forgetful) this.items.set(key, String(value));
  }
  removeItem(key) {
    this.check();
    this.items.delete(key);
  }
}

const hex = (score) => recordOf(score).toString('hex');
const stored = (storage) => storage.items.get(store.storageKey) ?? null;

test('a record\'s bytes are the program\'s file, at the edges of its score', () => {
  for (const score
           of [0, 1, 40, HighScoreCheckLow, 0xffff, 0x10000, HighScoreCheckHigh * 0x10000,
               0xffffffff]) {
    assert.deepEqual(Buffer.from(store.recordOf(score)), recordOf(score), `score ${score}`);
    assert.equal(store.scoreOf(store.recordOf(score)), score);
  }
  for (const score of [-1, 0x100000000, 1.5, NaN, '40'])
    assert.throws(() => store.recordOf(score), RangeError, `score ${score}`);
});

test('bytes that are no record have no score', () => {
  const good = [...recordOf(4321)];
  const cases = [
    {what: 'one byte short', bytes: good.slice(0, 7)},
    {what: 'one byte more', bytes: [...good, 0]},
    {
      what: 'a first check word off by one bit',
      bytes: [...good.slice(0, 4), good[4] ^ 1, ...good.slice(5)]
    },
    {what: 'a second check word off by one bit', bytes: [...good.slice(0, 7), good[7] ^ 0x80]},
    {what: 'eight zero bytes', bytes: [0, 0, 0, 0, 0, 0, 0, 0]},
    {what: 'a value past a byte', bytes: [good[0] + 256, ...good.slice(1)]},
    {what: 'nothing', bytes: null},
  ];
  for (const {what, bytes} of cases) assert.equal(store.scoreOf(bytes), null, what);
  assert.equal(store.scoreOf(good), 4321);
});

// What a visit finds in the storage: a record gives its score, anything else
// is removed and the game starts with 0.
test('load: a stored record gives its score; anything else is removed', () => {
  const cases = [
    {what: 'a valid record', value: hex(4321), score: 4321, kept: true},
    {what: 'a valid record in capitals', value: hex(4321).toUpperCase(), score: 4321, kept: true},
    {what: 'text that is no record', value: 'not a high score', score: 0, kept: false},
    {what: 'a record whose check words fail', value: '3930000000000000', score: 0, kept: false},
    {what: 'a record cut short', value: hex(4321).slice(0, 12), score: 0, kept: false},
    {what: 'a record with more after it', value: hex(4321) + '00', score: 0, kept: false},
    {what: 'hex digits with a sign', value: '-' + hex(4321).slice(1), score: 0, kept: false},
    {what: 'the empty string', value: '', score: 0, kept: false},
  ];
  for (const {what, value, score, kept} of cases) {
    const storage = new MemoryStorage({[store.storageKey]: value, other: 'left alone'});
    assert.equal(store.load(storage), score, what);
    assert.equal(stored(storage), kept ? value : null, what);
    assert.equal(storage.items.get('other'), 'left alone', what);
  }
  assert.equal(store.load(new MemoryStorage()), 0, 'nothing stored');
  assert.equal(store.load(new MemoryStorage({}, {unreadable: true})), 0, 'storage refused');
  assert.equal(store.load(null), 0, 'no storage');
});

test('save: a record is stored only when it beats what the storage holds then', () => {
  const cases = [
    {what: 'nothing stored', before: null, score: 40, reason: 'stored', high: 40},
    {what: 'a lower record stored', before: hex(10), score: 40, reason: 'stored', high: 40},
    {what: 'the same score stored', before: hex(40), score: 40, reason: 'held', high: 40},
    {what: 'a better record stored', before: hex(100), score: 40, reason: 'held', high: 100},
    {what: 'a damaged value stored', before: 'garbage', score: 40, reason: 'stored', high: 40},
    {what: 'a record of 0 over nothing', before: null, score: 0, reason: 'stored', high: 0},
    {
      what: 'the highest score over one less',
      before: hex(0xfffffffe),
      score: 0xffffffff,
      reason: 'stored',
      high: 0xffffffff
    },
  ];
  for (const {what, before, score, reason, high} of cases) {
    const storage = new MemoryStorage(before === null ? {} : {[store.storageKey]: before});
    const result = store.save(storage, store.recordOf(score));
    assert.deepEqual(result, {kept: true, reason, high}, what);
    assert.equal(stored(storage), reason === 'stored' ? hex(score) : before, what);
  }
});

test('save: bytes that are no record change nothing', () => {
  const storage = new MemoryStorage({[store.storageKey]: hex(10)});
  const bytes = Buffer.from('3930000000000000', 'hex');
  assert.deepEqual(store.save(storage, bytes), {kept: false, reason: 'not-a-record', high: 10});
  assert.deepEqual(store.save(storage, recordOf(40).subarray(0, 7)).reason, 'not-a-record');
  assert.equal(stored(storage), hex(10));
});

// The player is told: the score to show is the game's own, and it is not kept.
test('save: a storage that refuses or cannot keep the record says so', () => {
  const cases = [
    {what: 'a full storage', storage: new MemoryStorage({}, {full: true})},
    {
      what: 'a full storage holding less',
      storage: new MemoryStorage({[store.storageKey]: hex(10)}, {full: true})
    },
    {what: 'a storage the browser refuses', storage: new MemoryStorage({}, {unreadable: true})},
    {what: 'a storage that keeps nothing', storage: new MemoryStorage({}, {forgetful: true})},
    {what: 'no storage at all', storage: null},
  ];
  for (const {what, storage} of cases) {
    assert.deepEqual(
        store.save(storage, recordOf(40)), {kept: false, reason: 'refused', high: 40}, what);
  }
});

// Two tabs share one storage: each started from the stored 10; A beat it
// with 50, then B ended with 30, which beats what B started from but not
// what the storage holds.
test('save: a second tab that beat only the old record keeps the first tab\'s', () => {
  const storage = new MemoryStorage({[store.storageKey]: hex(10)});
  assert.equal(store.load(storage), 10);
  assert.equal(store.load(storage), 10);
  assert.equal(store.save(storage, recordOf(50)).reason, 'stored');
  assert.deepEqual(store.save(storage, recordOf(30)), {kept: true, reason: 'held', high: 50});
  // The record B put on its drive at the start, saved again at its end.
  assert.equal(store.save(storage, recordOf(10)).reason, 'held');
  assert.equal(stored(storage), hex(50));
});

test('pageStorage: the global localStorage, or null where reaching it throws', () => {
  const descriptor = Object.getOwnPropertyDescriptor(globalThis, 'localStorage');
  try {
    const storage = new MemoryStorage();
    Object.defineProperty(globalThis, 'localStorage', {configurable: true, get: () => storage});
    assert.equal(store.pageStorage(), storage);
    Object.defineProperty(globalThis, 'localStorage', {
      configurable: true,
      get: () => {
        throw new Error('SecurityError: the page may not use storage');
      },
    });
    assert.equal(store.pageStorage(), null);
    assert.deepEqual(
        store.save(store.pageStorage(), recordOf(40)), {kept: false, reason: 'refused', high: 40});
  } finally {
    if (descriptor)
      Object.defineProperty(globalThis, 'localStorage', descriptor);
    else
      delete globalThis.localStorage;
  }
});
