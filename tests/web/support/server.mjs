// The page's web server for the tests, on 127.0.0.1: build/web as static
// files, and at the same port the browser's HTTP proxy, so that a request for
// any other host (from the page, a worker or the browser itself) is refused.
// What the pages asked for is judged from the browser's side (page.mjs's
// request log), which also sees what a worker asks for. Paths under a
// prefix may be passed on to another server on 127.0.0.1, as a site's
// reverse proxy passes its API to krambolo-scores.
import fs from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import {setTimeout as sleep} from 'node:timers/promises';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// `missing`: paths under the root answered with 404, as if not deployed;
// `stalled`: paths never answered at all; `bodies`: paths answered with the
// bytes given instead of their file's; `bytesPerSecond`: every answer's
// body sent no faster than that, as over a slow link; `port`: the port to
// listen on (by default one that is free); `served`: a log of every path
// asked for, from the page, its workers or the browser alike; `forward`:
// {prefix, port}, every request for a path under `prefix` passed on whole
// to 127.0.0.1:port (read as each comes) and its answer passed back.
export async function startServer(root, {
  missing = [],
  stalled = [],
  bodies = {},
  bytesPerSecond = 0,
  port = 0,
  served = [],
  forward = null,
} = {}) {
  const server = http.createServer(async (req, res) => {
    // A proxy request names its host in an absolute URL.
    if (/^[a-z]+:\/\//i.test(req.url)) {
      res.writeHead(403).end();
      return;
    }
    const url = new URL(req.url, 'http://' + req.headers.host);
    let file = decodeURIComponent(url.pathname);
    served.push(file);
    if (forward && file.startsWith(forward.prefix)) {
      const upstream = http.request(
          {
            host: '127.0.0.1',
            port: forward.port,
            method: req.method,
            path: req.url,
            headers: req.headers
          },
          (answer) => {
            res.writeHead(answer.statusCode, answer.headers);
            answer.pipe(res);
          });
      upstream.on('error', () => res.headersSent ? res.destroy() : res.writeHead(502).end());
      req.pipe(upstream);
      return;
    }
    if (file.endsWith('/')) file += 'index.html';
    const full = path.join(root, path.normalize(file));
    if (stalled.includes(file)) return;
    if (!full.startsWith(root + path.sep) || missing.includes(file)) {
      res.writeHead(404).end();
      return;
    }
    let data;
    try {
      data = bodies[file] ?? await fs.readFile(full);
    } catch {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, {
      'content-type': types[path.extname(full)] || 'application/octet-stream',
      'content-length': data.length,
      'cache-control': 'no-store',
    });
    if (req.method === 'HEAD' || !bytesPerSecond) {
      res.end(req.method === 'HEAD' ? undefined : data);
      return;
    }
    // A twentieth of a second's bytes at a time.
    const step = Math.max(1, Math.round(bytesPerSecond / 20));
    for (let at = 0; at < data.length && !res.destroyed; at += step) {
      res.write(data.subarray(at, at + step));
      await sleep(50);
    }
    res.end();
  });
  // HTTPS and WebSocket connections through the proxy.
  const refuse = (req, socket) => {
    socket.on('error', () => {});
    socket.end('HTTP/1.1 403 Forbidden\r\n\r\n');
  };
  server.on('connect', refuse);
  server.on('upgrade', refuse);
  // The browser may drop a refused connection before it is answered.
  server.on('clientError', (error, socket) => socket.destroy());
  await new Promise((resolve) => server.listen(port, '127.0.0.1', resolve));
  const host = `127.0.0.1:${server.address().port}`;
  return {
    host,
    origin: `http://${host}`,
    close: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}
