// What the game's module asks of the page (src/targets/web/page.h): the
// machine's clock and waits, the keyboard buffer, the screen, the sound, the
// record, the session's recording and the program's end; and, when the page
// watches a recording, the recording to play and where to tell it cannot.
import {loadRecord, saveRecord} from './record.js';

export function makeMachine({
  clock,
  waits,
  keyboard,
  screen,
  sound,
  videoMode,
  recordedPiece,
  recorded,
  ended,
  watched = null,
  refused = () => {},
}) {
  return {
    nowUs: () => clock.nowUs(),
    wait: (deadlineUs, untilKey) => waits.until(deadlineUs, untilKey),
    keysWaiting: () => keyboard.waiting(),
    takeKey: () => keyboard.take(),
    showScreen: (heap, rgba) => screen.show(heap, rgba),
    videoMode,
    soundEvents: (batch, nowUs) => sound.events(batch, nowUs),
    readRecord: () => loadRecord(),
    writeRecord: (bytes) => saveRecord(bytes),
    recordingPiece: recordedPiece,
    recording: recorded,
    exit: ended,
    // {parts: [file, events, name] as bytes, inflated}, or null for a game.
    watched: () => watched,
    refused,
  };
}
