// Cross promotion in the browser: with the promotion record active, "More games" opens the
// list, each game's icon is downloaded by the page (from a server that allows the page's
// origin, checked and decoded by the browser) and drawn on its tile, and a tap on the tile
// opens the game's address in a new tab.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { pngs } from './png.mjs';
import { click, open, shot, shots, start } from './page.mjs';

let session, icons, iconUrl;
before(async () => {
  session = await start();
  icons = createServer((request, response) => {
    response.writeHead(200, { 'content-type': 'image/png', 'access-control-allow-origin': '*' });
    response.end(pngs.redSquare());
  });
  await new Promise((done) => icons.listen(0, '127.0.0.1', done));
  iconUrl = `http://127.0.0.1:${icons.address().port}/icon.png`;
});
after(async () => {
  await session?.close();
  icons?.close();
});

test('More games shows the downloaded icon, and a tap on the tile opens the game in a new tab', async () => {
  const record = {
    remoteKey: 'cross_promo',
    isActive: true,
    versionCode: 1,
    crossGameData: [{ gameName: 'Other', gameUrl: 'https://example.com/other', gameIconUrl: iconUrl }],
  };
  // The record active both as the bundled default (what the lobby starts with) and as the
  // remote configuration answers it (no address is configured: the bundle's embedded server).
  const server = await (await fetch(session.url + 'assets/remote_server.json')).json();
  server.cross_promo = JSON.stringify(record);
  const answer = (body) => (route) =>
    route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(body) });
  const page = await open(session, {
    route: async (page) => {
      await page.route('**/assets/remote/cross_promo.json', answer(record));
      await page.route('**/assets/remote_server.json', answer(server));
    },
  });
  await page.waitForTimeout(1000);  // the lobby settles, as a player looks before tapping
  await click(page, 'more_games');
  // The icon's red, where it is drawn (in canvas pixels).
  const box = async () =>
    page.evaluate(() => {
      const c = document.getElementById('canvas');
      const x = document.createElement('canvas');
      x.width = c.width;
      x.height = c.height;
      const g = x.getContext('2d');
      g.drawImage(c, 0, 0);
      const d = g.getImageData(0, 0, c.width, c.height).data;
      let n = 0, sx = 0, sy = 0;
      for (let i = 0; i < d.length; i += 4)
        if (Math.abs(d[i] - 220) < 8 && Math.abs(d[i + 1] - 60) < 8 && Math.abs(d[i + 2] - 60) < 8) {
          n++;
          sx += (i / 4) % c.width;
          sy += Math.floor(i / 4 / c.width);
        }
      const r = c.getBoundingClientRect();
      return { n, x: r.left + (sx / n) * (r.width / c.width), y: r.top + (sy / n) * (r.height / c.height) };
    });
  const end = Date.now() + 15000;
  let icon = await box();
  while (icon.n < 1000 && Date.now() < end) {
    await page.waitForTimeout(100);
    icon = await box();
  }
  if (icon.n < 1000) await page.screenshot({ path: shots + '/more-games-failed.png' });
  assert.ok(icon.n >= 1000, `the icon is drawn (${icon.n} of its pixels)\n${page.log.join('\n')}`);
  await shot(page, 'more-games', assert);

  // The game's page is answered here: the test machine reaches nothing outside.
  await page.context().route('https://example.com/**', (route) =>
    route.fulfill({ status: 200, contentType: 'text/html', body: '<p>another game</p>' }));
  const opened = page.context().waitForEvent('page');
  await page.mouse.click(icon.x, icon.y);
  const tab = await opened;
  await tab.waitForLoadState();
  assert.equal(tab.url(), 'https://example.com/other');
  assert.equal(await tab.evaluate(() => window.opener), null, 'no handle on the game page');
});
