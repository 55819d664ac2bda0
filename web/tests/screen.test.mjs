// The page as a screen: the canvas follows devicePixelRatio and letterboxes the portrait layout
// in any window shape, presses land on what is drawn under them, Escape goes back, and a still
// screen draws nothing.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { click, open, shot, start, state, until } from './page.mjs';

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
  const bars = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const x = document.createElement('canvas');
    x.width = c.width;
    x.height = c.height;
    const g = x.getContext('2d');
    g.drawImage(c, 0, 0);
    return [Array.from(g.getImageData(20, 600, 1, 1).data), Array.from(g.getImageData(1980, 600, 1, 1).data)];
  });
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

test('a still screen draws nothing and asks for no frames until something changes', async () => {
  // Counts the animation-frame callbacks the page runs.
  const context = await session.browser.newContext({ viewport: { width: 540, height: 960 } });
  await context.addInitScript(() => {
    const raf = window.requestAnimationFrame.bind(window);
    window.animationFrames = 0;
    window.requestAnimationFrame = (cb) =>
      raf((ts) => {
        window.animationFrames++;
        return cb(ts);
      });
  });
  const page = await open(session, { context });
  const callbacks = () => page.evaluate(() => window.animationFrames);
  await page.waitForTimeout(1500);  // the lobby settles: pictures in, tweens ended
  const first = await state(page);
  await page.waitForTimeout(1000);
  const still = (await state(page)).frames;
  assert.equal(still, first.frames, 'no drawing while nothing changed');
  // Asleep between the few frames something is due at (once the lobby's fades and loads are
  // over, which a busy machine draws out), not a callback every display frame.
  let asked = Infinity;
  for (let i = 0; i < 10 && asked > 15; ++i) {
    const before = await callbacks();
    await page.waitForTimeout(1000);
    asked = (await callbacks()) - before;
  }
  assert.ok(asked <= 15, `the page sleeps: ${asked} animation frames in a still second`);
  const s = await state(page);
  await page.mouse.move(s.buttons.play.x, s.buttons.play.y);  // the hover look
  await page.mouse.move(s.buttons.play.x + 300, s.buttons.play.y + 300);
  const drawn = s.frames;
  const woken = await until(page, (s) => s.frames > drawn, 'a drawing after the pointer moved', 3000);
  // The sleep is game time as well: the first frame after it runs the whole wait.
  assert.ok(woken.time - first.time >= 0.9, `game time ${first.time} -> ${woken.time}`);
  await context.close();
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
