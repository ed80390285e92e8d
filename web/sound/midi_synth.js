// General MIDI in the sound worklet: FluidSynth through js-synthesizer's
// Synthesizer, whose scripts the page adds to the worklet only once General
// MIDI plays, with the soundfont the page hands over, set as the desktop
// sets it (its gain; FluidSynth's own reverb and chorus).
import {MidiGain} from '../constants.js';

// Messages kept while the soundfont is on its way: a song's set-up (its
// programs, volumes, controllers). Notes are not kept: their moment passes.
const MaxKept = 4096;

function isNote(status) {
  const kind = status & 0xf0;
  return kind === 0x80 || kind === 0x90 || kind === 0xa0;
}

export class MidiSynth {
  constructor() {
    this.synth = null;
    this.kept = [];
    // FluidSynth runs from its first message on, as on the desktop: it
    // starts what it is told at the next of its own 64-frame blocks, counted
    // from there.
    this.active = false;
    this.left = new Float32Array(128);
    this.right = new Float32Array(128);
  }

  // effects false: reverb and chorus off, a dry signal.
  async load(soundfont, effects) {
    const {Synthesizer} = globalThis.JSSynth;
    await Synthesizer.waitForWasmInitialized();
    const synth = new Synthesizer();
    synth.init(
        sampleRate,
        effects ? {initialGain: MidiGain} :
                  {initialGain: MidiGain, reverbActive: false, chorusActive: false});
    const font = synth.getSFontObject(await synth.loadSFont(soundfont));
    if (!font || font.getPresetIterable()[Symbol.iterator]().next().done)
      throw new Error('the soundfont holds no instrument');
    this.synth = synth;
    for (const message of this.kept) this.apply(message);
    this.kept = [];
  }

  // A channel message as status | data1 << 8 | data2 << 16.
  message(message) {
    if (this.synth) {
      this.apply(message);
    } else if (!isNote(message & 0xff) && this.kept.length < MaxKept) {
      this.kept.push(message);
    }
  }

  apply(message) {
    const synth = this.synth;
    const channel = message & 0x0f;
    const data1 = message >> 8 & 0x7f;
    const data2 = message >> 16 & 0x7f;
    this.active = true;
    switch (message & 0xf0) {
      case 0x80:
        synth.midiNoteOff(channel, data1);
        break;
      case 0x90:
        // Velocity 0 is how running-status streams end their notes.
        if (data2 === 0)
          synth.midiNoteOff(channel, data1);
        else
          synth.midiNoteOn(channel, data1, data2);
        break;
      case 0xa0:
        synth.midiKeyPressure(channel, data1, data2);
        break;
      case 0xb0:
        synth.midiControl(channel, data1, data2);
        break;
      case 0xc0:
        synth.midiProgramChange(channel, data1);
        break;
      case 0xd0:
        synth.midiChannelPressure(channel, data1);
        break;
      case 0xe0:
        synth.midiPitchBend(channel, data1 | data2 << 7);
        break;
    }
  }

  // The next frames (at most 128), left and right.
  render(count) {
    const out = [this.left.subarray(0, count), this.right.subarray(0, count)];
    this.synth.render(out);
    return out;
  }
}
