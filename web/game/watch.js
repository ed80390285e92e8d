// Watching a recording in the page: a session's file (chosen, dropped, or
// beside the page) played back by the game's module on the page's canvas,
// with its sound, paused, at ×1, ×2 or ×4, and from its start again. The
// module checks the recording and plays it as `krambolo --replay` does, on
// the machine it names; the page inflates its events (the browser's own
// zlib) and says what the module found: a recording it refused, or whether
// the game it showed reached the recorded end. Loaded only when asked for.
import {ExitReplayDiverged, SessionHeaderLength, SessionMaxEventBytes, SessionMaxFileBytes} from '../constants.js';
import createGame from '../krambolo-game.js';

import {makeMachine} from './machine.js';
import {tellMidi} from './problem.js';
import {Screen} from './screen.js';
import {openPageSound} from './sound.js';
import {Waits} from './waits.js';

// How the page's inflation of the events came out (page.h's WatchedInflation).
const Whole = 0;
const Damaged = 1;
const TooLong = 2;

// The events after the header, inflated, at most SessionMaxEventBytes.
export async function inflateEvents(file) {
  if (file.length < SessionHeaderLength) return {events: new Uint8Array(0), inflated: Damaged};
  const stream = new Blob([file.subarray(SessionHeaderLength)])
                     .stream()
                     .pipeThrough(new DecompressionStream('deflate'));
  const reader = stream.getReader();
  const chunks = [];
  let size = 0;
  try {
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      size += value.length;
      if (size > SessionMaxEventBytes) {
        reader.cancel().catch(() => {});
        return {events: new Uint8Array(0), inflated: TooLong};
      }
      chunks.push(value);
    }
  } catch (e) {
    // Cut off, broken, or bytes after the stream's end.
    return {events: new Uint8Array(0), inflated: Damaged};
  }
  const events = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    events.set(chunk, at);
    at += chunk.length;
  }
  return {events, inflated: Whole};
}

// The watching's clock: the page's own, at the chosen rate, standing while
// paused or hidden. It runs on across a start again, so the sound's times
// never go back.
export class WatchClock {
  constructor(hidden) {
    this.baseUs = 0;
    this.since = null;
    this.rate = 1;
    this.holds = new Set(hidden ? ['hidden'] : []);
    if (this.holds.size === 0) this.since = performance.now();
  }

  nowUs() {
    return this.baseUs +
        (this.since === null ? 0 : (performance.now() - this.since) * 1000 * this.rate);
  }

  get running() {
    return this.holds.size === 0;
  }

  // Folds the time so far into the base, from which the clock goes on.
  settle() {
    this.baseUs = this.nowUs();
    this.since = this.running ? performance.now() : null;
  }

  hold(reason) {
    this.settle();
    this.holds.add(reason);
    this.since = null;
  }

  release(reason) {
    this.holds.delete(reason);
    this.settle();
  }

  setRate(rate) {
    this.settle();
    this.rate = rate;
  }

  stop() {
    this.hold('hidden');
  }

  go() {
    this.release('hidden');
  }
}

const encoder = new TextEncoder();

// One watching: the recording's file and name, the page's elements; `ended`
// and `refused` tell the page what came of it.
export class Watching {
  constructor({file, name, canvas, frame, tell}) {
    this.file = file;
    this.name = name;
    this.canvas = canvas;
    this.frame = frame;
    this.tell = tell;
    this.clock = new WatchClock(document.hidden);
    this.paused = false;
    this.sound = null;
    // The sound's events until it is open, in order (null: it never opens).
    this.early = [];
    this.soundAllowed = false;
    this.run = null;
    this.inflation = null;
    this.onVisibility = () => this.followVisibility();
    document.addEventListener('visibilitychange', this.onVisibility);
  }

  async start() {
    if (this.file.length > SessionMaxFileBytes) {
      this.tell('refused', `cannot read ${this.name}: longer than any recorded session`);
      return;
    }
    this.inflation ??= await inflateEvents(this.file);
    await this.playFromStart();
  }

  soundEvents(batch, nowUs) {
    if (this.sound)
      this.sound.events(batch, nowUs);
    else
      this.early?.push([batch, nowUs]);
  }

  // Opened once the first picture shows, as the game's own sound is.
  openSound() {
    openPageSound({base: new URL('.', import.meta.url), midi_status: tellMidi})
        .then((opened) => {
          this.sound = opened;
          for (const [batch, nowUs] of this.early) opened.events(batch, nowUs);
          this.early = [];
          this.followSound();
        })
        .catch((e) => {
          // No sound to wait for: its events go.
          this.early = null;
          console.warn('the recording plays without sound:', e.message);
        });
  }

  // The sound plays at ×1 alone, while the page shows: faster, its events
  // would come quicker than it plays them.
  followSound() {
    if (!this.sound) return;
    if (this.soundAllowed && !this.paused && this.clock.rate === 1 && this.clock.running &&
        this.run?.playing)
      this.sound.resume();
    else
      this.sound.suspend();
  }

  allowSound() {
    this.soundAllowed = true;
    this.followSound();
  }

  followVisibility() {
    if (document.hidden)
      this.clock.stop();
    else
      this.clock.go();
    this.run?.waits.clockGoes();
    this.followSound();
  }

  setRate(rate) {
    this.clock.setRate(rate);
    this.run?.waits.clockGoes();
    this.followSound();
  }

  setPaused(paused) {
    this.paused = paused;
    if (paused)
      this.clock.hold('paused');
    else
      this.clock.release('paused');
    this.run?.waits.clockGoes();
    this.followSound();
  }

  // A new module plays the recording from its first event; the one before
  // it, if any, never runs again.
  async playFromStart() {
    this.abandonRun();
    const waits = new Waits(this.clock);
    const run = {waits, playing: true, textMode: false, errors: []};
    this.frame.dataset.picture = 'game';
    this.run = run;
    const live = () => this.run === run;
    const screen = new Screen(this.canvas);
    const {events, inflated} = this.inflation;
    const machine = makeMachine({
      clock: this.clock,
      waits,
      keyboard: {waiting: () => 0, take: () => 0},
      // The last picture of the game stays when the program goes back to
      // text mode on its way out, which clears it.
      screen: {show: (heap, rgba) => live() && !run.textMode && screen.show(heap, rgba)},
      sound: {events: (batch, nowUs) => live() && this.soundEvents(batch, nowUs)},
      videoMode: (mode) => {
        run.textMode = mode !== 0x13;
      },
      recorded: () => {},
      ended: (code) => {
        if (!live()) return;
        run.playing = false;
        this.followSound();
        const why = run.errors.map((line) => line.replace(/^krambolo: /, '')).join(' ');
        if (code === ExitReplayDiverged)
          this.tell(
              'unverified',
              `Not verified: ${why || 'the game went another way than the recorded one'}.`);
        else
          // A recording that stopped at its bound is verified to there, and
          // the replay's line says so.
          this.tell('verified', `Verified: ${why || 'the game reached the recorded end'}.`);
      },
      watched: {parts: [this.file, events, encoder.encode(this.name)], inflated},
      refused: (reason) => {
        if (live()) this.tell('refused', `${reason}.`);
      },
    });
    this.tell('playing', `Watching ${this.name}.`);
    await createGame({
      machine,
      // The replay's lines: what it found at the end.
      printErr: (line) => run.errors.push(line),
      print: () => {},
      onAbort: (what) => {
        if (live()) this.tell('refused', `The recording could not be played: ${what}.`);
      },
    });
    if (!this.soundOpening && live() && run.playing) {
      this.soundOpening = true;
      this.openSound();
    }
  }

  abandonRun() {
    if (!this.run) return;
    this.run.waits.abandon();
    this.run = null;
  }

  // The watching ends: its module stops and its sound holds.
  close() {
    this.abandonRun();
    this.sound?.suspend();
    document.removeEventListener('visibilitychange', this.onVisibility);
  }
}
