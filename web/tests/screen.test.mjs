// The page as a screen: the canvas follows devicePixelRatio and letterboxes the portrait layout
// in any window shape, presses land on what is drawn under them, Escape goes back, and a still
// screen draws nothing.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { click, open, pixels, shot, start, state, until } from './page.mjs';

let session;
before(async () => {
  session = await start();
});
after(async () => {
  await session?.close();
});

test('a landscape window at devicePixelRatio 2: letterboxed, sharp, and Play is where it is drawn', async () => {
  const context = await session.browser.newContext({
    viewport: { width: 1000, height: 600 },
    deviceScaleFactor: 2,
  });
  const page = await open(session, { context });
  const size = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { w: c.width, h: c.height };
  });
  assert.deepEqual(size, { w: 2000, h: 1200 }, 'the backing store is the CSS size times the ratio');
  const s = await state(page);
  // 540 x 960 fitted into 1000 x 600 CSS pixels: 337.5 wide, centred.
  assert.ok(Math.abs(s.buttons.play.x - 500) < 1, JSON.stringify(s.buttons.play));
  const bars = [(await pixels(page, 20, 600, 1, 1))[0][0], (await pixels(page, 1980, 600, 1, 1))[0][0]];
  assert.deepEqual(bars, [[0, 0, 0, 255], [0, 0, 0, 255]], 'black bars left and right');
  await shot(page, 'lobby-landscape-dpr2', assert);
  await click(page, 'play');
  await until(page, (s) => s.markers.length > 0, 'level 1 from a press inside the letterbox');
  await context.close();
});

test('Escape goes back from a level to the lobby', async () => {
  const page = await open(session);
  await click(page, 'play');
  await until(page, (s) => s.markers.length > 0, 'level 1');
  await page.keyboard.press('Escape');
  await until(page, (s) => s.screens.includes('Lobby') && s.buttons.play?.shown, 'the lobby');
});

test('a still screen draws nothing until something changes, and its wait is game time', async () => {
  const page = await open(session);
  await page.waitForTimeout(1500);  // the lobby settles: pictures in, tweens ended
  const first = await state(page);
  await page.waitForTimeout(1000);
  const still = (await state(page)).frames;
  assert.equal(still, first.frames, 'no drawing while nothing changed');
  const s = await state(page);
  await page.mouse.move(s.buttons.play.x, s.buttons.play.y);  // the hover look
  await page.mouse.move(s.buttons.play.x + 300, s.buttons.play.y + 300);
  const woken = await until(page, (s) => s.frames > still, 'a drawing after the pointer moved', 3000);
  // The page may sleep through the wait, asking for no frames: the first frame after it runs
  // the whole wait, so the game clock keeps to the page's.
  assert.ok(woken.time - first.time >= 0.9, `game time ${first.time} -> ${woken.time}`);
});

test('pagehide is the quit path: the queued events are written', async () => {
  const context = await session.browser.newContext();
  const page = await open(session, { context });
  await click(page, 'play');
  await until(page, (s) => s.markers.length > 0, 'level 1');
  await page.goto('about:blank');  // pagehide
  const reader = await context.newPage();
  await reader.goto(session.url + 'assets/manifest.json');  // the same origin, without the game
  const events = await reader.evaluate(() => JSON.parse(localStorage.getItem('onestroke.events')).events);
  assert.ok(events.some((e) => e.name === 'level_start'), JSON.stringify(events));
  await context.close();
});
