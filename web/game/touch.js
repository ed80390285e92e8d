// The touch buttons: a button held is its key held, repeating as a held key
// does. A press from a screen reader or a keyboard (a click with no
// pointer) is one key stroke. The buttons show on touch screens and give
// way once a keyboard is used.
import {keyCodeOf} from './keys.js';

export function connectTouch(keyboard) {
  const codeOf = (button) => {
    const key = button.dataset.key;
    return keyCodeOf({key: key === 'Space' ? ' ' : key});
  };
  for (const button of document.querySelectorAll('.pad button')) {
    const release = () => {
      button.classList.remove('held');
      keyboard.letGo(button);
    };
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      button.setPointerCapture(event.pointerId);
      button.classList.add('held');
      keyboard.press(button, codeOf(button));
    });
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture'])
      button.addEventListener(type, release);
    // No focus moves to the button (keys keep going to the game), and a long
    // press opens no menu.
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('contextmenu', (event) => event.preventDefault());
    button.addEventListener('click', (event) => {
      if (event.detail === 0) keyboard.push(codeOf(button));
    });
  }

  const useTouch = (touch) => {
    if (document.body.classList.contains('touch') === touch) return;
    document.body.classList.toggle('touch', touch);
    if (!touch) keyboard.letGoAll();
  };
  useTouch(window.matchMedia('(pointer: coarse)').matches);
  document.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'touch') useTouch(true);
  }, true);
  window.addEventListener('keydown', (event) => {
    if (event.isTrusted) useTouch(false);
  }, true);
}
