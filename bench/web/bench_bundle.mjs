// The bytes the page loads before its first frame, counted from the browser's own responses
// (every response body Playwright sees, kept when the resource timing says it ended before
// the first-frame mark), raw and gzipped (zlib level 6, what a static host sends), beside the
// empty canvas page's bytes measured the same way, and beside what the folder holds.
// Medians of 5 loads, each in a fresh context (nothing cached).
//
// Goals: at most 2 MB gzipped in all; at most 500 KB of our own JavaScript (raw).
import { readdirSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { gzipSync } from 'node:zlib';
import { dist, firstFrameMark, goals, kib, median, newPage, ratio, run, start } from './common.mjs';

const kRuns = 5;
const kGzipGoal = 2_000_000;
const kOwnJsGoal = 500_000;

function folderBytes(dir) {
  let total = 0;
  for (const e of readdirSync(dir, { withFileTypes: true }))
    total += e.isDirectory() ? folderBytes(join(dir, e.name)) : statSync(join(dir, e.name)).size;
  return total;
}

// One load: {parts: [{path, raw, gzip}], later} for the responses that ended before the
// first frame, and the number that ended after it.
async function load(session, url) {
  // The browser keeps 250 resource timings by default; the game loads more files than that.
  const { context, page } = await newPage(session, () =>
    performance.setResourceTimingBufferSize(100000));
  // A file can be fetched twice (the data files before main, a picture again when drawn):
  // responses and timings are paired per address in their order.
  const bodies = [];
  page.on('response', (r) => {
    const entry = { url: r.url(), body: null };
    bodies.push(entry);
    entry.done = r.body().then((b) => (entry.body = b), () => {});
  });
  await page.goto(url);
  const mark = await firstFrameMark(page);
  await page.waitForLoadState('networkidle');
  await Promise.all(bodies.map((b) => b.done));
  const ended = await page.evaluate(() => {
    const out = {};
    const add = (e) => (out[e.name] = out[e.name] || []).push(e.responseEnd);
    add(performance.getEntriesByType('navigation')[0]);
    for (const e of performance.getEntriesByType('resource')) add(e);
    for (const list of Object.values(out)) list.sort((a, b) => a - b);
    return out;
  });
  const parts = [];
  let later = 0;
  for (const { url: u, body } of bodies) {
    const end = (ended[u] || []).shift();
    if (!body || end === undefined || end > mark) {
      later++;
      continue;
    }
    const path = new URL(u).pathname;
    parts.push({ path, raw: body.length, gzip: gzipSync(body, { level: 6 }).length });
  }
  await context.close();
  return { parts, later, mark };
}

const sum = (parts, key, pick = () => true) =>
  parts.filter(pick).reduce((n, p) => n + p[key], 0);
// Our own JavaScript: every script the page loads from its own folder (the module's loader
// with the page's glue, the page's script).
const isJs = (p) => p.path.endsWith('.js') || p.path.endsWith('.mjs');

run('bench_bundle', async () => {
  const session = await start();
  try {
    const game = [];
    const empty = [];
    for (let i = 0; i < kRuns; ++i) {
      empty.push(await load(session, session.emptyUrl));
      game.push(await load(session, session.gameUrl));
    }
    const fig = (loads, key, pick) => median(loads.map((l) => sum(l.parts, key, pick)));
    const files = (loads) => median(loads.map((l) => l.parts.length));
    const g = {
      raw: fig(game, 'raw'),
      gzip: fig(game, 'gzip'),
      js: fig(game, 'raw', isJs),
      jsGzip: fig(game, 'gzip', isJs),
      wasm: fig(game, 'raw', (p) => p.path.endsWith('.wasm')),
    };
    const e = { raw: fig(empty, 'raw'), gzip: fig(empty, 'gzip'), js: fig(empty, 'raw', isJs) };
    console.log(`page bundle before the first frame (medians of ${kRuns} loads, fresh contexts)`);
    console.log(`  game page   ${files(game)} responses  raw ${kib(g.raw)}  gzip ${kib(g.gzip)}` +
                `  (our JavaScript ${kib(g.js)} raw, ${kib(g.jsGzip)} gzip; wasm ${kib(g.wasm)})`);
    console.log(`  empty page  ${files(empty)} responses  raw ${kib(e.raw)}  gzip ${kib(e.gzip)}` +
                `  (JavaScript ${kib(e.js)} raw)`);
    console.log(`  ratio game/empty: raw ${ratio(g.raw, e.raw)}, gzip ${ratio(g.gzip, e.gzip)}`);
    console.log(`  loaded after the first frame: ${median(game.map((l) => l.later))} responses;` +
                ` the folder build/web/dist holds ${kib(folderBytes(dist))}`);
    // The biggest parts of the last load: single files, and the level files as one.
    const last = game[game.length - 1].parts;
    const groups = new Map();
    for (const p of last) {
      const key = p.path.startsWith('/assets/levels/') ? '/assets/levels/* ' : p.path;
      const g0 = groups.get(key) || { path: key, raw: 0, gzip: 0, n: 0 };
      g0.raw += p.raw;
      g0.gzip += p.gzip;
      g0.n++;
      groups.set(key, g0);
    }
    console.log('  biggest parts (raw, gzip):');
    for (const p of [...groups.values()].sort((a, b) => b.raw - a.raw).slice(0, 8))
      console.log(`    ${p.path.padEnd(34)} ${kib(p.raw).padStart(11)}` +
                  ` ${kib(p.gzip).padStart(11)}` +
                  (p.n > 1 ? `  (${p.n} files)` : ''));
    const goal = goals();
    goal.check('gzip in all <= 2 MB', g.gzip <= kGzipGoal, `${(g.gzip / 1e6).toFixed(2)} MB`);
    goal.check('our JavaScript <= 500 KB', g.js <= kOwnJsGoal, `${(g.js / 1e3).toFixed(1)} KB raw`);
    goal.report();
  } finally {
    await session.close();
  }
});
