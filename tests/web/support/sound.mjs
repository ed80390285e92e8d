// The page's sound beside the desktop's: the sound events of a headless run,
// in the page's batch format, rendered natively by the desktop's renderer
// (render_events) and in the browser by the page's worklet through an
// OfflineAudioContext, so that both give 16-bit samples to compare.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {config, webModule} from './config.mjs';
import {run} from './page.mjs';

const {
  SampleRate,
  SoundEventAAt,
  SoundEventBAt,
  SoundEventBytes,
  SoundEventTargetAt,
  SoundEventTimeAt,
  TargetMidi,
  TargetOplAdlib
} = await webModule('constants.js');
export {SampleRate};

// The frame that holds machine µs timeUs.
export function frameOf(timeUs) {
  return Math.floor((timeUs * SampleRate) / 1000000);
}

// Headless key scripts of a game whose first song plays from about one
// second on: fast machine and OPL-2 at 388h, or General MIDI through the
// MPU-401 at 330h, then the title.
export const oplGame = '100:Enter 200:Down 300:Enter 400:y 1000:Space';
export const midiGame = '100:Enter 200:Down 300:Down 400:Enter 500:Enter 600:y 1200:Space';

// Every port write of a headless run with these keys: {us, port, value}.
export function headlessPorts(keys, untilMs) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'krambolo-ports-'));
  try {
    try {
      execFileSync(
          config.binary,
          ['--headless', '--keys', keys, '--until', String(untilMs), '--ports', 'ports.log'],
          {cwd: dir, stdio: 'ignore'});
    } catch (e) {
      if (e.status !== 124) throw e;
    }
    return fs.readFileSync(path.join(dir, 'ports.log'), 'utf8').trim().split('\n').map((line) => {
      const [us, port, value] = line.split(' ');
      return {us: Number(us), port: parseInt(port, 16), value: parseInt(value, 16)};
    });
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

// The Adlib card's register writes (an index at 388h, then its value at
// 389h), as the virtual PC's card makes them: {us, target, a, b}.
export function adlibEvents(ports) {
  const events = [];
  let index = 0;
  for (const {us, port, value} of ports) {
    if (port === 0x388) index = value;
    if (port === 0x389) events.push({us, target: TargetOplAdlib, a: index, b: value});
  }
  return events;
}

// The MIDI bytes the MPU-401 passes on in UART mode: every byte written to
// its data port 330h.
export function mpuEvents(ports) {
  return ports.filter((p) => p.port === 0x330)
      .map(({us, value}) => ({us, target: TargetMidi, a: value, b: 0}));
}

export function packEvents(events, shiftUs = 0) {
  const bytes = Buffer.alloc(events.length * SoundEventBytes);
  events.forEach((e, i) => {
    const at = i * SoundEventBytes;
    bytes.writeDoubleLE(e.us + shiftUs, at + SoundEventTimeAt);
    bytes[at + SoundEventTargetAt] = e.target;
    bytes[at + SoundEventAAt] = e.a;
    bytes[at + SoundEventBAt] = e.b;
  });
  return bytes;
}

// The desktop renderer's first `frames` frames for the events, interleaved.
// dry: General MIDI without reverb and chorus.
export function renderNative(events, frames, {shiftUs = 0, soundfont = null, dry = false} = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'krambolo-render-'));
  try {
    fs.writeFileSync(path.join(dir, 'events'), packEvents(events, shiftUs));
    const args = [path.join(dir, 'events'), String(frames), path.join(dir, 'out')];
    if (soundfont) args.push('--soundfont', soundfont);
    if (dry) args.push('--dry');
    execFileSync(config.renderEvents, args, {stdio: 'inherit'});
    const out = fs.readFileSync(path.join(dir, 'out'));
    return new Int16Array(out.buffer, out.byteOffset, out.length / 2);
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

// The page's worklet, in an OfflineAudioContext, given the events as one
// batch posted at machine time nowUs: its first `frames` frames as 16-bit
// samples, interleaved, and the offset it mapped machine time with.
// `options` go to open_page_sound. General MIDI's synthesiser is loaded
// before the first frame is made, or with `midiFrom` (a multiple of 128)
// the rendering goes on without it and waits at that frame for it.
export async function renderInPage(page, events, frames, nowUs, options = {}, midiFrom = null) {
  const result = await run(page, async ({batch, frames, nowUs, options, midiFrom}) => {
    const {open_page_sound} = await import('/sound/page_sound.js');
    const {SampleRate} = await import('/constants.js');
    const context = new OfflineAudioContext(2, frames, SampleRate);
    const sound = await open_page_sound({...options, context});
    const clock = new Promise((resolve) => {
      sound.node.port.addEventListener(
          'message', (e) => e.data.type === 'clock' && resolve(e.data.offsetUs));
    });
    const bytes = Uint8Array.from(atob(batch), (c) => c.charCodeAt(0));
    sound.events(bytes.buffer, nowUs);
    // The worklet maps the batch when its message arrives, at the frame it is
    // about to make: it must have it before rendering starts, or the mapping
    // lands wherever the render has got to by then.
    const offsetUs = await clock;
    if (midiFrom !== null) {
      context.suspend(midiFrom / SampleRate).then(async () => {
        await sound.midi;
        await context.resume();
      });
    } else if (sound.midi) {
      await sound.midi;
    }
    const rendered = await context.startRendering();
    const left = rendered.getChannelData(0);
    const right = rendered.getChannelData(1);
    const samples = new Int16Array(frames * 2);
    for (let i = 0; i < frames; ++i) {
      samples[2 * i] = Math.round(left[i] * 32768);
      samples[2 * i + 1] = Math.round(right[i] * 32768);
    }
    let text = '';
    const raw = new Uint8Array(samples.buffer);
    for (let i = 0; i < raw.length; i += 0x8000)
      text += String.fromCharCode(...raw.subarray(i, i + 0x8000));
    return {samples: btoa(text), offsetUs};
  }, {batch: packEvents(events).toString('base64'), frames, nowUs, options, midiFrom});
  const raw = Buffer.from(result.samples, 'base64');
  return {
    samples: new Int16Array(raw.buffer, raw.byteOffset, raw.length / 2),
    offsetUs: result.offsetUs
  };
}

// Pearson's correlation of two equally long sample arrays.
export function correlation(a, b) {
  let ma = 0;
  let mb = 0;
  for (let i = 0; i < a.length; ++i) {
    ma += a[i];
    mb += b[i];
  }
  ma /= a.length;
  mb /= b.length;
  let ab = 0;
  let aa = 0;
  let bb = 0;
  for (let i = 0; i < a.length; ++i) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) ** 2;
    bb += (b[i] - mb) ** 2;
  }
  return ab / Math.sqrt(aa * bb);
}

export function rms(samples) {
  let sum = 0;
  for (const s of samples) sum += s * s;
  return Math.sqrt(sum / samples.length);
}

// In the page, the page's sound playing in real time as the page will play
// it: the events posted in batches once a retrace (14 ms), each batch once
// the machine's clock, which starts now, has passed its events.
// window.kramboloSound is the sound; window.kramboloFed turns true after the
// last batch.
export async function playInPage(page, events, options = {}) {
  await run(page, async ({batch, options}) => {
    const {open_page_sound} = await import('/sound/page_sound.js');
    const sound = await open_page_sound(options);
    window.kramboloSound = sound;
    window.kramboloFed = false;
    const bytes = Uint8Array.from(atob(batch), (c) => c.charCodeAt(0));
    const view = new DataView(bytes.buffer);
    const count = bytes.length / 16;
    const first = count > 0 ? view.getFloat64(0, true) : 0;
    let next = 0;
    const startMs = performance.now();
    const post = () => {
      const nowUs = first + (performance.now() - startMs) * 1000;
      let end = next;
      while (end < count && view.getFloat64(end * 16, true) <= nowUs) ++end;
      if (end > next) sound.events(bytes.buffer.slice(next * 16, end * 16), nowUs);
      next = end;
      if (next < count)
        setTimeout(post, 14);
      else
        window.kramboloFed = true;
    };
    post();
  }, {batch: packEvents(events).toString('base64'), options});
}
