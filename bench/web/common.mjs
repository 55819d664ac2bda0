// What the page benchmarks share: the game's bundle (build/web/dist) and the empty canvas page
// (build/web/bench-empty) served on 127.0.0.1 by the page's own server, Debian's chromium
// through playwright-core as web/package-lock.json pins it (no browser is downloaded), the
// figures' arithmetic and the goal lines.
import { createRequire } from 'node:module';
import { existsSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../../web/serve.mjs';

export const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const { chromium } = createRequire(join(repo, 'web/package.json'))('playwright-core');
export const webBuild = process.env.ONESTROKE_WEB_BUILD || join(repo, 'build/web');
export const dist = join(webBuild, 'dist');
export const emptyDist = join(webBuild, 'bench-empty');
export const benchBuild = process.env.ONESTROKE_BENCH_BUILD || join(repo, 'build/bench');
const chromiumPath = process.env.ONESTROKE_CHROMIUM || '/usr/bin/chromium';
export const viewport = { width: 540, height: 960 };

// The game's and the empty page's servers and one browser; close() ends them.
export async function start() {
  for (const [dir, what] of [[dist, 'onestroke_web_bundle'], [emptyDist, 'onestroke_empty_page']])
    if (!existsSync(join(dir, 'index.html')))
      throw new Error(`${dir} is missing: build the target ${what} of build/web` +
                      ' (scripts/bench.sh does)');
  const game = await serve(dist, 0);
  const empty = await serve(emptyDist, 0);
  // Both pages cross-origin isolated, so that performance.now() counts in 5 us steps rather
  // than 100 us; the page's own server sends no such headers, so they are put in first here.
  for (const { server } of [game, empty])
    server.prependListener('request', (request, response) => {
      response.setHeader('Cross-Origin-Opener-Policy', 'same-origin');
      response.setHeader('Cross-Origin-Embedder-Policy', 'require-corp');
    });
  const browser = await chromium.launch({ executablePath: chromiumPath });
  return {
    gameUrl: game.url,
    emptyUrl: empty.url,
    browser,
    async close() {
      await browser.close();
      game.server.close();
      empty.server.close();
    },
  };
}

// A fresh context (its own cache and storage) with one page; `init` runs in it before any of
// the page's scripts.
export async function newPage(session, init) {
  const context = await session.browser.newContext({ viewport });
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  page.log = [];
  page.on('console', (m) => page.log.push(m.text()));
  page.on('pageerror', (e) => page.log.push('pageerror: ' + e.message));
  return { context, page };
}

// Resolves when the page has set the first-frame mark; its time since navigation in ms.
export async function firstFrameMark(page, ms = 20000) {
  await page.waitForFunction(
    () => performance.getEntriesByName('onestroke-first-frame').length > 0, null, { timeout: ms });
  return page.evaluate(() => performance.getEntriesByName('onestroke-first-frame')[0].startTime);
}

export const state = (page) => page.evaluate(() => window.onestroke && window.onestroke.state());

// Waits until `check(state)` holds (at most `ms`); returns that state.
export async function until(page, check, what, ms = 15000) {
  const end = Date.now() + ms;
  let last = null;
  for (;;) {
    last = await state(page);
    if (last && check(last)) return last;
    if (Date.now() > end)
      throw new Error(`${what} did not come within ${ms} ms; last state ${JSON.stringify(last)}\n` +
                      `log:\n${page.log.slice(-20).join('\n')}`);
    await page.waitForTimeout(30);
  }
}

export async function click(page, button) {
  const shown = (s) => s.buttons[button]?.shown && s.buttons[button]?.interactable !== false;
  const s = await until(page, shown, button);
  await page.mouse.click(s.buttons[button].x, s.buttons[button].y);
}

// The game's page with its lobby up.
export async function openGame(session, init) {
  const opened = await newPage(session, init);
  await opened.page.goto(session.gameUrl);
  await until(opened.page, (s) => s.buttons.play?.shown, 'the lobby');
  return opened;
}

// An init script that times every animation-frame callback of the page but the benchmark's
// own (those tagged benchOwn): window.benchFrames.{on, ms[], drew[]} (drew: the game's canvas
// was drawn in it).
export const frameTimer = () => {
  const raf = window.requestAnimationFrame.bind(window);
  const rec = (window.benchFrames = { on: false, ms: [], drew: [] });
  window.requestAnimationFrame = (cb) =>
    raf((ts) => {
      if (cb.benchOwn || !rec.on) return cb(ts);
      const os = typeof Module !== 'undefined' && Module.os;
      const before = os ? os.frames || 0 : 0;
      const t0 = performance.now();
      try {
        return cb(ts);
      } finally {
        const dt = performance.now() - t0;
        rec.ms.push(dt);
        rec.drew.push((os ? os.frames || 0 : 0) !== before);
      }
    });
};

// The main thread's CPU time so far, in seconds (CDP Performance metrics, thread ticks).
export async function cpuMeter(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
  return async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    const m = Object.fromEntries(metrics.map((x) => [x.name, x.value]));
    return m.TaskDuration;
  };
}

export function median(values) {
  const v = [...values].sort((a, b) => a - b);
  if (!v.length) return NaN;
  const h = Math.floor(v.length / 2);
  return v.length % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

// The p-th percentile (0..100), nearest rank.
export function percentile(values, p) {
  const v = [...values].sort((a, b) => a - b);
  if (!v.length) return NaN;
  return v[Math.min(v.length - 1, Math.max(0, Math.ceil((p / 100) * v.length) - 1))];
}

export const kib = (n) => `${(n / 1024).toFixed(1)} KiB`;
export const mib = (n) => `${(n / 1048576).toFixed(2)} MiB`;
export const ratio = (a, b) => (b > 0 ? `${(a / b).toFixed(2)}x` : 'n/a');

// The goal lines of one benchmark; `report()` prints them and returns whether all passed.
export function goals() {
  const lines = [];
  return {
    check(what, ok, detail) {
      lines.push({ what, ok, detail });
    },
    report() {
      for (const { what, ok, detail } of lines)
        console.log(`  goal ${what}: ${detail} -> ${ok ? 'pass' : 'OVER'}`);
      return lines.every((l) => l.ok);
    },
  };
}

// Runs `main` and sets the exit status: 1 when it throws (the benchmark could not measure),
// 0 otherwise; goals that are over are printed, not failed on.
export function run(name, main) {
  main().then(
    () => process.exit(0),
    (e) => {
      console.error(`${name}: ${e && e.stack ? e.stack : e}`);
      process.exit(1);
    });
}
