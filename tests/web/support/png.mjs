// Just enough of PNG for the headless target's shots: 8-bit indexed, no
// interlace. Gives the picture as RGB triples, with its palette indices and
// the palette beside them.
import zlib from 'node:zlib';

export function decodeIndexedPng(buffer) {
  let offset = 8;
  let width = 0;
  let height = 0;
  let palette = null;
  const idat = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('latin1', offset + 4, offset + 8);
    const data = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[9] !== 3 || data[12] !== 0)
        throw new Error('not an 8-bit indexed PNG');
    } else if (type === 'PLTE') {
      palette = data;
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const indices = new Uint8Array(width * height);
  const stride = width + 1;
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * stride];
    for (let x = 0; x < width; ++x) {
      const a = x > 0 ? indices[y * width + x - 1] : 0;
      const b = y > 0 ? indices[(y - 1) * width + x] : 0;
      const c = x > 0 && y > 0 ? indices[(y - 1) * width + x - 1] : 0;
      let v = raw[y * stride + 1 + x];
      if (filter === 1)
        v += a;
      else if (filter === 2)
        v += b;
      else if (filter === 3)
        v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      indices[y * width + x] = v & 0xff;
    }
  }
  const rgb = new Uint8Array(width * height * 3);
  for (let i = 0; i < width * height; ++i) {
    rgb.set(palette.subarray(indices[i] * 3, indices[i] * 3 + 3), i * 3);
  }
  return {width, height, rgb, indices, palette};
}
