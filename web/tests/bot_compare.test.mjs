// The same bot session against the desktop binary (`onestroke --headless`) and the browser build
// (web/bot.mjs), with the same seed: level 1 solved by one stroke through its markers, Next
// pressed too early and then in time, and the Hint with the ad break and the rewarded video it
// starts. Every reply line must be the same, byte for byte: no field of a reply is host-specific
// (docs/bot-protocol.md, "In the browser").
//
// The desktop binary is build/debug/onestroke (scripts/test.sh builds it before the browser
// tests), or ONESTROKE_DESKTOP_BIN; without one the test says so and skips (CTest counts it
// as skipped by that text).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { BotLines, repo, webBot } from './bot_lines.mjs';

const desktop = process.env.ONESTROKE_DESKTOP_BIN || join(repo, 'build/debug/onestroke');
const skip = !existsSync(desktop) &&
  `no desktop binary at ${desktop} (build build/debug, or set ONESTROKE_DESKTOP_BIN)`;

// Plays the session on `bot`; the commands follow from its replies (the markers it reports), so
// both hosts are asked the same only if they answer the same. Returns every line, ready first.
async function play(bot) {
  const lines = [await bot.next()];
  const send = async (command) => {
    const reply = await bot.send(command);
    lines.push(reply);
    return JSON.parse(reply);
  };
  const markers = (await send({ cmd: 'state' })).markers;
  await send({ cmd: 'down', x: markers[0].x, y: markers[0].y });
  for (const m of markers.slice(1)) await send({ cmd: 'move', x: m.x, y: m.y });
  await send({ cmd: 'up' });
  await send({ cmd: 'tap', button: 'next' });  // before the complete menu: ignored
  await send({ cmd: 'wait', seconds: 1 });
  await send({ cmd: 'state' });
  await send({ cmd: 'tap', button: 'next' });
  await send({ cmd: 'wait', seconds: 2.5 });
  await send({ cmd: 'tap', button: 'hint' });
  await send({ cmd: 'wait', seconds: 6 });
  await send({ cmd: 'state' });
  await send({ cmd: 'quit' });
  const { status, stderr } = await bot.close();
  assert.equal(status, 0, stderr);
  return lines;
}

const events = (lines) => lines.flatMap((l) => JSON.parse(l).events || []);

test('level 1 and the Hint: the page answers every command as the desktop binary does', { skip }, async () => {
  const args = ['--seed', '7'];
  const onDesktop = await play(new BotLines([desktop, '--headless', ...args]));
  // The page as the session left it (level 2, its markers shown by the hint once the video
  // rewarded), kept for people to see.
  const shots = process.env.ONESTROKE_WEB_SHOTS || join(repo, 'build/web/screenshots');
  mkdirSync(shots, { recursive: true });
  const shot = join(shots, 'bot_hint_shown.png');
  const inPage = await play(webBot(args, { ONESTROKE_BOT_SCREENSHOT: shot }));
  assert.ok(statSync(shot).size > 10000, 'the screenshot shows the page');

  // The session did what it is said to do (else the comparison proves little).
  const seen = events(onDesktop);
  const hub = (name, check = () => true) =>
    seen.some((e) => e.kind === 'hub' && e.event === name && check(e.args));
  assert.ok(hub('OnProgressEvent', (a) => a.progressType === 'Complete' && a.level === 1), 'level 1 solved');
  assert.ok(hub('OnProgressEvent', (a) => a.progressType === 'Start' && a.level === 2), 'level 2 started');
  assert.ok(hub('OnRequestingAd', (a) => a.adsType === 'REWARDED'), 'the hint asked for a video');
  assert.ok(seen.some((e) => e.kind === 'ad_network' && e.report === 'rewarded'), 'the video rewarded');

  assert.equal(inPage.length, onDesktop.length);
  for (let i = 0; i < onDesktop.length; i++)
    assert.equal(inPage[i], onDesktop[i], `line ${i} differs`);
});
