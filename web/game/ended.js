// The end view, over the picture once the program has ended: the high
// score and Play again.
import {highScoreText} from './record.js';

export function showEnded(exitCode) {
  document.body.dataset.exitCode = String(exitCode);
  document.getElementById('ended-text').textContent = 'Krambolo has ended. ' + highScoreText();
  document.body.dataset.state = 'ended';
  document.getElementById('ended').hidden = false;
  document.getElementById('again').focus();
}
