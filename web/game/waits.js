// The game's one wait at a time: until a moment of the machine's clock, or
// earlier when a key comes in (if the wait asks for that). A stopped clock
// (a hidden page) ends no wait; the wait goes on once it runs again.
export class Waits {
  constructor(clock) {
    this.clock = clock;
    this.pending = null;
    this.timer = 0;
  }

  // Resolves once the clock reaches deadlineUs, or a key comes.
  until(deadlineUs, untilKey) {
    return new Promise((resolve) => {
      this.pending = {deadlineUs, untilKey, resolve};
      this.schedule();
    });
  }

  end() {
    const {resolve} = this.pending;
    this.pending = null;
    clearTimeout(this.timer);
    resolve();
  }

  schedule() {
    clearTimeout(this.timer);
    if (!this.pending || !this.clock.running) return;
    const aheadUs = this.pending.deadlineUs - this.clock.nowUs();
    if (aheadUs <= 0) {
      this.end();
      return;
    }
    // The browser's timers fire on whole milliseconds, never early; a clock
    // that runs faster than the page's (a recording watched at ×4) gets
    // there sooner.
    this.timer =
        setTimeout(() => this.schedule(), Math.ceil(aheadUs / 1000 / (this.clock.rate ?? 1)));
  }

  // The wait is given up: it never ends, and the module that waits on it
  // never runs again.
  abandon() {
    this.pending = null;
    clearTimeout(this.timer);
  }

  keyCame() {
    if (this.pending?.untilKey) this.end();
  }

  // The clock runs again: the wait's moment is as far off as it was.
  clockGoes() {
    this.schedule();
  }
}
