// The analytics export in the browser: with a collector configured in onestroke.config.json, the
// queued events go to it by fetch (a JSON POST), and they leave the localStorage queue only once
// it took them: while it refuses, they stay queued and are sent again after a back-off.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { click, open, setHidden, start, until } from './page.mjs';
import { hostConfig, localServer, logged } from './local_server.mjs';

let session, collector;
before(async () => {
  session = await start();
  collector = await localServer((request, response) => {
    response.writeHead(collector.status);
    response.end();
  });
});
after(async () => {
  await session?.close();
  collector?.close();
});

const queued = (page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem('onestroke.events') || '{"events": []}').events);
const sent = () =>
  collector.requests.filter((r) => r.method === 'POST').map((r) => JSON.parse(r.body).events);

test('events arrive at the collector; a refused answer keeps them queued until it takes them', async () => {
  collector.status = 503;
  const address = collector.url + 'collect';
  const page = await open(session, { route: hostConfig({ collectorUrl: address }) });
  await click(page, 'play');
  await until(page, (s) => s.markers.length > 0, 'level 1');
  await logged(page, `event export to "${address}" failed (HTTP status 503); the events stay queued`);
  const refused = sent().flat();
  assert.ok(refused.length > 0);
  // Written out (the tab hidden and shown, as a player switches away), nothing of it left.
  await setHidden(page, true);
  await setHidden(page, false);
  let stored = await queued(page);
  for (const event of refused)
    assert.ok(stored.some((e) => e.id === event.id), `event ${event.id} (${event.name}) is still queued`);
  assert.ok(stored.some((e) => e.name === 'level_start' && e.params.level === 1), JSON.stringify(stored));

  collector.status = 200;
  const end = Date.now() + 30000;
  while (Date.now() < end) {
    stored = await queued(page);
    if (!refused.some((event) => stored.some((e) => e.id === event.id))) break;
    await page.waitForTimeout(200);
  }
  assert.ok(!refused.some((event) => stored.some((e) => e.id === event.id)),
            'the events the collector took left the queue\n' + page.log.join('\n'));
  const delivered = sent().slice(-4).flat();
  const started = delivered.find((e) => e.name === 'level_start');
  assert.ok(started, JSON.stringify(delivered));
  assert.equal(started.params.level, 1);
  assert.equal(started.service, 'first');
  assert.ok(started.time > 1.7e9 && started.time < 4e9, 'seconds since the epoch');
  for (const event of refused)
    assert.ok(sent().slice(1).flat().some((e) => e.id === event.id), `event ${event.id} was sent again`);
  const ids = sent().flat().map((e) => e.id);
  assert.ok(ids.every((id) => Number.isInteger(id) && id > 0));
});

test('a queue stored by an earlier page is read on, and a damaged one is kept aside', async () => {
  const cases = [
    // `next`: the first id a new event gets.
    // A plain list counted its times from that page's start: dated when read.
    { stored: JSON.stringify([{ service: 'first', name: 'old', time: 1, params: {} }]), ids: [1], next: 2,
      dated: true },
    { stored: JSON.stringify({ nextId: 40, events: [{ id: 7, service: 'first', name: 'old', params: {} }] }),
      ids: [7], next: 40 },
    // Damaged: the ids given out are unknown, so new ones start from the clock's milliseconds.
    { stored: '{"nextId": 3, "events": [{"id": 2}, {"id": 2}]}', damaged: true },
    { stored: '{"events": 3}', damaged: true },
    { stored: '[{"name": "cut', damaged: true },
  ];
  for (const c of cases) {
    const context = await session.browser.newContext({ viewport: { width: 540, height: 960 } });
    await context.addInitScript((stored) => {
      if (!sessionStorage.getItem('seeded')) {
        sessionStorage.setItem('seeded', '1');
        localStorage.setItem('onestroke.events', stored);
      }
    }, c.stored);
    const page = await open(session, { context });
    await click(page, 'play');
    await until(page, (s) => s.markers.length > 0, 'level 1');
    await setHidden(page, true);
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('onestroke.events')));
    const aside = await page.evaluate(() => localStorage.getItem('onestroke.events.damaged'));
    const ids = stored.events.map((e) => e.id);
    if (c.damaged) {
      assert.equal(aside, c.stored, `${c.stored}: kept aside as it was`);
      assert.ok(page.log.some((l) => l.includes('"onestroke.events" are damaged')), page.log.join('\n'));
    } else {
      assert.equal(aside, null);
      assert.deepEqual(ids.slice(0, c.ids.length), c.ids, `${c.stored}: the old events come first`);
      if (c.dated) assert.ok(stored.events[0].time > 1.7e9, `${c.stored}: ${stored.events[0].time}`);
    }
    // New events follow with rising ids, above any the list held or gave out before.
    const fresh = ids.slice(c.damaged ? 0 : c.ids.length);
    assert.ok(fresh.length > 0 && stored.events.some((e) => e.name === 'level_start'));
    if (c.damaged) assert.ok(fresh[0] > 1.7e12 && fresh[0] <= Date.now(), `${c.stored}: ${fresh[0]}`);
    else assert.equal(fresh[0], c.next, `${c.stored}: ${JSON.stringify(ids)}`);
    assert.ok(fresh.every((id, i) => i === 0 || id > fresh[i - 1]));
    assert.equal(stored.nextId, ids[ids.length - 1] + 1);
    await context.close();
  }
});
