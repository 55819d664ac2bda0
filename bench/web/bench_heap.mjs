// The module's heap after playing levels through with the mouse, as a player does: each level
// drawn in one drag through the markers the page's probe reports, Next, and any interstitial
// closed. The bundled catalogue holds more than 36 levels: the first loop plays levels 1 to
// 36, the second loop the next 36 (37 to 72), and the heap is read after each loop through the
// host's hooks: the heap's size (the memory the page holds; it never shrinks) and the bytes
// malloc has out. Beside it: the same figures at the first level, before any was solved.
//
// Five sessions play at once, each in its own browser context (the figures are the module's
// own, not times, so they do not suffer from sharing the machine); the medians of the five are
// the figures, each session's printed beside them. ONESTROKE_HEAP_SESSIONS=N plays N sessions,
// ONESTROKE_HEAP_LOOPS=N plays N loops (default 2) to see whether what is in use levels off.
// It does, with the analytics queue: no collector is configured here, so the page keeps every
// event (about 4.6 a level, ~0.7 KiB each in the heap) up to the queue's bound of 1,000, which
// seven loops reach (in use 1.39 MiB at level 1, 2.00 MiB from the sixth loop on).
//
// Goals: the heap at most 32 MiB; its size not growing on the second loop. The bytes in use
// are printed beside it.
import { click, goals, kib, median, mib, openGame, run, start, state, until } from './common.mjs';

const kLevels = 36;
const kLoops = Math.max(2, Number(process.env.ONESTROKE_HEAP_LOOPS || 2));
const kSessions = Math.max(1, Number(process.env.ONESTROKE_HEAP_SESSIONS || 5));
const kHeapGoal = 32 * 1048576;

// The heap's figures, and how many analytics events the page holds for a collector (none is
// configured here, so they stay, up to the queue's bound): the one store the play fills.
const heap = (page) =>
  page.evaluate(() => {
    let queued = NaN;
    try {
      queued = JSON.parse(localStorage.getItem('onestroke.events')).events.length;
    } catch (e) {
      // not written yet
    }
    return { size: Module._os_web_heap_size(), used: Module._os_web_heap_in_use(), queued };
  });
const caption = (n) => `Level ${String(n).padStart(2, '0')}`;

async function closeAd(page) {
  for (let i = 0; i < 200; ++i) {
    const s = await state(page);
    if (!s.adShown) return;
    const close = s.buttons.ad_close;
    if (close?.shown) await page.mouse.click(close.x, close.y);
    await page.waitForTimeout(100);
  }
  throw new Error('an interstitial stayed up');
}

// Level n, from its markers to Next.
async function play(page, n) {
  for (let attempt = 0; ; ++attempt) {
    await closeAd(page);
    const s = await until(page, (s) => s.caption === caption(n) && s.markers.length > 0 &&
                                       s.picture === 'question' && !s.adShown, caption(n));
    const m = s.markers;
    await page.mouse.move(m[0].x, m[0].y);
    await page.mouse.down();
    for (const p of m.slice(1)) await page.mouse.move(p.x, p.y, { steps: 4 });
    await page.mouse.up();
    try {
      await until(page, (s) => s.picture === 'answer' && s.buttons.next?.shown,
                  `${caption(n)} solved`, 5000);
      break;
    } catch (e) {
      if (attempt >= 2) throw e;  // a stroke missed (an ad came up, the board moved): again
    }
  }
  // Next pops in (it takes a press only once it stands); pressed until the level changes.
  for (let attempt = 0; ; ++attempt) {
    await page.waitForTimeout(400);
    await closeAd(page);
    await click(page, 'next');
    try {
      await until(page, (s) => s.caption !== caption(n) || s.picture !== 'answer',
                  'the next level', 2000);
      return;
    } catch (e) {
      if (attempt >= 10) throw e;
    }
  }
}

// One session: level 1's figures, then each loop's.
async function playSession(bench) {
  const { context, page } = await openGame(bench);
  try {
    await click(page, 'play');
    await until(page, (s) => s.caption === caption(1) && s.markers.length > 0, caption(1));
    const first = await heap(page);
    const loops = [];
    for (let loop = 0; loop < kLoops; ++loop) {
      const t0 = Date.now();
      for (let i = 1; i <= kLevels; ++i) await play(page, loop * kLevels + i);
      const after = caption((loop + 1) * kLevels + 1);
      await until(page, (s) => s.caption === after && s.markers.length > 0, after);
      await page.waitForTimeout(1000);
      loops.push({ ...(await heap(page)), seconds: (Date.now() - t0) / 1000 });
    }
    const errors = page.log.filter((l) => l.startsWith('pageerror'));
    if (errors.length) throw new Error(errors.join('\n'));
    return { first, loops };
  } finally {
    await context.close();
  }
}

run('bench_heap', async () => {
  const bench = await start();
  try {
    const runs = await Promise.all(Array.from({ length: kSessions }, () => playSession(bench)));
    const mid = (pick) => median(runs.map(pick));
    const first = { size: mid((r) => r.first.size), used: mid((r) => r.first.used),
                    queued: mid((r) => r.first.queued) };
    const loops = runs[0].loops.map((_, i) => ({
      size: mid((r) => r.loops[i].size),
      used: mid((r) => r.loops[i].used),
      queued: mid((r) => r.loops[i].queued),
      seconds: mid((r) => r.loops[i].seconds),
    }));
    const [a, b] = loops;
    const signed = (n) => (n >= 0 ? '+' : '-') + kib(Math.abs(n));
    const each = (pick) => runs.map((r) => (pick(r) / 1048576).toFixed(2)).join(' ');
    console.log(`module heap, levels played through with the mouse (the catalogue has more than` +
                ` ${kLevels}: loops of ${kLevels} levels, 1-${kLevels},` +
                ` ${kLevels + 1}-${2 * kLevels}, ...); medians of ${kSessions} sessions played at once`);
    const queue = (l) => `  ${Number.isNaN(l.queued) ? 'no' : l.queued} analytics events queued`;
    console.log(`  at level 1      size ${mib(first.size)}  in use ${mib(first.used)}` + queue(first));
    loops.forEach((l, i) =>
      console.log(`  after loop ${i + 1}    size ${mib(l.size)}  in use ${mib(l.used)}` +
                  (i ? `  (${signed(l.used - loops[i - 1].used)} on the loop before)` : '') +
                  queue(l) + `  (${l.seconds.toFixed(0)} s)`));
    console.log(`  second loop against the first: size ${signed(b.size - a.size)},` +
                ` in use ${signed(b.used - a.used)}` +
                ` (${signed((b.used - a.used) / kLevels)} a level)`);
    loops.forEach((_, i) =>
      console.log(`  each session after loop ${i + 1}: size ${each((r) => r.loops[i].size)} MiB,` +
                  ` in use ${each((r) => r.loops[i].used)} MiB`));
    const last = loops[loops.length - 1];
    const grew = runs.filter((r) => r.loops[1].size > r.loops[0].size).length;
    const goal = goals();
    goal.check('heap <= 32 MiB', last.size <= kHeapGoal, mib(last.size));
    goal.check('not growing on the second loop', b.size <= a.size && grew === 0,
               `size ${mib(a.size)} -> ${mib(b.size)}; grew in ${grew} of ${kSessions} sessions`);
    goal.report();
  } finally {
    await bench.close();
  }
});
