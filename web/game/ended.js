// The end view, over the picture once the program has ended: the score of
// the game just played where the page knows it, the high score, Play again.
//
// The player's last keys of the game (Space and Enter drop pieces all game
// long, and any key ends the game over) come on into the end view. So, as
// the game over discards the keys of its first second, the end view takes
// no key for its first second, and a key held on from before it (its
// repeats) never plays again: Play again, which starts the page afresh and
// so throws away what the end view offers, takes a click, a tap, or Enter
// or Space pressed anew on the button once it has the focus.
import {highScoreText} from './record.js';

export const EndGraceMs = 1000;

// When the end view showed (performance.now()), or null while it has not.
let shownAt = null;

const ready = () => shownAt !== null && performance.now() - shownAt >= EndGraceMs;

// `score`: the game's score, or null where the page does not know it (no
// game was played, or none showed its score).
export function showEnded(exitCode, score = null) {
  const view = document.getElementById('ended');
  const again = document.getElementById('again');
  document.body.dataset.exitCode = String(exitCode);
  document.getElementById('ended-text').textContent =
      'Krambolo has ended. ' + (score === null ? '' : 'Score: ' + score + '. ') + highScoreText();
  document.body.dataset.state = 'ended';
  view.hidden = false;
  // Until Play again takes keys, they go to the view itself, which does
  // nothing with them.
  view.focus();
  shownAt = performance.now();
  setTimeout(() => {
    if (document.activeElement === view || document.activeElement === document.body) again.focus();
  }, EndGraceMs);
}

// The end view's keys and Play again, connected once as the page starts.
// On the window and before any other listener, because js-dos, on the DOS
// page, takes every key there and cancels its default, which would keep
// Enter and Space from pressing the focused button.
export function connectEnded() {
  const again = document.getElementById('again');
  again.addEventListener('click', () => {
    if (ready()) location.reload();
  });
  window.addEventListener('keydown', (event) => {
    if (shownAt === null) return;
    const pressesAgain = event.target === again && (event.key === 'Enter' || event.key === ' ');
    if (ready() && !pressesAgain) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    if (ready() && !event.repeat) location.reload();
  }, true);
}
