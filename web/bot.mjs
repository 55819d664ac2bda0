#!/usr/bin/env node
// The bot protocol in the browser: `node web/bot.mjs [options]` plays the browser build
// (build/web/dist) in Debian's chromium and speaks JSON lines on stdin and stdout exactly as
// `onestroke --headless` does, with the same options, ready line, replies, events and state
// sections (docs/bot-protocol.md, "In the browser"). The page is opened with ?bot and the
// options as its query; the game runs in it frame by frame as the commands ask, through the same
// bot driver as on the desktop. This script only carries lines: each command line goes to
// window.onestroke.command() as the bytes it read, each reply comes back as the game wrote it.
//
// The page and the files the options name (--levels, --assets, --remote) are served on
// 127.0.0.1 only, from a server of this run: the bundle at /, the named files under /bot-files/,
// nothing outside the named folders. --data-dir DIR keeps the page's storage in a browser
// profile in DIR/browser, held by one run at a time (DIR/onestroke.lock).
import { chromium } from 'playwright-core';
import { closeSync, existsSync, openSync, readFileSync, unlinkSync, writeSync } from 'node:fs';
import { mkdir, readdir, readFile, realpath, stat } from 'node:fs/promises';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { contentType, serve } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const maxLine = 64 * 1024;  // as the desktop's line reader: a longer line is not read
const maxFileBytes = 16 << 20;  // what the page copies of one named file
const maxFiles = 20000;
// The page's fixed origin: the browser keeps storage per origin, and the server's port changes
// from run to run; the name resolves to the server's address and port (127.0.0.1) only.
const host = 'onestroke.bot';

const usage = `usage: node web/bot.mjs [options]

Plays the browser build of OneStroke (build/web/dist) in headless chromium and speaks the bot
protocol on stdin and stdout, as 'onestroke --headless' does (docs/bot-protocol.md).

options (as for onestroke --headless):
  --levels DIR            play another level pack (default: the bundled one)
  --data-dir DIR          keep the preferences in a browser profile in DIR (default: memory)
  --assets DIR            scene data and pictures (default: the page's own)
  --pref KEY=VALUE        set an integer preference before start-up (repeatable)
  --seed N                seed for everything random
  --remote FILE           JSON object of key -> text that the remote server holds
  --remote-fetch KIND     success | failure | throttled
  --analytics-deps KIND   available | unavailable
  --ad-network KEY=VALUE  script the simulated ad network (repeatable); thread=worker is
                          refused: the page has one thread
  --version               print the version
  -h, --help              print this help
options of this script:
  --dist DIR              the bundle to serve (default: $ONESTROKE_WEB_DIST, else build/web/dist)

environment: ONESTROKE_CHROMIUM (default /usr/bin/chromium), ONESTROKE_WEB_DIST, and
ONESTROKE_BOT_SCREENSHOT=FILE.png: a screenshot of the page at the end of the run.
`;

// Options that take a value, as the game's parser has them.
const withValue = new Set(['--levels', '--data-dir', '--pref', '--seed', '--remote', '--remote-fetch',
  '--analytics-deps', '--ad-network', '--assets', '--remote-url', '--collector-url', '--window',
  '--font']);
const textOptions = new Set(['--pref', '--ad-network', '--remote-url', '--collector-url']);
const pathOptions = new Set(['--levels', '--data-dir', '--remote', '--assets', '--font', '--dist']);

class Failure extends Error {
  constructor(message, status = 1) {
    super(message);
    this.status = status;
  }
}

// The offset of the first byte that is not UTF-8 (overlong forms, surrogates and code points
// past U+10FFFF included), or -1.
export function invalidUtf8At(bytes) {
  for (let i = 0; i < bytes.length;) {
    const b = bytes[i];
    let n = 0, min = 0, cp = 0;
    if (b < 0x80) { i++; continue; }
    if (b >= 0xc2 && b <= 0xdf) { n = 1; cp = b & 0x1f; min = 0x80; }
    else if (b >= 0xe0 && b <= 0xef) { n = 2; cp = b & 0x0f; min = 0x800; }
    else if (b >= 0xf0 && b <= 0xf4) { n = 3; cp = b & 0x07; min = 0x10000; }
    else return i;
    for (let k = 1; k <= n; k++) {
      const c = bytes[i + k];
      if (c === undefined || (c & 0xc0) !== 0x80) return i;
      cp = (cp << 6) | (c & 0x3f);
    }
    if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return i;
    i += n + 1;
  }
  return -1;
}

const hex = (b) => '0x' + b.toString(16).toUpperCase().padStart(2, '0');

// The arguments as the system passed them: node decodes argv as UTF-8 and replaces what is
// not, so the bytes come from /proc where there is one.
function rawArguments(args) {
  try {
    const all = readFileSync('/proc/self/cmdline');
    const parts = [];
    let at = 0;
    for (let i = 0; i < all.length; i++)
      if (all[i] === 0) {
        parts.push(all.subarray(at, i));
        at = i + 1;
      }
    if (parts.length >= args.length) return parts.slice(parts.length - args.length);
  } catch (e) {
    // no /proc: the decoded texts are all there is
  }
  return args.map((a) => Buffer.from(a));
}

// The command line → {query: [[name, value or null for a flag]...], the named files, dataDir,
// dist, help}; throws Failure.
export function parseArguments(args) {
  const raw = rawArguments(args);
  const query = [];
  const o = { query, levels: null, assets: null, remote: null, dataDir: null, dist: null, help: false };
  for (let i = 0; i < args.length; i++) {
    const arg = args[i];
    if (arg === '-h' || arg === '--help') {
      o.help = true;
      continue;
    }
    if (arg === '--headless') continue;  // the page always runs the bot
    if (!arg.startsWith('-')) throw new Failure(`onestroke: unexpected argument '${arg}' (see --help)`, 2);
    if (!withValue.has(arg) && arg !== '--dist') {
      query.push([arg.slice(2), null]);  // a flag, or an option the game's parser refuses by name
      continue;
    }
    if (i + 1 >= args.length) throw new Failure(`onestroke: ${arg}: needs a value`, 2);
    const value = args[++i];
    const bad = invalidUtf8At(raw[i]);
    if (bad >= 0 && textOptions.has(arg))
      throw new Failure(`onestroke: ${arg}: the value is not valid text (byte ${hex(raw[i][bad])} at offset ${bad} is not UTF-8)`, 2);
    if (bad >= 0 && pathOptions.has(arg))
      throw new Failure(`onestroke: ${arg}: the browser's file system holds UTF-8 paths only (byte ${hex(raw[i][bad])} at offset ${bad} is not UTF-8)`, 2);
    if (arg === '--dist') {
      o.dist = value;
      continue;
    }
    // An empty path names nothing (the game then takes its default), so nothing is served for it.
    if (value !== '') {
      if (arg === '--levels') o.levels = value;
      if (arg === '--assets') o.assets = value;
      if (arg === '--remote') o.remote = value;
      if (arg === '--data-dir') o.dataDir = value;
    }
    query.push([arg.slice(2), value]);
  }
  return o;
}

// The regular files under `root`, relative, sorted; symbolic links that lead outside are left
// out, as the game's reader leaves them.
async function listFiles(root) {
  const top = await realpath(root);
  const out = [];
  const walk = async (dir, rel) => {
    let entries;
    try {
      entries = await readdir(dir, { withFileTypes: true });
    } catch (e) {
      return;
    }
    for (const entry of entries) {
      if (out.length >= maxFiles) return;
      const path = join(dir, entry.name);
      const name = rel ? rel + '/' + entry.name : entry.name;
      const real = await realpath(path).catch(() => null);
      if (!real || (real !== top && !real.startsWith(top + sep))) continue;
      const info = await stat(real).catch(() => null);
      if (!info) continue;
      if (info.isDirectory()) await walk(path, name);
      else if (info.isFile()) out.push(name);
    }
  };
  await walk(root, '');
  return out.sort();
}

// The file `rel` of the folder `root`, or null when it is not a regular file inside it (after
// links are followed).
async function fileInside(root, rel) {
  if (rel.split('/').some((p) => p === '..')) return null;
  const top = await realpath(root).catch(() => null);
  if (!top) return null;
  const file = resolve(top, '.' + sep + rel);
  const inside = relative(top, file);
  if (!inside || inside.startsWith('..') || resolve(top, inside) !== file) return null;
  const real = await realpath(file).catch(() => null);
  if (!real || !real.startsWith(top + sep)) return null;
  const info = await stat(real).catch(() => null);
  return info && info.isFile() && info.size <= maxFileBytes ? real : null;
}

// The server's handler of /bot-files/: index.json lists what the page copies, then the files.
export async function botFiles(options) {
  const index = { levels: null, assets: null, remote: false };
  if (options.levels !== null) index.levels = await listFiles(options.levels).catch(() => []);
  if (options.assets !== null) index.assets = await listFiles(options.assets).catch(() => []);
  if (options.remote !== null) {
    const info = await stat(options.remote).catch(() => null);
    index.remote = !!(info && info.isFile() && info.size <= maxFileBytes);
  }
  const send = async (response, file) => {
    const body = await readFile(file);
    response.writeHead(200, { 'content-type': contentType(file), 'cache-control': 'no-store' });
    response.end(body);
  };
  return async (path, response) => {
    if (path !== '/bot-files' && !path.startsWith('/bot-files/')) return false;
    const rest = path.slice('/bot-files/'.length);
    let file = null;
    if (rest === 'index.json') {
      response.writeHead(200, { 'content-type': 'application/json', 'cache-control': 'no-store' });
      response.end(JSON.stringify(index));
      return true;
    }
    if (rest === 'remote' && index.remote) file = await realpath(options.remote).catch(() => null);
    for (const option of ['levels', 'assets'])
      if (options[option] !== null && rest.startsWith(option + '/'))
        file = await fileInside(options[option], rest.slice(option.length + 1));
    if (!file) {
      response.writeHead(404, { 'content-type': 'text/plain' });
      response.end('not found\n');
      return true;
    }
    await send(response, file);
    return true;
  };
}

// One run of the game on a data folder: DIR/onestroke.lock holds this process's id while it runs;
// a lock whose process is gone (killed) is taken over.
function lockDataDir(dir) {
  const file = join(dir, 'onestroke.lock');
  for (let attempt = 0; attempt < 2; attempt++) {
    try {
      const fd = openSync(file, 'wx');
      writeSync(fd, String(process.pid));
      closeSync(fd);
      return () => {
        try {
          if (readFileSync(file, 'utf8') === String(process.pid)) unlinkSync(file);
        } catch (e) {
          // already gone
        }
      };
    } catch (e) {
      if (e.code !== 'EEXIST') throw new Failure(`onestroke: ${file}: ${e.message}`);
    }
    const pid = Number(readFileSync(file, 'utf8').trim());
    let alive = false;
    try {
      alive = Number.isInteger(pid) && pid > 0 && process.kill(pid, 0);
    } catch (e) {
      alive = e.code === 'EPERM';
    }
    if (alive)
      throw new Failure(`onestroke: OneStroke is already running with the save data in this folder:\n${dir}\n\n` +
                        "Switch to the game's window, or close it before you start OneStroke again. " +
                        'Nothing was changed.');
    unlinkSync(file);
  }
  throw new Failure(`onestroke: ${file}: cannot be taken`);
}

// Lines of standard input as bytes, cut at '\n' as the desktop's reader cuts them: a line over
// 64 KiB is not kept (yielded as null), a last line without its newline counts.
async function* inputLines(stream) {
  let parts = [];
  let size = 0;
  let overlong = false;
  for await (const chunk of stream) {
    let at = 0;
    for (;;) {
      const nl = chunk.indexOf(10, at);
      const end = nl < 0 ? chunk.length : nl;
      if (!overlong) {
        if (size + (end - at) > maxLine) {
          overlong = true;
          parts = [];
        } else {
          parts.push(chunk.subarray(at, end));
          size += end - at;
        }
      }
      if (nl < 0) break;
      yield overlong ? null : Buffer.concat(parts);
      parts = [];
      size = 0;
      overlong = false;
      at = nl + 1;
    }
  }
  if (overlong) yield null;
  else if (size > 0) yield Buffer.concat(parts);
}

const blank = (bytes) => bytes.every((b) => b === 32 || b === 9 || b === 13);
const utf8 = new TextDecoder('utf-8', { fatal: true });

async function main() {
  // A reader that went away ends the run as the end of input does.
  process.stdout.on('error', (e) => {
    if (e.code !== 'EPIPE') throw e;
    process.stdin.destroy();
  });
  const options = parseArguments(process.argv.slice(2));
  if (options.help) {
    process.stdout.write(usage);
    return 0;
  }
  const dist = resolve(options.dist || process.env.ONESTROKE_WEB_DIST || join(here, '../build/web/dist'));
  if (!existsSync(join(dist, 'index.html')) || !existsSync(join(dist, 'onestroke.wasm')))
    throw new Failure(`bot.mjs: no browser build in ${dist}: build it first (scripts/run.sh --web --build-only)`);
  const chromiumPath = process.env.ONESTROKE_CHROMIUM || '/usr/bin/chromium';
  if (!existsSync(chromiumPath))
    throw new Failure(`bot.mjs: no browser at ${chromiumPath}: install Debian's chromium (apt-get install chromium) or set ONESTROKE_CHROMIUM`);

  let unlock = () => {};
  const cleanups = [];
  try {
    if (options.dataDir !== null) {
      await mkdir(options.dataDir, { recursive: true }).catch((e) => {
        throw new Failure(`onestroke: ${options.dataDir}: ${e.message}`);
      });
      unlock = lockDataDir(options.dataDir);
    }
    const { server } = await serve(dist, 0, await botFiles(options));
    cleanups.push(() => server.close());
    const port = server.address().port;
    const launch = {
      executablePath: chromiumPath,
      headless: true,
      args: [`--host-resolver-rules=MAP ${host} 127.0.0.1:${port}, EXCLUDE localhost`],
    };
    const view = { viewport: { width: 540, height: 960 } };
    let context;
    try {
      if (options.dataDir !== null)
        context = await chromium.launchPersistentContext(join(resolve(options.dataDir), 'browser'), { ...launch, ...view });
      else context = await (await chromium.launch(launch)).newContext(view);
    } catch (e) {
      throw new Failure(`bot.mjs: the browser (${chromiumPath}) did not start: ${e.message.split('\n')[0]}`);
    }
    cleanups.unshift(() => context.close().then(() => context.browser() && context.browser().close()));
    const page = context.pages()[0] || (await context.newPage());
    const log = [];  // the page's last lines, for the message when it fails
    const note = (text) => log.push(text) > 100 && log.shift();
    page.on('console', (m) => note(m.text()));
    page.on('pageerror', (e) => note('pageerror: ' + e.message));
    let crashed = null;
    page.on('crash', () => (crashed = 'the page crashed'));
    // ?bot&name=value&flag: a flag has no '=' (an empty value keeps it).
    const query = ['bot', ...options.query.map(([name, value]) =>
      encodeURIComponent(name) + (value === null ? '' : '=' + encodeURIComponent(value)))].join('&');
    const url = `http://${host}/?${query}`;
    let response;
    try {
      response = await page.goto(url, { timeout: 20000 });
    } catch (e) {
      throw new Failure(`bot.mjs: the page failed to load: ${e.message.split('\n')[0]}`);
    }
    if (!response || !response.ok())
      throw new Failure(`bot.mjs: the page failed to load: HTTP ${response ? response.status() : '?'} for ${url}`);
    try {
      await page.waitForFunction(
        () => window.onestroke && window.onestroke.ready && (window.onestroke.ready() || window.onestroke.exit()),
        null, { timeout: 20000, polling: 10 });
    } catch (e) {
      throw new Failure(`bot.mjs: the game did not start in the page within 20 s\n${log.join('\n')}`);
    }
    const start = await page.evaluate(() => ({ ready: window.onestroke.ready(), exit: window.onestroke.exit() }));
    if (!start.ready) {
      process.stdout.write(start.exit.stdout);
      process.stderr.write(start.exit.stderr);
      return start.exit.status;
    }
    process.stdout.write(start.ready + '\n');

    try {
      for await (const line of inputLines(process.stdin)) {
        if (crashed) throw new Failure(`bot.mjs: ${crashed}\n${log.join('\n')}`);
        if (line === null) {
          process.stdout.write('{"ok":false,"error":"command longer than 64 KiB"}\n');
          continue;
        }
        if (blank(line)) continue;
        let text = null;
        try {
          text = utf8.decode(line);
        } catch (e) {
          // not UTF-8: its bytes go as they are, for the game to refuse as the desktop does
        }
        const [reply, quit] = await page.evaluate(([t, b64]) => {
          const line = t !== null ? t : Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
          return [window.onestroke.command(line), window.onestroke.quitted()];
        }, [text, text === null ? line.toString('base64') : null]).catch((e) => {
          throw new Failure(`bot.mjs: the page stopped answering: ${e.message.split('\n')[0]}\n${log.join('\n')}`);
        });
        process.stdout.write(reply + '\n');
        if (quit) break;
      }
    } catch (e) {
      if (e.code !== 'ERR_STREAM_PREMATURE_CLOSE') throw e;  // the reader went away
    }
    if (!(await page.evaluate(() => window.onestroke.quitted()).catch(() => true)))
      await page.evaluate(() => window.onestroke.end()).catch(() => {});
    if (process.env.ONESTROKE_BOT_SCREENSHOT) {
      // The page as it stood at the last command, once the pictures it waits for are drawn.
      await page.waitForTimeout(500);
      await page.screenshot({ path: process.env.ONESTROKE_BOT_SCREENSHOT }).catch((e) =>
        process.stderr.write(`bot.mjs: the screenshot was not taken: ${e.message}\n`));
    }
    return 0;
  } finally {
    for (const cleanup of cleanups) await Promise.resolve().then(cleanup).catch(() => {});
    unlock();
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  let status;
  try {
    status = await main();
  } catch (e) {
    process.stderr.write((e instanceof Failure ? e.message : 'bot.mjs: ' + (e.stack || e)) + '\n');
    status = e instanceof Failure ? e.status : 1;
  }
  // Everything written reaches the pipe before the process ends.
  if (process.stdout.writable) process.stdout.write('', () => process.exit(status));
  else process.exit(status);
}
