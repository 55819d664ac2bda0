// The page's life: a hidden tab pauses the app (the game clock stops, the music stops where it
// is, the queued analytics events are written to localStorage), shown again it resumes.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { click, open, setHidden, start, state, until } from './page.mjs';

let session;
before(async () => {
  session = await start();
});
after(async () => {
  await session?.close();
});

const audio = (page) => page.evaluate(() => Module.os.audio.state());

test('a hidden tab stops the music and the game clock and writes the events; shown again both go on', async () => {
  const page = await open(session);
  await click(page, 'play');  // the first press also lets the page make sound
  await until(page, (s) => s.markers.length > 0, 'level 1');
  const end = Date.now() + 5000;
  while ((await audio(page)).context !== 'running' && Date.now() < end) await page.waitForTimeout(50);
  let sound = await audio(page);
  assert.equal(sound.context, 'running');
  assert.ok(sound.playing >= 1, 'the music plays');

  await setHidden(page, true);
  let s = await until(page, (s) => s.paused, 'the pause');
  const stopped = s.time;
  await page.waitForTimeout(600);
  s = await state(page);
  assert.equal(s.time, stopped, 'game time stands still while hidden');
  sound = await audio(page);
  assert.equal(sound.context, 'suspended', 'the music is paused');
  assert.ok(sound.appPaused);
  const events = await page.evaluate(() => JSON.parse(localStorage.getItem('onestroke.events')).events);
  assert.ok(events.some((e) => e.name === 'level_start' && e.params.level === 1),
            JSON.stringify(events));

  await setHidden(page, false);
  s = await until(page, (s) => !s.paused && s.time > stopped + 0.2, 'game time going on');
  sound = await audio(page);
  assert.equal(sound.context, 'running', 'the music goes on');
});
