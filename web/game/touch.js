// The touch buttons: a button held is its key held, repeating as a held key
// does. A press from a screen reader or a keyboard (a click with no
// pointer) is one key stroke. The buttons show on touch screens and give
// way once a keyboard is used.
//
// `keys` is the page's way to its game's keyboard: press(button, code) and
// letGo(button) for a key held and let go, push(code) for one stroke,
// letGoAll(); codeOf(button) is the page's code for the key the button
// names (its data-key, a KeyboardEvent key name, "Space" for the space bar).
export function connectTouch(keys, codeOf) {
  const releases = [];
  for (const button of document.querySelectorAll('.pad button')) {
    const release = () => {
      button.classList.remove('held');
      keys.letGo(button);
    };
    releases.push(release);
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      button.setPointerCapture(event.pointerId);
      button.classList.add('held');
      keys.press(button, codeOf(button));
    });
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture'])
      button.addEventListener(type, release);
    // No focus moves to the button (keys keep going to the game), and a long
    // press opens no menu.
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('contextmenu', (event) => event.preventDefault());
    button.addEventListener('click', (event) => {
      if (event.detail === 0) keys.push(codeOf(button));
    });
  }

  // Out of sight every key is let go, so every button is too: a finger
  // still down when the page shows again holds nothing until it presses
  // anew.
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) releases.forEach((release) => release());
  });

  const useTouch = (touch) => {
    if (document.body.classList.contains('touch') === touch) return;
    document.body.classList.toggle('touch', touch);
    // The stylesheet shows the buttons on a touch screen before this runs.
    document.body.classList.toggle('keyboard', !touch);
    if (!touch) keys.letGoAll();
  };
  useTouch(window.matchMedia('(pointer: coarse)').matches);
  document.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'touch') useTouch(true);
  }, true);
  window.addEventListener('keydown', (event) => {
    if (event.isTrusted) useTouch(false);
  }, true);
}
