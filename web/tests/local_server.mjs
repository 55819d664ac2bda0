// A server on 127.0.0.1 for the browser tests that play the page against services of its own (a
// remote configuration server, a collector): every request is kept, `answer(request, response,
// body)` answers it and may change between requests. It allows any origin (CORS, with the
// preflight a JSON POST needs), as a host's real services allow the page's. close() ends it and
// any request it holds.
import { createServer } from 'node:http';

export async function localServer(answer) {
  const requests = [];
  const held = new Set();
  const server = {
    answer,
    requests,
    url: '',
    close() {
      for (const response of held) response.destroy();
      http.closeAllConnections?.();
      http.close();
    },
  };
  const http = createServer((request, response) => {
    const parts = [];
    request.on('data', (part) => parts.push(part));
    request.on('end', () => {
      const body = Buffer.concat(parts).toString('utf8');
      response.setHeader('access-control-allow-origin', '*');
      if (request.method === 'OPTIONS') {
        response.writeHead(204, {
          'access-control-allow-methods': 'GET, POST',
          'access-control-allow-headers': 'content-type',
          'access-control-max-age': '600',
        });
        response.end();
        return;
      }
      requests.push({ method: request.method, path: request.url, body });
      held.add(response);
      response.on('close', () => held.delete(response));
      server.answer(request, response, body);
    });
  });
  await new Promise((done) => http.listen(0, '127.0.0.1', done));
  server.url = `http://127.0.0.1:${http.address().port}/`;
  return server;
}

// The page's onestroke.config.json as its host would write it, for open()'s `route`.
export const hostConfig = (config) =>
  Object.assign(
    (page) =>
      page.route('**/onestroke.config.json', (route) =>
        route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(config) })),
    { dataFilesKept: true });  // it answers for no data file: open() leaves the pack in place

// Waits until a line of the page's log holds `fragment`; returns the line.
export async function logged(page, fragment, ms = 20000) {
  const end = Date.now() + ms;
  for (;;) {
    const line = page.log.find((l) => l.includes(fragment));
    if (line) return line;
    if (Date.now() > end)
      throw new Error(`"${fragment}" was not logged within ${ms} ms; log:\n${page.log.join('\n')}`);
    await page.waitForTimeout(100);
  }
}
