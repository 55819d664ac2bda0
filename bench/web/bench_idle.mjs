// The renderer's CPU while nothing moves: the main thread's busy time (CDP Performance
// metrics, TaskDuration in thread time) over a 5 s window on the lobby and on a still level
// (level 1 after its entrance, no input), beside the empty canvas page after its one frame.
// Also the game's own share of it (performance.now() round its animation-frame callbacks)
// and how many frames it drew in the window (nothing should be redrawn). 5 runs, each opening
// the pages afresh, medians.
//
// Goal: at most 3 % of one core on the lobby and on the still level.
import { click, cpuMeter, frameTimer, goals, median, newPage, openGame, run, start,
         until } from './common.mjs';

const kRuns = 5;
const kWindowMs = 5000;
const kSettleMs = 2500;

// Busy share of one core, the game callbacks' own share, and the frames drawn in the window.
async function measure(page) {
  const cpu = await cpuMeter(page);
  await page.evaluate(() => {
    if (!window.benchFrames) return;
    window.benchFrames.ms = [];
    window.benchFrames.drew = [];
    window.benchFrames.on = true;
  });
  const before = await cpu();
  const t0 = Date.now();
  await page.waitForTimeout(kWindowMs);
  const busy = (await cpu()) - before;
  const wall = (Date.now() - t0) / 1000;
  const rec = await page.evaluate(() => {
    const r = window.benchFrames;
    if (!r) return { ms: [], drew: [] };
    r.on = false;
    return { ms: r.ms, drew: r.drew };
  });
  return {
    cpu: (100 * busy) / wall,
    own: (100 * rec.ms.reduce((a, b) => a + b, 0)) / 1000 / wall,
    callbacks: rec.ms.length,
    drawn: rec.drew.filter(Boolean).length,
  };
}

run('bench_idle', async () => {
  const session = await start();
  try {
    const empty = [];
    const lobby = [];
    const level = [];
    for (let r = 0; r < kRuns; ++r) {
      {
        const { context, page } = await newPage(session);
        await page.goto(session.emptyUrl);
        await page.waitForTimeout(kSettleMs);
        empty.push(await measure(page));
        await context.close();
      }
      const { context, page } = await openGame(session, frameTimer);
      await page.waitForTimeout(kSettleMs);
      lobby.push(await measure(page));
      await click(page, 'play');
      await until(page, (s) => s.screens.includes('Gameplay') && s.markers.length > 0, 'level 1');
      await page.waitForTimeout(kSettleMs);
      level.push(await measure(page));
      await context.close();
    }
    const m = (list, key) => median(list.map((x) => x[key]));
    const line = (name, list, withGame) =>
      console.log(`  ${name.padEnd(12)} ${m(list, 'cpu').toFixed(2).padStart(6)} % of a core` +
                  (withGame
                     ? `   game callbacks ${m(list, 'own').toFixed(3)} %` +
                       ` (${m(list, 'callbacks')} of them, ${m(list, 'drawn')} frames drawn)`
                     : ''));
    console.log(`main thread busy while still (${kWindowMs / 1000} s windows,` +
                ` medians of ${kRuns} runs)`);
    line('lobby', lobby, true);
    line('still level', level, true);
    line('empty page', empty, false);
    const e = m(empty, 'cpu');
    console.log(`  difference to the empty page:` +
                ` lobby ${(m(lobby, 'cpu') - e).toFixed(2)} points,` +
                ` still level ${(m(level, 'cpu') - e).toFixed(2)} points`);
    const goal = goals();
    goal.check('lobby <= 3 % of a core', m(lobby, 'cpu') <= 3, `${m(lobby, 'cpu').toFixed(2)} %`);
    goal.check('still level <= 3 % of a core', m(level, 'cpu') <= 3,
               `${m(level, 'cpu').toFixed(2)} %`);
    goal.check('nothing redrawn', m(lobby, 'drawn') === 0 && m(level, 'drawn') === 0,
               `${m(lobby, 'drawn')} and ${m(level, 'drawn')} frames drawn`);
    goal.report();
  } finally {
    await session.close();
  }
});
