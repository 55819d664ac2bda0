// Remote configuration in the browser, from the address the bundle's host configured in
// onestroke.config.json: the document arrives by fetch and its records take effect; a server
// that hangs is given up at the time limit, one that sends too much at the byte cap, and a
// hostile document changes nothing; a refused address is never asked for; the game goes on.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { click, open, start, until } from './page.mjs';
import { hostConfig, localServer, logged } from './local_server.mjs';

let session, server;
const json = (response, value) => {
  response.writeHead(200, { 'content-type': 'application/json' });
  response.end(JSON.stringify(value));
};
// What each path of the test server does.
const routes = {
  '/config': (response) =>
    json(response, {
      cross_promo: JSON.stringify({
        remoteKey: 'cross_promo',
        isActive: true,
        versionCode: 1,
        crossGameData: [{ gameName: 'Other', gameUrl: 'https://example.com/other', gameIconUrl: '' }],
      }),
    }),
  '/hang': () => {},  // never answers
  '/much': (response) => json(response, { ads_data: 'x'.repeat(300 * 1024) }),
  '/nested': (response) => json(response, { cross_promo: { isActive: true } }),
};
before(async () => {
  session = await start();
  server = await localServer((request, response) => routes[request.url]?.(response));
});
after(async () => {
  await session?.close();
  server?.close();
});

const stored = (page) => page.evaluate(() => localStorage.getItem('onestroke.remote'));

test('the remote configuration arrives by fetch from the configured address and is activated', async () => {
  const page = await open(session, { route: hostConfig({ remoteUrl: server.url + 'config' }) });
  await logged(page, `1 values fetched from "${server.url}config"`);
  assert.ok(server.requests.some((r) => r.method === 'GET' && r.path === '/config'));
  await until(page, () => true, 'the page');
  const end = Date.now() + 5000;
  while (!(await stored(page)) && Date.now() < end) await page.waitForTimeout(50);
  assert.ok(JSON.parse(await stored(page)).cross_promo.includes('"isActive":true'),
            'the activated values are kept for the next visit');
  // The game's remote manager took them: its records are decoded from here on.
  await logged(page, 'Remote fetch status: Success');
  await click(page, 'play');
  await until(page, (s) => s.markers.length > 0, 'level 1');
  assert.ok(!page.log.some((l) => l.startsWith('pageerror')), page.log.join('\n'));
});

test('a hanging server, too long a document, a hostile record and a refused address change nothing', async () => {
  const cases = [
    { config: { remoteUrl: server.url + 'hang' }, said: 'failed: ConnectionError: timed out after 10 s' },
    { config: { remoteUrl: server.url + 'much' }, said: 'the body is over the cap of 262144 bytes' },
    { config: { remoteUrl: server.url + 'nested' }, said: 'was refused: the document' },
    // Left out: the bundle's embedded server answers instead.
    { config: { remoteUrl: 'http://config.example.com/c' }, embedded: true,
      said: 'onestroke.config.json: key "remoteUrl": the address "http://config.example.com/c" is refused' },
  ];
  const pages = await Promise.all(cases.map((c) => open(session, { route: hostConfig(c.config) })));
  await Promise.all(cases.map((c, i) => logged(pages[i], c.said, 20000)));
  for (const [i, page] of pages.entries()) {
    const what = JSON.stringify(cases[i].config);
    if (cases[i].embedded) {
      await logged(page, 'values fetched from embedded server');
      assert.ok(!page.log.some((l) => l.includes('config.example.com') && !l.includes('refused')));
    } else {
      assert.equal(await stored(page), null, `${what}: no values were activated`);
    }
    // The game goes on, with the bundled records.
    await click(page, 'play');
    const s = await until(page, (s) => s.markers.length > 0, `${what}: level 1`);
    assert.equal(s.caption, 'Level 01');
    assert.ok(!page.log.some((l) => l.startsWith('pageerror')), page.log.join('\n'));
  }
  // The refused address was never asked for; nor is an address in the page's query string.
  const page = await open(session, { route: hostConfig({}) });
  await page.goto(session.url + '?remoteUrl=' + encodeURIComponent(server.url + 'config'));
  await until(page, (s) => s.buttons.play?.shown, 'the lobby');
  await logged(page, 'values fetched from embedded server');
  assert.ok(!page.log.some((l) => l.includes(server.url + 'config')), page.log.join('\n'));
});
