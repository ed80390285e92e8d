// The machine's clock: the page's own, less every moment the page was out of
// sight, so a hidden page's game stands still and goes on where it was.
export class MachineClock {
  constructor(hidden) {
    this.hiddenMs = 0;
    this.hiddenSince = hidden ? performance.now() : null;
  }

  nowUs() {
    return ((this.hiddenSince ?? performance.now()) - this.hiddenMs) * 1000;
  }

  get running() {
    return this.hiddenSince === null;
  }

  stop() {
    if (this.hiddenSince === null) this.hiddenSince = performance.now();
  }

  go() {
    if (this.hiddenSince === null) return;
    this.hiddenMs += performance.now() - this.hiddenSince;
    this.hiddenSince = null;
  }
}
