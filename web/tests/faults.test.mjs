// Bad input in the browser, as on the desktop: a full storage quota is a refused write (the
// save toast; the progress stored once there is room again), and a broken level file in the
// bundle is told by its toast while the game goes on.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { click, drawThroughMarkers, open, setHidden, shot, start, state, until } from './page.mjs';

let session;
let first, second;  // the catalogue's first two level files
before(async () => {
  session = await start();
  const catalogue = await (await fetch(session.url + 'assets/levels/catalogue.json')).json();
  [first, second] = catalogue.levels;
});
after(async () => {
  await session?.close();
});

const stored = (page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem('onestroke.prefs') || '{}'));

test('a full localStorage shows the save toast, and the progress is stored once there is room', async () => {
  const page = await open(session);
  await click(page, 'play');
  await until(page, (s) => s.markers.length > 0, 'level 1');
  // Fill the origin's quota with other data, in halving pieces until nothing more fits.
  const filled = await page.evaluate(() => {
    let size = 1 << 20;
    let n = 0;
    while (size >= 16) {
      try {
        localStorage.setItem('filler' + n, 'x'.repeat(size));
        n++;
      } catch (e) {
        size >>= 1;
      }
    }
    return n;
  });
  assert.ok(filled > 0);

  await drawThroughMarkers(page);
  let s = await until(page, (s) => s.toasts.some((t) => t.startsWith('Progress could not be saved')), 'the save toast');
  assert.ok(s.toasts.includes('Progress could not be saved: browser storage full'), JSON.stringify(s.toasts));
  assert.equal(s.gameLevel, 2, 'the game goes on with the new progress');
  assert.ok(s.unsaved);
  assert.notEqual((await stored(page)).game_level, 2);
  await shot(page, 'storage-full', assert);

  // Room again: the next pause (here: the tab hidden and shown) writes the progress.
  await page.evaluate(() => {
    for (const key of Object.keys(localStorage)) if (key.startsWith('filler')) localStorage.removeItem(key);
  });
  await setHidden(page, true);
  await setHidden(page, false);
  s = await until(page, (s) => !s.unsaved, 'the progress saved');
  assert.equal((await stored(page)).game_level, 2);
});

test('a damaged stored value is reported and kept aside, and the game starts afresh', async () => {
  const context = await session.browser.newContext({ viewport: { width: 540, height: 960 } });
  await context.addInitScript(() => {
    if (!sessionStorage.getItem('seeded')) {
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('onestroke.prefs', '{"game_level": 3, "current_level": ');
    }
  });
  const page = await open(session, { context });
  const kept = await page.evaluate(() => localStorage.getItem('onestroke.prefs.damaged'));
  assert.equal(kept, '{"game_level": 3, "current_level": ');
  assert.ok(page.log.some((l) => l.includes('"onestroke.prefs" are damaged')), page.log.join('\n'));
  await click(page, 'play');
  const s = await until(page, (s) => s.caption !== '', 'level 1');
  assert.equal(s.caption, 'Level 01');
  await context.close();
});

test('a broken level file in the bundle is told by a toast and the game goes on', async () => {
  // Level 2's file is broken; level 1 (the one stored as current, read at the start) is fine.
  const page = await open(session, {
    route: (page) =>
      page.route('**/assets/levels/' + second, (route) =>
        route.fulfill({ status: 200, contentType: 'application/json', body: '{"positions": [' })),
  });
  await click(page, 'play');
  await drawThroughMarkers(page);
  await until(page, (s) => s.buttons.next?.shown && s.buttons.next.interactable, 'Next');
  await page.waitForTimeout(1500);  // the solved picture's moment, as a player takes it
  await click(page, 'next');
  let s = await until(page, (s) => s.toasts.some((t) => t.includes(second)), 'the broken level toast');
  await page.waitForTimeout(200);
  await shot(page, 'broken-level', assert);
  s = await until(page, (s) => s.screens.includes('Lobby') && s.buttons.play?.shown, 'the lobby');
  assert.ok(!page.log.some((l) => l.startsWith('pageerror')), page.log.join('\n'));
});

test('a broken level file that the start needs is shown in the page, not a blank canvas', async () => {
  const page = await session.browser.newPage({ viewport: { width: 540, height: 960 } });
  await page.route('**/assets/pack.json', (r) => r.fulfill({ status: 404, body: '' }));
  await page.route('**/assets/levels/' + first, (route) =>
    route.fulfill({ status: 200, contentType: 'application/json', body: '{"positions": [' }));
  await page.goto(session.url);
  const text = await page.locator('#onestroke-fault').textContent({ timeout: 10000 });
  assert.ok(text.includes(first), text);
  await page.close();
});

test('a truncated data pack is said and the page loads each file instead', async () => {
  const whole = Buffer.from(await (await fetch(session.url + 'assets/pack.bin')).arrayBuffer());
  const page = await session.browser.newPage({ viewport: { width: 540, height: 960 } });
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  await page.route('**/assets/pack.bin', (route) =>
    route.fulfill({ status: 200, contentType: 'application/octet-stream',
                    body: whole.subarray(0, whole.length >> 1) }));
  await page.goto(session.url);
  await until(page, (s) => s.buttons.play && s.buttons.play.shown, 'the lobby');
  assert.ok(log.some((l) => l.includes('assets/pack.bin cannot be used')), log.join('\n'));
  await click(page, 'play');
  const s = await until(page, (s) => s.markers.length > 0, 'level 1');
  assert.equal(s.caption, 'Level 01');
  await page.close();
});
