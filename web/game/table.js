// The score table in the page, where the site names a service
// (game/score_service.js): the end view's offer to put the game just played
// on the table under a name the page remembers, with the rank it got, and
// "Best games", the table best first, a page at a time, each game in it
// watchable here. Loaded only when a service is named, and its elements are
// made then, so a page that names none stays as it is; every name is put
// in as text, never as markup.
import {dateText, lengthText, submissionText} from './score_service.js';

const NameKey = 'krambolo.name';
const PageSize = 10;

function rememberedName() {
  try {
    return localStorage.getItem(NameKey) ?? '';
  } catch (e) {
    return '';
  }
}

function rememberName(name) {
  try {
    localStorage.setItem(NameKey, name);
  } catch (e) {
    // Refused or full: the name is asked for again next time.
  }
}

const element = (id) => document.getElementById(id);

// An element with its attributes and its children (elements or text).
function make(tag, attributes = {}, ...children) {
  const made = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (value === true)
      made.setAttribute(name, '');
    else
      made.setAttribute(name, value);
  }
  made.append(...children);
  return made;
}

const button = (id, text, attributes = {}) =>
    make('button', {id, type: 'button', ...attributes}, text);

// The views' elements: the end view's form under its text, the best games
// over the picture, and the page's button that opens them beside the
// watching's chooser.
function makeViews() {
  element('ended-text')
      .after(make(
          'form', {id: 'submit', hidden: true},
          make(
              'div', {id: 'submit-fields'},
              make(
                  'label',
                  {for: 'submit-name'
                  },
                  'Your name'),
              make(
                  'input',
                  {id: 'submit-name', type: 'text', autocomplete: 'nickname', spellcheck: 'false'}),
              make('button', {id: 'submit-button', type: 'submit'}, 'Put it on the table')),
          make('p', {id: 'submit-state', role: 'status'}),
          button('submit-best', 'Best games', {hidden: true})));
  const headings = ['Rank', 'Name', 'Score', 'Blocks', 'Length', 'Date', 'Watch'];
  element('frame').append(make(
      'section', {id: 'best', 'aria-labelledby': 'best-title', hidden: true},
      make('h2', {id: 'best-title', tabindex: '-1'}, 'Best games'),
      make('p', {id: 'best-state', role: 'status'}),
      make(
          'table', {id: 'best-table', hidden: true},
          make('thead', {}, make('tr', {}, ...headings.map((h) => make('th', {scope: 'col'}, h)))),
          make('tbody', {id: 'best-rows'})),
      make(
          'div', {id: 'best-pages'}, button('best-previous', 'Previous page'),
          button('best-next', 'Next page'), button('best-close', 'Close'))));
  element('watch-drop')
      .after(
          button('best-open', 'Best games', {'aria-controls': 'best', 'aria-expanded': 'false'}));
}

// The best games' line: which of the table's games show.
function pageText({total, offset, entries}) {
  if (total === 0) return 'No game is on the table yet.';
  if (entries.length === 0) return `The table holds ${total} games.`;
  return `Games ${offset + 1}–${offset + entries.length} of ${total}, best first.`;
}

// `watch(bytes, name)`: the page's own watching of a recording;
// `cover(covered)`: the best games' view covers the game's picture, or no
// longer does.
export class Table {
  constructor(service, {watch, cover}) {
    this.service = service;
    this.watch = watch;
    this.cover = cover;
    // What had the focus as the view opened, which has it again as it closes.
    this.opener = null;
    this.offset = 0;
    this.total = 0;
    // The entry the end view put on the table, marked in the table.
    this.ownId = null;
    this.showing = 0;
  }

  connect() {
    makeViews();
    const open = element('best-open');
    open.addEventListener('click', () => (element('best').hidden ? this.open(0) : this.close()));
    // Esc closes the view, as the browser's own dialogs close; the key is
    // the view's alone, never the game's (its Esc would ask to quit).
    element('best').addEventListener('keydown', (event) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        event.stopPropagation();
        this.close();
      }
    });
    element('best-close').addEventListener('click', () => this.close());
    element('best-previous').addEventListener('click', () => this.show(this.offset - PageSize));
    element('best-next').addEventListener('click', () => this.show(this.offset + PageSize));
    element('submit').addEventListener('submit', (event) => {
      event.preventDefault();
      this.submit().catch((e) => console.error('the game was not put on the table:', e));
    });
    element('submit-best').addEventListener('click', () => this.open(this.ownOffset ?? 0));
  }

  // The end view offers the game just played: its recording (a Blob) and
  // the score it proves, where the recording ends (null: no game). A
  // session with no recording, or no score in it, offers nothing.
  offer(recording, score) {
    if (!recording || !(score > 0)) return;
    this.recording = recording;
    element('submit-name').value = rememberedName();
    element('submit').hidden = false;
  }

  async submit() {
    const name = element('submit-name').value;
    const button = element('submit-button');
    const state = element('submit-state');
    if (button.disabled) return;
    rememberName(name);
    button.disabled = true;
    state.textContent = 'Putting the game on the table…';
    const answer = await this.service.submit(this.recording, name);
    state.textContent = submissionText(answer);
    if (!answer.ok) {
      // Another name, or a later try, may be taken.
      button.disabled = false;
      return;
    }
    element('submit-fields').hidden = true;
    this.ownId = answer.entry.id;
    this.ownOffset = Math.floor((answer.rank - 1) / PageSize) * PageSize;
    element('submit-best').hidden = false;
  }

  async open(offset) {
    const view = element('best');
    if (view.hidden) this.opener = document.activeElement;
    view.hidden = false;
    this.cover(true);
    element('best-open').setAttribute('aria-expanded', 'true');
    element('frame').scrollIntoView({block: 'nearest'});
    element('best-title').focus();
    await this.show(offset);
  }

  // `refocus`: false where the focus goes elsewhere next (a game watched).
  close(refocus = true) {
    if (element('best').hidden) return;
    element('best').hidden = true;
    element('best-open').setAttribute('aria-expanded', 'false');
    this.cover(false);
    if (refocus) (this.opener?.isConnected ? this.opener : element('best-open')).focus();
  }

  // The table's page from `offset`; what came of it in the view's line.
  async show(offset) {
    const asked = ++this.showing;
    const state = element('best-state');
    state.textContent = 'Reading the table…';
    const answer = await this.service.games(Math.max(0, offset), PageSize);
    // A page asked for since wins.
    if (asked !== this.showing) return;
    const rows = element('best-rows');
    if (!answer.ok) {
      state.textContent = `The table cannot be read: ${answer.error}.`;
      return;
    }
    this.offset = answer.offset;
    this.total = answer.total;
    rows.replaceChildren(...answer.entries.map((entry) => this.row(entry)));
    element('best-table').hidden = answer.entries.length === 0;
    element('best-previous').disabled = this.offset === 0;
    element('best-next').disabled = this.offset + PageSize >= this.total;
    state.textContent = pageText(answer);
  }

  row(entry) {
    const cells = [
      String(entry.rank), entry.name, String(entry.score), String(entry.blocks),
      lengthText(entry.length_ms), dateText(entry.date)
    ].map((text, i) => (i === 1 ? make('th', {scope: 'row'}, text) : make('td', {}, text)));
    const title = `${entry.name}'s game of ${entry.score}`;
    const watch = make('button', {type: 'button', 'aria-label': `Watch ${title}`}, 'Watch');
    watch.addEventListener('click', () => {
      this.watchEntry(entry, title).catch((e) => console.error('the game did not open:', e));
    });
    const own = entry.id === this.ownId ? {'aria-current': 'true'} : {};
    return make('tr', own, ...cells, make('td', {}, watch));
  }

  async watchEntry(entry, title) {
    const state = element('best-state');
    state.textContent = `Fetching ${title}…`;
    const answer = await this.service.recording(entry.id);
    if (!answer.ok) {
      state.textContent = `${title} cannot be fetched: ${answer.error}.`;
      return;
    }
    state.textContent = '';
    this.close(false);
    element('screen').focus();
    await this.watch(answer.bytes, title);
  }
}

export function connectTable(service, options) {
  const table = new Table(service, options);
  table.connect();
  return table;
}
