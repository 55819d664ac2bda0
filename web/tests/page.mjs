// What the browser tests share: the bundle served on 127.0.0.1, Debian's chromium through
// playwright-core (no browser is downloaded), the game's probe (window.onestroke.state(), in
// page pixels) and screenshots checked to show something and kept for people to look at.
import { chromium } from 'playwright-core';
import { mkdir } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../serve.mjs';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const dist = process.env.ONESTROKE_WEB_DIST || join(repo, 'build/web/dist');
export const shots = process.env.ONESTROKE_WEB_SHOTS || join(dirname(dist), 'screenshots');
const chromiumPath = process.env.ONESTROKE_CHROMIUM || '/usr/bin/chromium';

// A served bundle and a browser; close() ends both.
export async function start() {
  const { server, url } = await serve(dist, 0);
  const browser = await chromium.launch({ executablePath: chromiumPath });
  await mkdir(shots, { recursive: true });
  return {
    url,
    browser,
    async close() {
      await browser.close();
      server.close();
    },
  };
}

// A new page (its own storage unless `context` is given) with the game loaded and its lobby up.
export async function open(session, { context, touch = false, route } = {}) {
  const ctx =
    context ||
    (await session.browser.newContext({
      viewport: { width: 540, height: 960 },
      hasTouch: touch,
      isMobile: false,
    }));
  const page = await ctx.newPage();
  page.log = [];
  page.on('console', (m) => page.log.push(m.text()));
  page.on('pageerror', (e) => page.log.push('pageerror: ' + e.message));
  if (route) {
    // A test that answers for single data files takes the pack away, so the page asks for each
    // (a route marked dataFilesKept answers for none).
    if (!route.dataFilesKept)
      await page.route('**/assets/pack.json', (r) => r.fulfill({ status: 404, body: '' }));
    await route(page);
  }
  await page.goto(session.url);
  await until(page, (s) => s.buttons.play && s.buttons.play.shown, 'the lobby');
  return page;
}

export const state = (page) => page.evaluate(() => window.onestroke.state());

// Waits until `check(state)` holds (at most `ms`); returns that state.
export async function until(page, check, what, ms = 10000) {
  const end = Date.now() + ms;
  let last = null;
  for (;;) {
    last = await page.evaluate(() => window.onestroke && window.onestroke.state());
    if (last && check(last)) return last;
    if (Date.now() > end)
      throw new Error(`${what} did not come within ${ms} ms; last state ${JSON.stringify(last)}\n` +
                      `log:\n${page.log.join('\n')}`);
    await page.waitForTimeout(50);
  }
}

// Headless chromium keeps every tab visible: the page is told it is hidden the way a browser
// tells it, through document.hidden and a visibilitychange event.
export const setHidden = (page, hidden) =>
  page.evaluate((hidden) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    Object.defineProperty(document, 'visibilityState', {
      configurable: true,
      get: () => (hidden ? 'hidden' : 'visible'),
    });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);

// The canvas's pixels in a rectangle of canvas pixels, as rows of [r, g, b, a].
export function pixels(page, x, y, w, h) {
  return page.evaluate(
    ([x, y, w, h]) => {
      const c = document.getElementById('canvas');
      const copy = document.createElement('canvas');
      copy.width = c.width;
      copy.height = c.height;
      const g = copy.getContext('2d');
      g.drawImage(c, 0, 0);
      const d = g.getImageData(x, y, w, h).data;
      const rows = [];
      for (let j = 0; j < h; j++) {
        const row = [];
        for (let i = 0; i < w; i++) row.push(Array.from(d.subarray(4 * (j * w + i), 4 * (j * w + i) + 4)));
        rows.push(row);
      }
      return rows;
    },
    [Math.round(x), Math.round(y), w, h]);
}

// The canvas's colours: how many distinct ones, and the share of pixels that are not the
// commonest (a blank or single-colour canvas has none).
export function canvasStats(page) {
  return page.evaluate(() => {
    const c = document.getElementById('canvas');
    const copy = document.createElement('canvas');
    copy.width = c.width;
    copy.height = c.height;
    const x = copy.getContext('2d');
    x.drawImage(c, 0, 0);
    const d = x.getImageData(0, 0, c.width, c.height).data;
    const counts = new Map();
    for (let i = 0; i < d.length; i += 4 * 7) {
      const k = (d[i] << 16) | (d[i + 1] << 8) | d[i + 2];
      counts.set(k, (counts.get(k) || 0) + 1);
    }
    const total = d.length / (4 * 7);
    const top = Math.max(...counts.values());
    return { colours: counts.size, other: 1 - top / total };
  });
}

// A screenshot kept as <shots>/<name>.png, after checking that the canvas shows a picture.
export async function shot(page, name, assert) {
  const stats = await canvasStats(page);
  assert.ok(stats.colours > 8 && stats.other > 0.02, `${name}: the canvas looks blank (${JSON.stringify(stats)})`);
  await page.screenshot({ path: join(shots, name + '.png') });
  return stats;
}

export async function click(page, button) {
  const s = await until(page, (s) => s.buttons[button] && s.buttons[button].shown, button);
  await page.mouse.click(s.buttons[button].x, s.buttons[button].y);
}

// One mouse stroke through every marker of the level, as a player drags.
export async function drawThroughMarkers(page) {
  const s = await until(page, (s) => s.markers.length > 0, 'the markers');
  const m = s.markers;
  await page.mouse.move(m[0].x, m[0].y);
  await page.mouse.down();
  for (const p of m.slice(1)) await page.mouse.move(p.x, p.y, { steps: 6 });
  await page.mouse.up();
}
