// A recording of the session as the desktop writes one: the header as the
// game made it, then its events in one zlib stream (the browser's own
// deflate, in zlib's format).
export async function recordingFile(header, events) {
  const stream = new Blob([events]).stream().pipeThrough(new CompressionStream('deflate'));
  const compressed = await new Response(stream).arrayBuffer();
  return new Blob([header, compressed], {type: 'application/octet-stream'});
}

// krambolo-2026-12-25-2130.session: the day and minute the game ended.
export function recordingName(date) {
  const two = (n) => String(n).padStart(2, '0');
  return `krambolo-${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}-${
      two(date.getHours())}${two(date.getMinutes())}.session`;
}
