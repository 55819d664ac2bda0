// web/bot.mjs as a QA tool meets it: the files its options name reach the page and nothing
// else is served, a data folder keeps progress across runs and is held by one run at a time,
// what the browser lacks is refused with the reason, and a start that cannot happen says why on
// stderr with a non-zero status.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cp, mkdtemp, mkdir, readFile, rm, symlink, truncate, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { request } from 'node:http';
import { botFiles } from '../bot.mjs';
import { serve } from '../serve.mjs';
import { botScript, repo, runOnce, webBot } from './bot_lines.mjs';

const bot = (args, input = '', env = {}) => runOnce([process.execPath, botScript, ...args], input, env);
const lines = (text) => text.split('\n').filter(Boolean).map((l) => JSON.parse(l));
const scratch = () => mkdtemp(join(tmpdir(), 'onestroke-bot-'));

// A GET of `path` exactly as written (no client-side folding of '..').
function get(url, path) {
  const { hostname, port } = new URL(url);
  return new Promise((done, fail) => {
    const req = request({ host: hostname, port, path, method: 'GET' }, (res) => {
      let body = '';
      res.on('data', (c) => (body += c));
      res.on('end', () => done({ status: res.statusCode, body }));
    });
    req.on('error', fail);
    req.end();
  });
}

test('the bot server serves the named folders and file, and nothing outside them', async (t) => {
  const dir = await scratch();
  t.after(() => rm(dir, { recursive: true, force: true }));
  const levels = join(dir, 'pack');
  await mkdir(join(levels, 'sub'), { recursive: true });
  await writeFile(join(levels, 'catalogue.json'), '{"levels":[]}');
  await writeFile(join(levels, 'sub/a.json'), '{}');
  await writeFile(join(dir, 'secret.txt'), 'not for the page');
  await symlink(join(dir, 'secret.txt'), join(levels, 'leak.json'));
  await writeFile(join(dir, 'remote.json'), '{"k":"v"}');
  const { server, url } = await serve(join(repo, 'web'), 0,
    await botFiles({ levels, assets: null, remote: join(dir, 'remote.json') }));
  t.after(() => server.close());

  const index = JSON.parse((await get(url, '/bot-files/index.json')).body);
  assert.deepEqual(index, { levels: ['catalogue.json', 'sub/a.json'], assets: null, remote: true });
  const cases = [
    ['/bot-files/levels/catalogue.json', 200, '{"levels":[]}'],
    ['/bot-files/levels/sub/a.json', 200, '{}'],
    ['/bot-files/remote', 200, '{"k":"v"}'],
    ['/bot-files/levels/leak.json', 404],  // a link that leads out of the folder
    ['/bot-files/levels/../secret.txt', 404],
    ['/bot-files/levels/%2e%2e/secret.txt', 404],
    ['/bot-files/levels/..%2fsecret.txt', 404],
    ['/bot-files/levels/sub/..%2f..%2fsecret.txt', 404],
    ['/bot-files/assets/anything', 404],  // no --assets
    ['/bot-files/levels', 404],
    ['/bot-files/levels/sub', 404],  // a folder is no file
  ];
  for (const [path, status, body] of cases) {
    const got = await get(url, path);
    assert.equal(got.status, status, path);
    if (body !== undefined) assert.equal(got.body, body, path);
    assert.ok(!got.body.includes('not for the page'), path);
  }
});

test('a level pack and a remote record given by option reach the game in the page', async (t) => {
  const dir = await scratch();
  t.after(() => rm(dir, { recursive: true, force: true }));
  const pack = join(dir, 'pack');
  await cp(join(repo, 'assets/levels'), pack, { recursive: true });
  const catalogue = JSON.parse(await readFile(join(pack, 'catalogue.json'), 'utf8'));
  catalogue.levels = catalogue.levels.slice(0, 3);
  await writeFile(join(pack, 'catalogue.json'), JSON.stringify(catalogue));
  await writeFile(join(dir, 'remote.json'), JSON.stringify({ level_hint_enabled: 'true' }));
  // A file over the page's cap in the folder is left out (said on the console); the start waits
  // for every other file all the same.
  await writeFile(join(pack, 'huge.bin'), '');
  await truncate(join(pack, 'huge.bin'), 17 << 20);
  const run = await bot(['--levels', pack, '--remote', join(dir, 'remote.json')], '{"cmd":"state"}\n');
  assert.equal(run.status, 0, run.stderr);
  const [ready, state] = lines(run.stdout);
  assert.equal(ready.ready, true);
  assert.equal(state.level.catalogueSize, 3);
  assert.deepEqual(state.remote.keys, ['level_hint_enabled']);

  // An empty path names nothing, as on the desktop: the bundled pack, preferences in memory.
  const defaults = await bot(['--levels', '', '--data-dir', ''], '{"cmd":"state"}\n');
  assert.equal(defaults.status, 0, defaults.stderr);
  assert.equal(lines(defaults.stdout)[1].level.catalogueSize, 120);

  // A broken pack stops the start as on the desktop: status 1, the file named on stderr.
  await writeFile(join(pack, 'catalogue.json'), '{"levels": [');
  const broken = await bot(['--levels', pack]);
  assert.equal(broken.status, 1);
  assert.equal(broken.stdout, '');
  assert.match(broken.stderr, new RegExp('^onestroke: .*' + join(pack, 'catalogue.json').replace(/[/.]/g, '\\$&')));
});

test('a start that cannot happen says why on stderr with a non-zero status', async () => {
  const cases = [
    [['--seed', 'x'], {}, 2, /^onestroke: --seed: not a whole number: 'x'\n$/],
    [['--bogus'], {}, 2, /^onestroke: unknown option '--bogus' \(see --help\)\n$/],
    [['stray'], {}, 2, /^onestroke: unexpected argument 'stray'/],
    [['--pref'], {}, 2, /^onestroke: --pref: needs a value\n$/],
    [['--ad-network', 'thread=worker'], {}, 2, /^onestroke: --ad-network: the browser build runs on one thread/],
    [['--ad-network', 'colour=red'], {}, 2, /^onestroke: --ad-network: /],
    [['--dist', '/nonexistent'], {}, 1, /^bot\.mjs: no browser build in \/nonexistent/],
    [[], { ONESTROKE_CHROMIUM: '/nonexistent/chromium' }, 1, /^bot\.mjs: no browser at \/nonexistent\/chromium/],
  ];
  for (const [args, env, status, stderr] of cases) {
    const run = await bot(args, '', env);
    assert.equal(run.status, status, `${args.join(' ')}: ${run.stderr}`);
    assert.match(run.stderr, stderr, args.join(' '));
    assert.equal(run.stdout, '', args.join(' '));
  }
  const help = await bot(['--help']);
  assert.equal(help.status, 0);
  assert.match(help.stdout, /^usage: node web\/bot\.mjs/);
});

test('what the page cannot do the same is refused with the reason, and the run goes on', async () => {
  const b = webBot([]);
  assert.equal(JSON.parse(await b.next()).ready, true);
  const refused = JSON.parse(await b.send({ cmd: 'ad_network', thread: 'worker' }));
  assert.equal(refused.ok, false);
  assert.match(refused.error, /browser build runs on one thread/);
  assert.deepEqual(JSON.parse(await b.send({ cmd: 'ad_network', thread: 'main' })), { ok: true, events: [] });
  assert.equal(JSON.parse(await b.send({ cmd: 'quit' })).ok, true);
  assert.equal((await b.close()).status, 0);
});

test('a data folder keeps the progress across runs and is held by one run at a time', async (t) => {
  const dir = await scratch();
  t.after(() => rm(dir, { recursive: true, force: true }));
  // Level 1 solved through its markers.
  const first = webBot(['--data-dir', dir]);
  await first.next();
  const { markers } = JSON.parse(await first.send({ cmd: 'state' }));
  await first.send({ cmd: 'down', x: markers[0].x, y: markers[0].y });
  for (const m of markers.slice(1)) await first.send({ cmd: 'move', x: m.x, y: m.y });
  const solved = JSON.parse(await first.send({ cmd: 'up' }));
  assert.ok(solved.events.some((e) => e.kind === 'prefs' && e.key === 'game_level' && e.value === 2));

  // While it runs, a second start on the folder is refused and changes nothing.
  const second = await bot(['--data-dir', dir]);
  assert.equal(second.status, 1);
  assert.match(second.stderr, /^onestroke: OneStroke is already running with the save data in this folder:\n/);
  assert.ok(second.stderr.includes(dir));
  await first.send({ cmd: 'quit' });
  assert.equal((await first.close()).status, 0);

  // The next run starts at level 2; one without the folder starts afresh.
  const again = lines((await bot(['--data-dir', dir], '{"cmd":"state"}\n')).stdout);
  assert.equal(again[1].level.gameLevel, 2);
  const fresh = lines((await bot([], '{"cmd":"state"}\n')).stdout);
  assert.equal(fresh[1].level.gameLevel, 1);
});
