// A touch player asks for a hint: a tap on Hint, the placeholder rewarded ad (it covers the
// game; its countdown to the reward), Close, and the level's markers shown; then a finger's
// stroke through them solves the level.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { open, shot, start, state, until } from './page.mjs';

let session;
before(async () => {
  session = await start();
});
after(async () => {
  await session?.close();
});

test('a tap on Hint plays the rewarded placeholder ad and then shows the markers', async () => {
  const page = await open(session, { touch: true });
  let s = await state(page);
  await page.touchscreen.tap(s.buttons.play.x, s.buttons.play.y);
  s = await until(page, (s) => s.markers.length > 0 && s.buttons.hint?.interactable, 'level 1');
  assert.ok(s.markers.every((m) => m.alpha === 0), 'the markers start hidden');

  await page.touchscreen.tap(s.buttons.hint.x, s.buttons.hint.y);
  s = await until(page, (s) => s.adShown, 'the placeholder ad');
  await page.waitForTimeout(300);
  await shot(page, 'rewarded-ad', assert);
  // The placeholder covers the whole screen, the "Ads Break!" toast too, as a real ad does.
  const [top, middle] = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const x = document.createElement('canvas');
    x.width = c.width;
    x.height = c.height;
    const g = x.getContext('2d');
    g.drawImage(c, 0, 0);
    const at = (px, py) => Array.from(g.getImageData(px * c.width, py * c.height, 1, 1).data);
    return [at(0.5, 0.035), at(0.5, 0.15)];
  });
  assert.deepEqual(top, middle, 'no toast over the ad');
  // Its countdown (5 s of real time) must run out before closing it earns the reward.
  await page.waitForTimeout(5500);
  s = await state(page);
  await page.touchscreen.tap(s.buttons.ad_close.x, s.buttons.ad_close.y);
  s = await until(page, (s) => !s.adShown && s.markers.every((m) => m.alpha > 0.5), 'the markers');
  await page.waitForTimeout(300);
  await shot(page, 'hint-markers', assert);
  // One finger drawn through the markers (touch events as a touch screen sends them).
  const cdp = await page.context().newCDPSession(page);
  const touch = (type, p) =>
    cdp.send('Input.dispatchTouchEvent', {
      type,
      touchPoints: p ? [{ x: p.x, y: p.y, id: 1 }] : [],
    });
  const m = s.markers;
  await touch('touchStart', m[0]);
  for (let i = 1; i < m.length; i++)
    for (let k = 1; k <= 4; k++)
      await touch('touchMove', {
        x: m[i - 1].x + ((m[i].x - m[i - 1].x) * k) / 4,
        y: m[i - 1].y + ((m[i].y - m[i - 1].y) * k) / 4,
      });
  await touch('touchEnd');
  await until(page, (s) => s.picture === 'answer', "the answer after the finger's stroke");
  // The page did not scroll or zoom under the finger.
  const view = await page.evaluate(() => ({ x: scrollX, y: scrollY, zoom: visualViewport.scale }));
  assert.deepEqual(view, { x: 0, y: 0, zoom: 1 });
});
