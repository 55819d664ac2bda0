// What the canvas draws, as the desktop draws it: a label too long for its button is fitted by
// the same rule (shrunk, wrapped, then cut with an ellipsis, never beyond the button), and the
// stroke has the desktop's feathered edge.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { click, open, pixels, shot, start, until } from './page.mjs';

let session;
before(async () => {
  session = await start();
});
after(async () => {
  await session?.close();
});


test('a label too long for its button is cut with an ellipsis and stays on the button', async () => {
  const long = Array(60).fill('Gallery').join(' ');  // 479 bytes: no size fits it whole
  const page = await open(session, {
    route: (page) =>
      page.route('**/assets/ui/labels.json', (route) =>
        route.fulfill({ status: 200, contentType: 'application/json',
                        body: JSON.stringify({ button_gallery: long }) })),
  });
  await page.waitForTimeout(500);  // the lobby's pictures and the font in
  const texts = await page.evaluate(() => window.onestroke.texts());
  const label = texts.find((t) => t.startsWith('Gallery Gallery'));
  assert.ok(label, 'the label is drawn: ' + JSON.stringify(texts));
  assert.ok(label.endsWith('\u2026'), 'cut with an ellipsis: ' + JSON.stringify(label));
  assert.ok(!label.endsWith(' \u2026'), 'no space before the ellipsis');
  const lines = label.split('\n');
  assert.ok(lines.length >= 2, 'on as many lines as the button holds: ' + JSON.stringify(lines));
  assert.ok(label.replace(/\n/g, ' ').length < long.length, 'shorter than the whole label');
  // Nothing of it beyond the button: beside the button (the lobby's background) no text ink.
  const s = await until(page, (s) => s.buttons.gallery?.shown, 'the gallery button');
  const beside = await pixels(page, s.buttons.gallery.x - 135, s.buttons.gallery.y - 30, 10, 60);
  const background = beside[0][0];
  for (const row of beside)
    for (const p of row) assert.deepEqual(p, background, 'text ink left of the button');
  await shot(page, 'long-label', assert);
});

test('the stroke is drawn with the feathered edge while it is dragged', async () => {
  const page = await open(session);
  await click(page, 'play');
  const s = await until(page, (s) => s.markers.length > 1, 'the markers');
  const [a, b] = s.markers;
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(b.x, b.y, { steps: 8 });
  await page.waitForTimeout(200);
  // Across the stroke at its middle: the line's colour in the core, and between it and the
  // board's colour a few pixels of the feather on each side.
  const mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
  const dx = b.x - a.x, dy = b.y - a.y, length = Math.hypot(dx, dy);
  const nx = -dy / length, ny = dx / length;
  const across = [];
  for (let t = -14; t <= 14; t++) {
    const [[p]] = await pixels(page, mx + nx * t, my + ny * t, 1, 1);
    across.push(p);
  }
  const lum = (p) => p[0] + p[1] + p[2];
  const darkest = Math.min(...across.map(lum)), lightest = Math.max(...across.map(lum));
  assert.ok(lightest - darkest > 300, 'a dark stroke over the light board: ' + JSON.stringify(across));
  const between = across.filter((p) => lum(p) > darkest + 30 && lum(p) < lightest - 30);
  assert.ok(between.length >= 2, 'edge pixels between the two colours: ' + JSON.stringify(across));
  await shot(page, 'stroke', assert);
  await page.mouse.up();
});
