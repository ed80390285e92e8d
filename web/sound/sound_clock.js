// Where the machine's sound events fall in the worklet's sample stream, by
// the desktop's rule (its audio output): machine time maps to renderer time
// (microseconds of samples made) through an offset, set when the first batch
// arrives so that sound made at machine time "now" plays one latency after
// the frame the renderer is about to make. The latency covers what can hold
// an event up on its way: the page's batching, the audio device's buffer and
// a margin for a late wake-up; so every event is known before its frame is
// made. The two clocks drift apart a little; the offset follows their
// average, and only once they have really moved apart.

export const SampleRate = 48000;
// Room for the page or the audio thread waking late, as on the desktop.
export const LatencyMarginUs = 5000;
// A drift of the audio clock against the machine's beyond this is taken up
// by moving the mapping.
const MaxDriftUs = 2000;
// A gap this large is not drift: the audio stood still while the machine
// ran (the browser had not yet let the sound start) or the other way round.
// The mapping starts afresh, as at the first batch.
const MaxJumpUs = 100000;

// Frame n covers [n, n + 1) / 48000 s, so an event belongs to the frame that
// holds its microsecond.
export function frameOf(timeUs) {
  return Math.floor((timeUs * 6) / 125);
}

export function framesToUs(frames) {
  return Math.floor((frames * 1000000) / SampleRate);
}

export class SoundClock {
  constructor(latencyUs) {
    this.latencyUs = latencyUs;
    this.offsetUs = 0;
    this.driftUs = 0;
    this.anchored = false;
    this.startUs = 0;
    this.lastUs = 0;
  }

  // A batch posted at machine time nowUs has arrived while the renderer is
  // about to make `frame`. True when the mapping was set or moved.
  arrive(nowUs, frame) {
    this.startUs = framesToUs(frame);
    const ideal = this.startUs + this.latencyUs - Math.floor(nowUs);
    if (!this.anchored || Math.abs(ideal - this.offsetUs) > MaxJumpUs) {
      this.offsetUs = ideal;
      this.driftUs = 0;
      this.anchored = true;
      return true;
    }
    // Batches come with jitter; follow their average.
    this.driftUs += Math.trunc((ideal - this.offsetUs - this.driftUs) / 32);
    if (Math.abs(this.driftUs) <= MaxDriftUs) return false;
    this.offsetUs += this.driftUs;
    this.driftUs = 0;
    return true;
  }

  // The frame for an event of the batch that arrived last. Late events (the
  // page was held up, the mapping moved) play at once, in order.
  place(timeUs) {
    let at = Math.floor(timeUs) + this.offsetUs;
    if (at < this.startUs) at = this.startUs;
    if (at < this.lastUs) at = this.lastUs;
    this.lastUs = at;
    return frameOf(at);
  }
}
