// The module's heap after playing levels through with the mouse, as a player does: each level
// drawn in one drag through the markers the page's probe reports, Next, and any interstitial
// closed. The bundled catalogue holds more than 36 levels: the first loop plays levels 1 to
// 36, the second loop the next 36 (37 to 72), and the heap is read after each loop through the
// host's hooks: the heap's size (the memory the page holds; it never shrinks) and the bytes
// malloc has out. Beside it: the same figures at the first level, before any was solved.
//
// ONESTROKE_HEAP_LOOPS=N plays N loops (default 2) to see whether what is in use levels off.
//
// Goals: the heap at most 32 MiB; its size not growing on the second loop. The bytes in use
// are printed beside it.
import { click, goals, kib, mib, openGame, run, start, state, until } from './common.mjs';

const kLevels = 36;
const kLoops = Math.max(2, Number(process.env.ONESTROKE_HEAP_LOOPS || 2));
const kHeapGoal = 32 * 1048576;

const heap = (page) =>
  page.evaluate(() => ({ size: Module._os_web_heap_size(), used: Module._os_web_heap_in_use() }));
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

run('bench_heap', async () => {
  const session = await start();
  try {
    const { page } = await openGame(session);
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
    const [a, b] = loops;
    const signed = (n) => (n >= 0 ? '+' : '-') + kib(Math.abs(n));
    console.log(`module heap, levels played through with the mouse (the catalogue has more than` +
                ` ${kLevels}: loops of ${kLevels} levels, 1-${kLevels},` +
                ` ${kLevels + 1}-${2 * kLevels}, ...)`);
    console.log(`  at level 1      size ${mib(first.size)}  in use ${mib(first.used)}`);
    loops.forEach((l, i) =>
      console.log(`  after loop ${i + 1}    size ${mib(l.size)}  in use ${mib(l.used)}` +
                  (i ? `  (${signed(l.used - loops[i - 1].used)} on the loop before)` : '') +
                  `  (${l.seconds.toFixed(0)} s)`));
    console.log(`  second loop against the first: size ${signed(b.size - a.size)},` +
                ` in use ${signed(b.used - a.used)}` +
                ` (${signed((b.used - a.used) / kLevels)} a level)`);
    const last = loops[loops.length - 1];
    const goal = goals();
    goal.check('heap <= 32 MiB', last.size <= kHeapGoal, mib(last.size));
    goal.check('not growing on the second loop', b.size <= a.size,
               `size ${mib(a.size)} -> ${mib(b.size)}`);
    goal.report();
  } finally {
    await session.close();
  }
});
