// The running game's score read off the program's screen, for a page that
// can see the picture but not the program's memory. The HUD's lettering
// and places come from the game's drawing code (hud_layout.js, written by
// the build). No DOM: a picture is {width, height, data} with four bytes a
// pixel (R, G, B, A), as ImageData gives it, so Node's tests pass their own.
//
//   readHud(picture) -> {score, highScore} | 'no-game' | null
//     The Score and High Score fields as numbers when the picture is a game
//     screen whose two fields read unmistakably; 'no-game' when either
//     row's label is not there (a menu, the title, DOS's text screen); null
//     when the labels are there but a field does not read (a frame caught
//     while the field was redrawn, a backdrop pixel in a digit's colour).
//
// The reading keeps to what the picture itself proves, whatever the colour
// theme: a label's ink is one colour and its shadow another; a digit's
// body, highlight and shadow pixels are each one colour, the same in every
// place of the field, and none of the picture's empty pixels has any of
// them. A field reads only when each place matches exactly one digit, so a
// doubtful picture gives no number rather than a wrong one.
import * as hud from './hud_layout.js';

const pictureSize = 10;
// A digit's ink lies in these columns of its picture, so places never share
// a pixel.
const firstInkColumn = 2;
const lastInkColumn = 7;

const digitValues = hud.digits.map((picture) => Array.from(picture, Number));

function colourAt(picture, x, y) {
  const i = (y * picture.width + x) * 4;
  const d = picture.data;
  return (d[i] << 16) | (d[i + 1] << 8) | d[i + 2];
}

// Whether the row's label stands where the game draws it.
function labelShown(picture, row) {
  let ink = null;
  let shadow = null;
  for (let k = 0; k < row.label.length; ++k) {
    const line = row.label[k];
    for (let j = 0; j <= line.length; ++j) {
      const isInk = line[j] === '#';
      const isShadow = !isInk && j > 0 && line[j - 1] === '#';
      if (!isInk && !isShadow) continue;
      const colour = colourAt(picture, row.labelX + j, row.labelY + k);
      if (isInk) {
        if (ink === null) ink = colour;
        if (colour !== ink) return false;
      } else {
        if (shadow === null) shadow = colour;
        if (colour !== shadow) return false;
      }
    }
  }
  return ink !== null && shadow !== null && ink !== shadow;
}

// The colours of digit d's values 1..3 at the place (x, y), or null when
// its pixels are not so painted. `known` holds colours found before (for
// another place), which these must equal.
function digitColours(picture, x, y, d, known) {
  const colours = [...known];
  const values = digitValues[d];
  for (let r = 0; r < pictureSize; ++r) {
    for (let c = firstInkColumn; c <= lastInkColumn; ++c) {
      const value = values[r * pictureSize + c];
      if (value === 0) continue;
      const colour = colourAt(picture, x + c, y + r);
      if (colours[value] === undefined) colours[value] = colour;
      if (colours[value] !== colour) return null;
    }
  }
  return colours;
}

// Whether any of the place's pixels outside digit d's ink (all of them for
// d null) has one of the colours.
function inkOutside(picture, x, y, d, colours) {
  const ink = new Set(colours.filter((colour) => colour !== undefined));
  const values = d === null ? null : digitValues[d];
  for (let r = 0; r < pictureSize; ++r) {
    for (let c = firstInkColumn; c <= lastInkColumn; ++c) {
      if (values && values[r * pictureSize + c] !== 0) continue;
      if (ink.has(colourAt(picture, x + c, y + r))) return true;
    }
  }
  return false;
}

// The row's field as a number, or null when it does not read.
function readField(picture, row) {
  let colours = [];
  let value = 0;
  let scale = 1;
  for (let place = 0; place <= hud.fieldDigits; ++place) {
    const x = hud.unitsX - place * hud.digitAdvance;
    if (place > 0 && (x < 0 || !inkOutside(picture, x, row.y, null, colours))) return value;
    if (place === hud.fieldDigits) return null;
    let found = null;
    for (let d = 0; d < digitValues.length; ++d) {
      const these = digitColours(picture, x, row.y, d, colours);
      if (these === null || inkOutside(picture, x, row.y, d, these)) continue;
      if (found !== null) return null;
      found = {d, these};
    }
    if (found === null) return null;
    colours = found.these;
    value += found.d * scale;
    scale *= 10;
  }
  return null;
}

export function readHud(picture) {
  if (!picture || picture.width !== hud.screenWidth || picture.height !== hud.screenHeight)
    return 'no-game';
  if (!labelShown(picture, hud.score) || !labelShown(picture, hud.highScore)) return 'no-game';
  const score = readField(picture, hud.score);
  const highScore = readField(picture, hud.highScore);
  if (score === null || highScore === null) return null;
  return {score, highScore};
}
