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
    this.context = canvas.getContext('2d', {alpha: false, desynchronized: true});
    this.image = this.context.createImageData(Width, Height);
    this.pixels = new Uint32Array(this.image.data.buffer);
    this.palette = new Uint32Array(256);
    this.memory = null;
    this.drawing = false;  // an animation frame asked for
    this.shown = null;     // the indices and DAC last drawn
  }

  // The game's memory and where in it the screen lies, at each of its
  // waits: a picture that differs from the one drawn last is drawn at the
  // display's next frame. A frame the game drew again as it was asks for no
  // drawing: the browser's work for a new picture is most of a frame's cost,
  // and an animation frame asked for is that work even with nothing drawn.
  show(heap, pixels, dac, changed) {
    this.memory = {heap, pixels, dac};
    if (heap[changed] === 0) return;
    heap[changed] = 0;
    if (this.drawing || this.same()) return;
    // The first picture at once: the page shows nothing until it comes.
    if (this.shown === null) {
      this.draw();
      return;
    }
    this.drawing = true;
    requestAnimationFrame(() => {
      this.drawing = false;
      this.draw();
    });
  }

  same() {
    if (this.shown === null) return false;
    const {heap, pixels, dac} = this.memory;
    return sameBytes(heap.subarray(pixels, pixels + Width * Height), this.shown.indices) &&
        sameBytes(heap.subarray(dac, dac + 256 * 3), this.shown.colours);
  }

  draw() {
    const {heap, pixels, dac} = this.memory;
    const indices = heap.subarray(pixels, pixels + Width * Height);
    const colours = heap.subarray(dac, dac + 256 * 3);
    this.shown = {indices: indices.slice(), colours: colours.slice()};
    for (let i = 0; i < 256; ++i) {
      const r = widen(colours[i * 3]);
      const g = widen(colours[i * 3 + 1]);
      const b = widen(colours[i * 3 + 2]);
      this.palette[i] = 0xff000000 | (b << 16) | (g << 8) | r;  // RGBA, little-endian
    }
    const out = this.pixels;
    const palette = this.palette;
    for (let i = 0; i < Width * Height; ++i) out[i] = palette[indices[i]];
    this.context.putImageData(this.image, 0, 0);
  }
}
