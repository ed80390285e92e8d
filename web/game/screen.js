// The game's 320x200 picture on the page's canvas: the framebuffer's palette
// indices through the DAC, drawn at the display's next frame and only when
// the game changed something since the last drawing. The game runs only
// between its waits, and the page draws only while it waits, so every
// picture drawn is a whole frame.
const Width = 320;
const Height = 200;

// A 6-bit DAC component over 0..255, so that 63 is full intensity.
function widen(c) {
  return (c << 2) | (c >> 4);
}

function sameBytes(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) {
    if (a[i] !== b[i]) return false;
  }
  return true;
}

export class Screen {
  constructor(canvas) {
    canvas.width = Width;
    canvas.height = Height;
    this.context = canvas.getContext('2d', {alpha: false});
    this.image = this.context.createImageData(Width, Height);
    this.pixels = new Uint32Array(this.image.data.buffer);
    this.palette = new Uint32Array(256);
    this.memory = null;
    this.drawing = false;
    this.drawn = false;
    this.shown = null;  // the indices and DAC last drawn
  }

  // The game's memory and where in it the screen lies; asks for a drawing
  // when the change flag is set.
  show(heap, pixels, dac, changed) {
    this.memory = {heap, pixels, dac, changed};
    // The first picture at once: the page shows nothing until it comes.
    if (!this.drawn && heap[changed] !== 0) {
      this.drawn = true;
      this.draw();
    }
    if (heap[changed] !== 0 && !this.drawing) {
      this.drawing = true;
      requestAnimationFrame(() => this.draw());
    }
  }

  draw() {
    this.drawing = false;
    const {heap, pixels, dac, changed} = this.memory;
    heap[changed] = 0;
    for (let i = 0; i < 256; ++i) {
      const r = widen(heap[dac + i * 3]);
      const g = widen(heap[dac + i * 3 + 1]);
      const b = widen(heap[dac + i * 3 + 2]);
      this.palette[i] = 0xff000000 | (b << 16) | (g << 8) | r;  // RGBA, little-endian
    }
    // A frame the game drew again as it was costs no drawing: the browser's
    // compositing of a new picture is most of a frame's cost.
    const indices = heap.subarray(pixels, pixels + Width * Height);
    const colours = heap.subarray(dac, dac + 256 * 3);
    if (this.shown && sameBytes(indices, this.shown.indices) &&
        sameBytes(colours, this.shown.colours))
      return;
    this.shown = {indices: indices.slice(), colours: colours.slice()};
    const out = this.pixels;
    const palette = this.palette;
    for (let i = 0; i < Width * Height; ++i) out[i] = palette[indices[i]];
    this.context.putImageData(this.image, 0, 0);
  }
}
