// The page's sound (web/sound): the virtual PC's timed events in, the sound
// of its chips out, held while the page is hidden.
export {open_page_sound as openPageSound} from '../sound/page_sound.js';
