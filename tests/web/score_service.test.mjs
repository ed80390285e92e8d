// The page's score service under Node, with no browser: which scores.json
// names a service on the page's origin (and which the page leaves alone),
// how the page finds it, and what it says of the table's answers.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {webModule} from './support/config.mjs';

const service = await webModule('game/score_service.js');

const fileUrl = 'https://games.example.org/krambolo/scores.json';

test('scores.json names a service on the page\'s origin, and nothing else', () => {
  const cases = [
    {what: 'the origin\'s top', text: '{"service": "/"}', root: 'https://games.example.org/'},
    {
      what: 'a folder of the origin',
      text: '{"service": "/scores/"}',
      root: 'https://games.example.org/scores/'
    },
    {
      what: 'a folder without its slash',
      text: '{"service": "/scores"}',
      root: 'https://games.example.org/scores/'
    },
    {
      what: 'beside the file',
      text: '{"service": "./"}',
      root: 'https://games.example.org/krambolo/'
    },
    {
      what: 'the page\'s origin written whole',
      text: '{"service": "https://games.example.org/api-root/"}',
      root: 'https://games.example.org/api-root/'
    },
    {what: 'another host', text: '{"service": "https://scores.example.net/"}', root: null},
    {
      what: 'another host without a scheme',
      text: '{"service": "//scores.example.net/"}',
      root: null
    },
    {what: 'another port', text: '{"service": "https://games.example.org:8642/"}', root: null},
    {what: 'another scheme', text: '{"service": "http://games.example.org/"}', root: null},
    {what: 'a script', text: '{"service": "javascript:alert(1)"}', root: null},
    {what: 'data', text: '{"service": "data:text/plain,x"}', root: null},
    {
      what: 'a user in the address',
      text: '{"service": "https://a@games.example.org/"}',
      root: null
    },
    {what: 'a query', text: '{"service": "/?x=1"}', root: null},
    {what: 'a fragment', text: '{"service": "/#x"}', root: null},
    {what: 'no service', text: '{"scores": "/"}', root: null},
    {what: 'a service that is no text', text: '{"service": 1}', root: null},
    {what: 'a list', text: '["/"]', root: null},
    {what: 'null', text: 'null', root: null},
    {what: 'no JSON (a page served in its place)', text: '<!doctype html>', root: null},
    {what: 'nothing', text: '', root: null},
  ];
  for (const {what, text, root} of cases) {
    const named = service.serviceRoot(text, fileUrl);
    assert.equal(named.root, root, what);
    assert.equal(named.reason === null, root !== null, `${what}: ${named.reason}`);
  }
});

// A fetch that answers the file's address with `answer` (a status and a
// text) or fails as an unreachable host does.
function fetchAnswering(answer) {
  const asked = [];
  const fetchFile = async (url, options) => {
    asked.push({url, options});
    if (answer === null) throw new TypeError('Failed to fetch');
    return new Response(answer.text, {status: answer.status});
  };
  return {fetchFile, asked};
}

test('the page finds the service beside it, or none, and asks no more', async () => {
  const pageUrl = 'https://games.example.org/krambolo/index.html#watch=best.session';
  const cases = [
    {
      what: 'a service named',
      answer: {status: 200, text: '{"service": "/"}'},
      root: 'https://games.example.org/'
    },
    {what: 'no file', answer: {status: 404, text: 'not found'}, root: null},
    {what: 'a host that does not answer', answer: null, root: null},
    {
      what: 'a file naming another origin',
      answer: {status: 200, text: '{"service": "https://x.example/"}'},
      root: null
    },
  ];
  for (const {what, answer, root} of cases) {
    const {fetchFile, asked} = fetchAnswering(answer);
    const found = await service.findService(pageUrl, fetchFile);
    assert.equal(found?.root ?? null, root, what);
    // The file alone, fetched afresh every visit.
    assert.deepEqual(
        asked.map(({url}) => url), ['https://games.example.org/krambolo/scores.json'], what);
    assert.equal(asked[0].options.cache, 'no-store', what);
  }
});

test('the table\'s answers, told as the end view and the best games say them', async () => {
  const entry = {id: 7, name: '<b>Ada</b>', score: 640, blocks: 51, length_ms: 125000};
  const answers = {
    '201': {status: 201, body: {entry, rank: 2}},
    '200': {status: 200, body: {entry, rank: 2}},
    '422': {status: 422, body: {error: 'the recording was recorded by another build of krambolo'}},
    '502': {status: 502, body: null},
  };
  const cases = [
    {what: 'stored', answer: '201', text: 'On the table: <b>Ada</b>\'s game is number 2 of 5.'},
    {
      what: 'there already',
      answer: '200',
      text: 'This game was on the table already: <b>Ada</b>\'s, number 2 of 5.'
    },
    {
      what: 'refused',
      answer: '422',
      text:
          'The table did not take this game: the recording was recorded by another build of krambolo.'
    },
    {
      what: 'a proxy\'s failure',
      answer: '502',
      text: 'The table did not take this game: the table answered 502.'
    },
    {
      what: 'unreachable',
      answer: null,
      text: 'The table did not take this game: the table cannot be reached now; try again later.'
    },
  ];
  for (const {what, answer, text} of cases) {
    const asked = [];
    const fetchFile = async (url, options) => {
      asked.push({url, method: options.method ?? 'GET', body: options.body});
      if (answer === null) throw new TypeError('Failed to fetch');
      if (options.method !== 'POST')
        return new Response(JSON.stringify({total: 5, offset: 0, limit: 1, entries: [entry]}));
      const {status, body} = answers[answer];
      return new Response(body === null ? 'Bad Gateway' : JSON.stringify(body), {status});
    };
    const table = new service.ScoreService('https://games.example.org/', fetchFile);
    const recording = new Uint8Array([1, 2, 3]);
    assert.equal(service.submissionText(await table.submit(recording, 'A & B?')), text, what);
    assert.equal(asked[0].url, 'https://games.example.org/api/games?name=A%20%26%20B%3F', what);
    assert.equal(asked[0].method, 'POST', what);
    assert.equal(asked[0].body, recording, what);
  }
  assert.deepEqual(
      [0, 999, 59999, 60000, 125000, 3600000, 3725000].map(service.lengthText),
      ['0:00', '0:00', '0:59', '1:00', '2:05', '1:00:00', '1:02:05']);
  assert.equal(service.dateText('2027-01-03T08:00:00Z'), '2027-01-03');
});
