// The main thread's time of a stroke frame in the page: performance.now() around every
// animation-frame callback of the game while the mouse draws, counted for the frames in which
// the canvas was drawn. The stroke is the desktop benchmark's (bench_frame_game): the pointer
// circles round the level's first marker, down for 40 frames and up for one, one move a frame,
// so the level is never solved. 5 runs of 1,000 drawn frames each on level 1; p50 and p99 per
// run, medians of the runs, beside the desktop build's stroke frame (bench_frame_game's
// BM_GameStrokeFrame, headless: the same frame without drawing), run here too.
//
// Goal: p99 <= 2 ms.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { benchBuild, click, frameTimer, goals, median, openGame, percentile, ratio, run,
         start, until } from './common.mjs';

const kRuns = 5;
const kFrames = 1000;
const kFramesPerStroke = 40;
const kRadius = 3;  // CSS pixels round the marker

// The desktop's stroke frame in ns (the median of 5 repetitions).
function desktopStrokeFrame() {
  const binary = join(benchBuild, 'bench_frame_game');
  if (!existsSync(binary))
    throw new Error(`${binary} is missing: scripts/bench.sh builds it (build/bench)`);
  const dir = mkdtempSync(join(tmpdir(), 'onestroke-bench-'));
  try {
    const out = join(dir, 'frame.json');
    execFileSync(binary, ['--benchmark_filter=BM_GameStrokeFrame$', '--benchmark_repetitions=5',
                          `--benchmark_out=${out}`, '--benchmark_out_format=json'],
                 { stdio: ['ignore', 'ignore', 'pipe'] });
    const runs = JSON.parse(readFileSync(out, 'utf8')).benchmarks;
    const m = runs.find((b) => b.aggregate_name === 'median') || runs[0];
    const scale = { ns: 1, us: 1e3, ms: 1e6, s: 1e9 }[m.time_unit] || 1;
    return m.real_time * scale;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// In the page: one mouse event a frame (down on the canvas, moves, up), from a callback of the
// benchmark's own, until `frames` frames were drawn; the frame timer's records.
function drive({ x, y, frames, perStroke, radius }) {
  const canvas = document.getElementById('canvas');
  const rec = window.benchFrames;
  rec.ms = [];
  rec.drew = [];
  rec.on = true;
  let step = 0;
  return new Promise((done) => {
    const tick = () => {
      const k = step++ % (perStroke + 1);
      const a = (2 * Math.PI * k) / perStroke;
      const type = k === 0 ? 'mousedown' : k === perStroke ? 'mouseup' : 'mousemove';
      canvas.dispatchEvent(new MouseEvent(type, {
        bubbles: true, button: 0, buttons: type === 'mouseup' ? 0 : 1,
        clientX: x + radius * Math.cos(a), clientY: y + radius * Math.sin(a) }));
      if (rec.drew.filter(Boolean).length >= frames) {
        rec.on = false;
        if (type !== 'mouseup') canvas.dispatchEvent(new MouseEvent('mouseup', { bubbles: true }));
        done({ ms: rec.ms, drew: rec.drew });
        return;
      }
      requestAnimationFrame(tick);
    };
    tick.benchOwn = true;
    requestAnimationFrame(tick);
  });
}

run('bench_stroke', async () => {
  const desktopNs = desktopStrokeFrame();
  const session = await start();
  try {
    const { page } = await openGame(session, frameTimer);
    await click(page, 'play');
    const s = await until(page, (s) => s.screens.includes('Gameplay') && s.markers.length > 1,
                            'level 1');
    await page.waitForTimeout(1000);  // the level's entrance is over
    const { x, y } = s.markers[0];
    const isolated = await page.evaluate(() => window.crossOriginIsolated);
    const runs = [];
    for (let r = 0; r < kRuns; ++r) {
      const rec = await page.evaluate(drive, { x, y, frames: kFrames, perStroke: kFramesPerStroke,
                                               radius: kRadius });
      const drawn = rec.ms.filter((_, i) => rec.drew[i]).slice(0, kFrames);
      runs.push({ p50: percentile(drawn, 50), p99: percentile(drawn, 99), max: Math.max(...drawn),
                  ticks: rec.ms.length, drawn: drawn.length });
    }
    const after = await until(page, () => true, 'the state');
    if (after.picture === 'answer')
      throw new Error('the stroke solved the level: not steady frames');
    const p50 = median(runs.map((r) => r.p50));
    const p99 = median(runs.map((r) => r.p99));
    const desktopMs = desktopNs / 1e6;
    console.log(`stroke frame, main thread (medians of ${kRuns} runs of ${kFrames} drawn frames)`);
    console.log(`  page     p50 ${p50.toFixed(3)} ms  p99 ${p99.toFixed(3)} ms  (max per run:` +
                ` ${runs.map((r) => r.max.toFixed(2)).join(' ')} ms)`);
    console.log(`           p99 per run: ${runs.map((r) => r.p99.toFixed(2)).join(' ')} ms;` +
                ` ${median(runs.map((r) => r.ticks))} game callbacks for ${kFrames} drawn frames;` +
                ` timer steps ${isolated ? '5 us (cross-origin isolated)' : '100 us'}`);
    console.log(`  desktop  ${desktopMs.toFixed(4)} ms (${desktopNs.toFixed(0)} ns) a frame` +
                ` (bench_frame_game, headless, no drawing)`);
    console.log(`  ratio page/desktop: p50 ${ratio(p50, desktopMs)}, p99 ${ratio(p99, desktopMs)}`);
    const goal = goals();
    goal.check('p99 <= 2 ms', p99 <= 2, `${p99.toFixed(3)} ms`);
    goal.report();
  } finally {
    await session.close();
  }
});
