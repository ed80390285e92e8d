// A recording of the session as the desktop writes one: the header as the
// game made it, then its events in one zlib stream (the browser's own
// deflate, in zlib's format). The events come as the pieces the module
// handed out while the game ran, none of them kept in its memory.
export async function recordingFile(header, pieces) {
  const stream = new Blob(pieces).stream().pipeThrough(new CompressionStream('deflate'));
  const compressed = await new Response(stream).arrayBuffer();
  return new Blob([header, compressed], {type: 'application/octet-stream'});
}

// krambolo-1234-20261225-2130.session: the game's score (left out where no
// game was played), the day and minute the game ended.
export function recordingName(date, score) {
  const two = (n) => String(n).padStart(2, '0');
  const scored = score === null ? '' : `${score}-`;
  return `krambolo-${scored}${date.getFullYear()}${two(date.getMonth() + 1)}${
      two(date.getDate())}-${two(date.getHours())}${two(date.getMinutes())}.session`;
}
