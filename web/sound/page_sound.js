// The page's sound: one AudioWorklet (sound_processor.js) that renders the
// virtual PC's timed sound events as the desktop does. The page hands it
// batches of events as the machine makes them; the browser lets the sound
// start only after the player's first key or tap, and the page holds it
// while it is hidden.
//
//   const sound = await open_page_sound();
//   sound.events(batch, now_us);  // batch: ArrayBuffer of 16-byte events
//   sound.suspend(); sound.resume();
//
// options.midi_status(status) follows General MIDI from its first byte on:
// {state: 'loading', done, total} as the soundfont comes in (total null
// where the server gives no size), {state: 'playing'} once it plays, or
// {state: 'silent', reason} when it cannot play: reason 'unreachable' (no
// answer: offline, and the file was never kept), 'missing' (the server has
// no such file) or 'damaged' (its bytes are no whole soundfont).
//
// An event is float64 time_us (the machine's virtual µs), uint8 target (0:
// the OPL-2 at 388h, 1 and 2: an OPL2LPT on LPT1 or LPT2, 3: a MIDI byte),
// uint8 a (OPL register or MIDI byte), uint8 b (OPL value) and five zero
// bytes, little-endian; events come in time order, batch after batch, and
// now_us is the machine's time when the batch is posted.
import {FramePeriodUs, LatencyMarginUs, SampleRate, SoundEventBytes, SoundEventTargetAt, TargetMidi} from '../constants.js';

const folder = new URL('./', import.meta.url);

// How often the page posts a batch, by default once a retrace (70.086 Hz):
// an event waits that long at most before the worklet knows of it.
const DefaultBatchPeriodUs = FramePeriodUs;

function hasMidi(batch) {
  const bytes = new Uint8Array(batch);
  for (let p = SoundEventTargetAt; p < bytes.length; p += SoundEventBytes)
    if (bytes[p] === TargetMidi) return true;
  return false;
}

// A failure with its reason for midi_status.
class SoundFileError extends Error {
  constructor(reason, message) {
    super(message);
    this.reason = reason;
  }
}

// The response's bytes as they come in, through progress(done, total);
// total is null where the response gives no length of those bytes (none,
// or that of a compressed body). The game's page counts the game's file by
// it too.
export function counted_response(response, progress) {
  const length = Number(response.headers.get('content-length'));
  const total = length > 0 && !response.headers.get('content-encoding') ? length : null;
  let done = 0;
  progress(done, total);
  const body = response.body.pipeThrough(new TransformStream({
    transform(chunk, controller) {
      done += chunk.byteLength;
      progress(done, total);
      controller.enqueue(chunk);
    },
  }));
  return new Response(body, {headers: response.headers});
}

// The file's bytes; progress(done, total), if given, as they come in.
async function fetchBytes(name, progress = null) {
  let response;
  try {
    response = await fetch(new URL(name, folder));
  } catch (e) {
    throw new SoundFileError('unreachable', `${name}: ${e.message}`);
  }
  if (!response.ok)
    throw new SoundFileError('missing', `${name}: ${response.status} ${response.statusText}`);
  return (progress ? counted_response(response, progress) : response).arrayBuffer();
}

// A soundfont is one RIFF chunk of form "sfbk" whose size is the rest of
// the file, holding the lists INFO, sdta and pdta end to end: an empty, cut
// or foreign file, or one whose layout is damaged, fails here (FluidSynth
// takes some such files without a word, and plays nothing).
function isSoundfont(bytes) {
  if (bytes.byteLength < 12) return false;
  const view = new DataView(bytes);
  const tag = (at) => String.fromCharCode(...new Uint8Array(bytes, at, 4));
  if (tag(0) !== 'RIFF' || tag(8) !== 'sfbk' || view.getUint32(4, true) + 8 !== bytes.byteLength)
    return false;
  const lists = [];
  let at = 12;
  while (at + 12 <= bytes.byteLength && tag(at) === 'LIST') {
    lists.push(tag(at + 8));
    at += 8 + view.getUint32(at + 4, true);
  }
  return at === bytes.byteLength && lists.join() === 'INFO,sdta,pdta';
}

// options.context: the audio context to play in (by default a new 48 kHz
// one, started once the player has pressed a key or tapped and the machine
// has made sound); options.destination: the
// node to play into (the context's speakers); options.batch_period_us: how
// often the page posts events; options.effects: false turns General MIDI's
// reverb and chorus off (a dry signal).
export async function open_page_sound(options = {}) {
  // The playback hint: the device's buffer twice as long (21 ms, not 10, in
  // Chromium), so the audio thread wakes half as often; the latency below
  // follows it, as the desktop's follows its device's buffer.
  const context =
      options.context ?? new AudioContext({sampleRate: SampleRate, latencyHint: 'playback'});
  const [wasm] = await Promise.all([
    fetchBytes('opl.wasm'), context.audioWorklet.addModule(new URL('sound_processor.js', folder))
  ]);
  // The desktop's rule: one buffer of the audio device (an offline context
  // has none but its render quantum) and a margin, and here also the time
  // an event can wait for its batch.
  const deviceUs = Math.round((context.baseLatency ?? 128 / SampleRate) * 1e6);
  const latencyUs = deviceUs + (options.batch_period_us ?? DefaultBatchPeriodUs) + LatencyMarginUs;
  const node = new AudioWorkletNode(context, 'krambolo-sound', {
    numberOfInputs: 0,
    numberOfOutputs: 1,
    outputChannelCount: [2],
    processorOptions: {wasm, latencyUs},
  });
  node.connect(options.destination ?? context.destination);

  // General MIDI's synthesiser and soundfont (several MB) come only once
  // the machine sends its first MIDI byte; the worklet keeps the song's
  // set-up messages that arrive meanwhile. Resolves once it plays.
  let midi = null;
  let midiDone = null;
  const midiStatus = options.midi_status ?? (() => {});
  const addScript = async (name) => {
    try {
      await context.audioWorklet.addModule(new URL(name, folder));
    } catch (e) {
      // The worklet tells no status: a script that did not come, or came wrong.
      const answer = await fetch(new URL(name, folder), {method: 'HEAD'}).catch(() => null);
      let reason = 'unreachable';
      if (answer) reason = answer.ok ? 'damaged' : 'missing';
      throw new SoundFileError(reason, `${name}: ${e}`);
    }
  };
  const loadMidi = async () => {
    // The soundfont, several MB, comes in while the synthesiser's scripts do.
    const progress = (done, total) => midiStatus({state: 'loading', done, total});
    const [soundfont] = await Promise.all([
      fetchBytes('TimGM6mb.sf2', progress),
      addScript('libfluidsynth-2.4.6.js').then(() => addScript('js-synthesizer.worklet.min.js')),
    ]);
    if (!isSoundfont(soundfont))
      throw new SoundFileError('damaged', 'TimGM6mb.sf2: no whole soundfont');
    const loaded = new Promise((resolve) => midiDone = resolve);
    node.port.postMessage(
        {type: 'synth', soundfont, effects: options.effects ?? true}, [soundfont]);
    const {error} = await loaded;
    if (error) throw new SoundFileError('damaged', `General MIDI: ${error}`);
    midiStatus({state: 'playing'});
  };

  const sound = {
    context,
    node,
    latency_us: latencyUs,
    // Renderer µs minus machine µs, as the worklet last set it.
    offset_us: null,
    // null until General MIDI is asked for, then the promise of its start.
    get midi() {
      return midi;
    },
    events(batch, nowUs) {
      if (!midi && hasMidi(batch)) {
        midi = loadMidi();
        midi.catch((e) => {
          console.error(`krambolo: ${e.message}; General MIDI is silent`);
          midiStatus({state: 'silent', reason: e.reason ?? 'damaged'});
        });
      }
      node.port.postMessage({type: 'events', batch, nowUs});
      if (!heard && batch.byteLength > 0) {
        heard = true;
        play();
      }
    },
    suspend() {
      hidden = true;
      if (realTime && context.state === 'running') context.suspend().catch(() => {});
    },
    resume() {
      hidden = false;
      play();
    },
  };
  node.port.onmessage = (event) => {
    if (event.data.type === 'clock') sound.offset_us = event.data.offsetUs;
    if (event.data.type === 'midi') midiDone?.(event.data);
  };

  // Browsers start a page's sound only after the player's key or tap (a
  // touch screen's counts on pointerup, not pointerdown). A running audio
  // context costs the browser a few percent of a core even when silent, so
  // it runs only once the machine has made sound, and not while hidden.
  const realTime = typeof AudioContext === 'function' && context instanceof AudioContext;
  let hidden = false;
  let heard = false;
  let gesture = !realTime || context.state === 'running';
  function play() {
    if (realTime && gesture && heard && !hidden && context.state === 'suspended')
      context.resume().catch(() => {});
  }
  if (realTime) {
    if (context.state === 'running') context.suspend().catch(() => {});
    const start = () => {
      gesture = true;
      play();
    };
    window.addEventListener('keydown', start, true);
    window.addEventListener('pointerup', start, true);
  }
  return sound;
}
