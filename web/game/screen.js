// The game's 320x200 picture on the page's canvas. The module hands over a
// picture only when it differs from the one shown, already in the canvas's
// colours, and only as it begins a wait: the game runs only between its
// waits, so every picture drawn is a whole frame. It is drawn at once rather
// than at the display's next frame: an animation frame asked for keeps the
// browser's compositor waking at the display's rate between pictures, and
// the canvas shows its latest picture at the display's next frame anyway.
import {ScreenHeight, ScreenWidth} from '../constants.js';

const Width = ScreenWidth;
const Height = ScreenHeight;

export class Screen {
  constructor(canvas) {
    canvas.width = Width;
    canvas.height = Height;
    this.context = canvas.getContext('2d', {alpha: false, desynchronized: true});
    this.image = null;
  }

  // The RGBA bytes at `rgba` in the module's memory `heap`.
  show(heap, rgba) {
    // A view of the module's memory, made again should that memory be
    // replaced by a larger one.
    if (this.image?.data.buffer !== heap.buffer || this.image.data.byteOffset !== rgba) {
      this.image =
          new ImageData(new Uint8ClampedArray(heap.buffer, rgba, Width * Height * 4), Width);
    }
    this.context.putImageData(this.image, 0, 0);
  }
}
