// Keys as DOS console input gives them (the core's KeyCode): a character's
// code, or 256 + the scan code of a key without one; a BIOS buffer of 15;
// and a PC keyboard's typematic repeat of the key held last (after 500 ms,
// 10.9 a second), whether held on the keyboard or on a touch button. The
// browser's own repeat has its own pace and is not passed on.
import {KeyBackspace, KeyBufferCapacity, KeyDel, KeyDown, KeyEnd, KeyEnter, KeyEsc, KeyF1, KeyHome, KeyIns, KeyLeft, KeyPgDn, KeyPgUp, KeyRight, KeyTab, KeyUp, TypematicDelayUs, TypematicIntervalUs} from '../constants.js';

const named = {
  Enter: KeyEnter,
  Escape: KeyEsc,
  Backspace: KeyBackspace,
  Tab: KeyTab,
  ArrowUp: KeyUp,
  ArrowDown: KeyDown,
  ArrowLeft: KeyLeft,
  ArrowRight: KeyRight,
  Home: KeyHome,
  End: KeyEnd,
  PageUp: KeyPgUp,
  PageDown: KeyPgDn,
  Insert: KeyIns,
  Delete: KeyDel,
};
// F1..F10 are scan codes one after another.
for (let i = 1; i <= 10; ++i) named['F' + i] = KeyF1 + i - 1;

const Capacity = KeyBufferCapacity;
const DelayMs = TypematicDelayUs / 1000;
const IntervalMs = TypematicIntervalUs / 1000;

// The KeyCode of a key-down, or 0 for one DOS has none for.
export function keyCodeOf(event) {
  if (event.altKey || event.metaKey) return 0;
  if (event.key in named) return named[event.key];
  if (event.key.length !== 1) return 0;
  const c = event.key.charCodeAt(0);
  if (event.ctrlKey) {
    const upper = event.key.toUpperCase().charCodeAt(0);
    return upper >= 65 && upper <= 90 ? upper - 64 : 0;
  }
  return c >= 0x20 && c < 0x7f ? c : 0;
}

export class Keyboard {
  // came(): a key entered the buffer.
  constructor(came) {
    this.came = came;
    this.buffer = [];
    this.held = null;  // {source, code, timer}
  }

  waiting() {
    return this.buffer.length;
  }

  take() {
    return this.buffer.shift() ?? 0;
  }

  push(code) {
    if (this.buffer.length === Capacity) return;
    this.buffer.push(code);
    this.came();
  }

  // A key goes down: it enters the buffer and repeats until let go or
  // another key goes down. `source` names the key or button.
  press(source, code) {
    this.letGo(this.held?.source);
    this.push(code);
    const held = {source, code, timer: 0};
    const repeat = () => {
      this.push(code);
      held.timer = setTimeout(repeat, IntervalMs);
    };
    held.timer = setTimeout(repeat, DelayMs);
    this.held = held;
  }

  letGo(source) {
    if (!this.held || this.held.source !== source) return;
    clearTimeout(this.held.timer);
    this.held = null;
  }

  // The page lost the keyboard, or out of sight: nothing stays held.
  letGoAll() {
    this.letGo(this.held?.source);
  }
}
