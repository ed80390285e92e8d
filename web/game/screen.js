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
  }

  // The game's memory and where in it the screen lies; asks for a drawing
  // when the change flag is set.
  show(heap, pixels, dac, changed) {
    this.memory = {heap, pixels, dac, changed};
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
    const out = this.pixels;
    const palette = this.palette;
    for (let i = 0; i < Width * Height; ++i) out[i] = palette[heap[pixels + i]];
    this.context.putImageData(this.image, 0, 0);
  }
}
