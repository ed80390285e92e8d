// The picture as large as the frame allows at 4:3. The largest whole
// multiple of 320x240 device pixels keeps every column of the 320x200
// picture the same width and the rows 6/5 of it; it is taken when it fills
// at least 90% of the largest 4:3 box that fits. Otherwise (a frame between
// two multiples, or smaller than one) the picture is that box, drawn with
// hard-edged, nearest-neighbour pixels all the same.
export function fitScreen(frame, screen) {
  const ratio = window.devicePixelRatio || 1;
  const width = frame.clientWidth;
  const height = frame.clientHeight;
  const boxWidth = Math.min(width, (height * 4) / 3);
  const k = Math.floor(Math.min((width * ratio) / 320, (height * ratio) / 240));
  let w = boxWidth;
  if (k >= 1 && (k * 320) / ratio >= 0.9 * boxWidth) w = (k * 320) / ratio;
  const h = (w * 3) / 4;
  screen.style.width = w + 'px';
  screen.style.height = h + 'px';
  screen.classList.add('fitted');
}

// The picture kept fitted to its frame, which changes with the window,
// fullscreen and the buttons coming and going (the observer also sizes it
// at the start, in the first frame it shows: the observer's calls come
// between the layout and the paint); the Fullscreen button takes the
// stage, picture and buttons, and the keys stay with the picture.
export function keepScreenFitted(stage, frame, screen) {
  new ResizeObserver(() => {
    const first = !screen.classList.contains('fitted');
    fitScreen(frame, screen);
    // Shown at last, the picture takes the keys (a hidden one cannot),
    // unless the player has put them elsewhere meanwhile.
    if (first && document.activeElement === document.body) screen.focus();
  }).observe(frame);
  document.getElementById('fullscreen').addEventListener('click', () => {
    if (document.fullscreenElement)
      document.exitFullscreen();
    else
      stage.requestFullscreen().catch(() => {});
    screen.focus();
  });
  document.addEventListener('fullscreenchange', () => screen.focus());
}
