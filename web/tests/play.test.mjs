// A new player in the browser: the lobby draws, Play, level 1 solved by one mouse drag through
// its markers (the answer picture and Next), home to the lobby, and a reload that keeps the
// progress (localStorage); the pictures drawn come from the data pack, not downloaded again.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { click, drawThroughMarkers, open, shot, start, until } from './page.mjs';

let session;
before(async () => {
  session = await start();
});
after(async () => {
  await session?.close();
});

test('a new player solves level 1 with the mouse and keeps it over a reload', async () => {
  const context = await session.browser.newContext({ viewport: { width: 540, height: 960 } });
  const requested = [];
  context.on('request', (r) => requested.push(new URL(r.url()).pathname));
  const page = await open(session, { context });
  await shot(page, 'lobby', assert);

  await click(page, 'play');
  let s = await until(page, (s) => s.screens.includes('Gameplay') && s.markers.length > 0, 'level 1');
  assert.equal(s.caption, 'Level 01');
  assert.equal(s.picture, 'question');
  await page.waitForTimeout(300);
  await shot(page, 'level1', assert);

  await drawThroughMarkers(page);
  s = await until(page, (s) => s.picture === 'answer' && s.buttons.next?.shown, 'the answer and Next');
  assert.equal(s.gameLevel, 2, 'the solved level is stored');
  await shot(page, 'level1-solved', assert);
  const pictures = requested.filter((p) => /\/assets\/.*\.(svg|png|jpe?g)$/i.test(p));
  assert.deepEqual(pictures, [], 'the pictures are drawn from the pack, not fetched one by one');

  await click(page, 'home');
  await until(page, (s) => s.screens.includes('Lobby') && s.buttons.play?.shown, 'the lobby again');

  await page.reload();
  await until(page, (s) => s.buttons.play?.shown, 'the lobby after the reload');
  await click(page, 'play');
  s = await until(page, (s) => s.markers.length > 0 && s.caption !== '', 'the level after the reload');
  assert.equal(s.caption, 'Level 02', 'the progress came back from localStorage');
  assert.ok(!page.log.some((l) => l.startsWith('pageerror')), page.log.join('\n'));
  await context.close();
});
