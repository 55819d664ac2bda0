// A static server for build/web/dist on 127.0.0.1 only: what scripts/run.sh --web and the
// browser tests serve the page with. Files outside the folder are never served.
//   node web/serve.mjs [DIR] [PORT]   (PORT 0: any free port; the address is printed)
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.wav': 'audio/wav',
  '.ttf': 'font/ttf',
};

export const contentType = (file) => types[extname(file)] || 'application/octet-stream';

// Serves `dir`; resolves to {server, url} once listening. `extra(path, response)`, when given,
// sees each request's decoded path first and returns true when it answered it (web/bot.mjs
// serves the files its options name so).
export function serve(dir, port = 0, extra = null) {
  const root = resolve(dir);
  const server = createServer(async (request, response) => {
    try {
      const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
      if (extra && (await extra(path, response))) return;
      let file = normalize(join(root, path));
      if (file !== root && !file.startsWith(root + sep)) throw Object.assign(new Error(), { code: 'ENOENT' });
      if ((await stat(file)).isDirectory()) file = join(file, 'index.html');
      const body = await readFile(file);
      response.writeHead(200, {
        'content-type': contentType(file),
        'cache-control': 'no-cache',
      });
      response.end(body);
    } catch (e) {
      response.writeHead(e && e.code === 'ENOENT' ? 404 : 500, { 'content-type': 'text/plain' });
      response.end(e && e.code === 'ENOENT' ? 'not found\n' : 'error\n');
    }
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () =>
      done({ server, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const dir = process.argv[2] || join(fileURLToPath(new URL('..', import.meta.url)), 'build/web/dist');
  const port = Number(process.argv[3] ?? 8080);
  const { url } = await serve(dir, port);
  console.log(`OneStroke is served on ${url} (Ctrl+C stops)`);
}
