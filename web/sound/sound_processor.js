// The page's sound in one AudioWorklet processor, as the desktop's
// SoundRenderer makes it: the virtual PC's timed events, each applied at its
// own frame, to three emulated OPL-2 chips (opl.wasm) and one General MIDI
// synthesiser, mixed in 32 bits and saturated to 16, 48 kHz stereo. Where
// each event falls is the desktop's own clock (opl.wasm's clock_*).
import {SoundEventAAt, SoundEventBAt, SoundEventBytes, SoundEventTargetAt, SoundEventTimeAt, TargetMidi} from '../constants.js';

import {MidiSynth} from './midi_synth.js';

function saturate(v) {
  return v > 32767 ? 32767 : v < -32768 ? -32768 : v;
}

class SoundProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const {wasm, latencyUs} = options.processorOptions;
    const instance = new WebAssembly.Instance(new WebAssembly.Module(wasm), {
      wasi_snapshot_preview1: {proc_exit() {}},
    });
    this.opl = instance.exports;
    this.opl._initialize?.();
    this.opl.opl_reset();
    this.mix = new Int32Array(this.opl.memory.buffer, this.opl.mix_buffer(), 128 * 2);
    this.opl.clock_start(latencyUs);
    // Events not yet due, in time order: frame, then target, a, b.
    this.frames = [];
    this.kinds = [];
    this.head = 0;
    this.oplActive = false;
    this.synth = new MidiSynth();
    this.port.onmessage = (event) => this.receive(event.data);
  }

  receive(message) {
    if (message.type === 'events') {
      this.take(message.batch, message.nowUs);
    } else if (message.type === 'synth') {
      this.synth.load(message.soundfont, message.effects)
          .then(
              () => this.port.postMessage({type: 'midi'}),
              (e) => this.port.postMessage({type: 'midi', error: String(e?.message ?? e)}));
    }
  }

  take(batch, nowUs) {
    if (this.opl.clock_arrive(nowUs, currentFrame))
      this.port.postMessage({type: 'clock', offsetUs: this.opl.clock_offset()});
    const view = new DataView(batch);
    for (let p = 0; p + SoundEventBytes <= batch.byteLength; p += SoundEventBytes) {
      this.frames.push(this.opl.clock_place(view.getFloat64(p + SoundEventTimeAt, true)));
      this.kinds.push(
          view.getUint8(p + SoundEventTargetAt) | view.getUint8(p + SoundEventAAt) << 8 |
          view.getUint8(p + SoundEventBAt) << 16);
    }
  }

  apply(kind) {
    const target = kind & 0xff;
    if (target < TargetMidi) {
      this.opl.opl_write(target, kind >> 8 & 0xff, kind >> 16 & 0xff);
      this.oplActive = true;
    } else if (target === TargetMidi) {
      const message = this.opl.midi_feed(kind >> 8 & 0xff);
      if (message !== 0) this.synth.message(message);
    }
  }

  // Frames [from, from + count) of the quantum.
  renderSpan(left, right, from, count) {
    const midi = this.synth.active ? this.synth.render(count) : null;
    if (!this.oplActive && !midi) return;  // the output starts as silence
    const mix = this.mix;
    if (this.oplActive) {
      this.opl.opl_render(count);
    } else {
      mix.fill(0, 0, count * 2);
    }
    for (let i = 0; i < count; ++i) {
      let l = mix[2 * i];
      let r = mix[2 * i + 1];
      if (midi) {
        // As the desktop converts FluidSynth's floats: clamped, then cut
        // toward zero.
        l += Math.trunc(Math.min(2, Math.max(-2, midi[0][i])) * 32768);
        r += Math.trunc(Math.min(2, Math.max(-2, midi[1][i])) * 32768);
      }
      left[from + i] = saturate(l) / 32768;
      right[from + i] = saturate(r) / 32768;
    }
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    const frames = left.length;
    const base = currentFrame;
    let done = 0;
    while (done < frames) {
      // Everything due at or before the frame about to be made first.
      while (this.head < this.frames.length && this.frames[this.head] <= base + done)
        this.apply(this.kinds[this.head++]);
      let count = frames - done;
      if (this.head < this.frames.length)
        count = Math.min(count, this.frames[this.head] - (base + done));
      this.renderSpan(left, right, done, count);
      done += count;
    }
    if (this.head > 4096 || this.head === this.frames.length) {
      this.frames.splice(0, this.head);
      this.kinds.splice(0, this.head);
      this.head = 0;
    }
    return true;
  }
}

registerProcessor('krambolo-sound', SoundProcessor);
