// Navigation to the first interactive frame: the time from the navigation's start to the mark
// the web host sets when it has drawn its first frame (input is listened to from before it),
// beside an empty emscripten page that draws one frame and sets the same mark. Each load in a
// fresh context (nothing cached), the two pages taking turns, medians of 9 loads each.
// Printed beside it, from the same game loads: when the lobby's Play button was first reported
// shown and interactable (checked at every animation frame through the page's probe).
//
// Goals: the game's first frame within 1.5x the empty page's and within 1 s; the lobby's Play
// within 1 s too.
import { firstFrameMark, goals, median, newPage, ratio, run, start } from './common.mjs';

const kRuns = 9;

// Checks at every animation frame whether Play is up; its time in window.benchPlayAt. Not before
// the first frame is marked: reading the game's state costs a frame time the empty page does not
// spend, and Play cannot be up earlier.
const watchPlay = () => {
  const look = () => {
    if (!performance.getEntriesByName('onestroke-first-frame').length) {
      requestAnimationFrame(look);
      return;
    }
    const s = window.onestroke && window.onestroke.state();
    const play = s && s.buttons.play;
    if (play && play.shown && play.interactable) window.benchPlayAt = performance.now();
    else requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
};

// Marks the module's instantiation (its preRun) and the start of main (onRuntimeInitialized,
// after the data files are written) through the Module object the page's script picks up.
const markSteps = () => {
  window.Module = {
    preRun: [() => performance.mark('bench-instantiated')],
    onRuntimeInitialized: () => performance.mark('bench-main'),
  };
};

async function load(session, url, watch) {
  const { context, page } = await newPage(session, {
    content:
      'performance.setResourceTimingBufferSize(100000);' +
      (watch ? `(${watchPlay})();(${markSteps})();` : ''),
  });
  await page.goto(url);
  const mark = await firstFrameMark(page);
  // Where the time before the first frame went: the module's code in, the data files in.
  const parts = await page.evaluate(() => {
    let wasm = NaN;
    let data = 0;
    for (const e of performance.getEntriesByType('resource')) {
      if (e.name.endsWith('.wasm')) wasm = e.responseEnd;
      if (new URL(e.name).pathname.startsWith('/assets/')) data = Math.max(data, e.responseEnd);
    }
    const at = (name) => {
      const m = performance.getEntriesByName(name)[0];
      return m ? m.startTime : NaN;
    };
    return { wasm, data, instantiated: at('bench-instantiated'), main: at('bench-main') };
  });
  let play = NaN;
  if (watch) {
    await page.waitForFunction(() => window.benchPlayAt !== undefined, null, { timeout: 20000 });
    play = await page.evaluate(() => window.benchPlayAt);
  }
  await context.close();
  return { mark, play, ...parts };
}

run('bench_start', async () => {
  const session = await start();
  try {
    await load(session, session.gameUrl, false);  // the browser's own first-start costs
    const game = [];
    const empty = [];
    for (let i = 0; i < kRuns; ++i) {
      empty.push(await load(session, session.emptyUrl, false));
      game.push(await load(session, session.gameUrl, true));
    }
    const g = median(game.map((l) => l.mark));
    const e = median(empty.map((l) => l.mark));
    const play = median(game.map((l) => l.play));
    const list = (loads) => loads.map((l) => l.mark.toFixed(0)).join(' ');
    console.log(`navigation -> first interactive frame (medians of ${kRuns} loads,` +
                ` fresh contexts)`);
    console.log(`  game page   ${g.toFixed(1)} ms   (${list(game)})`);
    console.log(`  empty page  ${e.toFixed(1)} ms   (${list(empty)})`);
    console.log(`  ratio game/empty: ${ratio(g, e)}`);
    const wasm = median(game.map((l) => l.wasm));
    const data = median(game.map((l) => l.data));
    const instantiated = median(game.map((l) => l.instantiated));
    const main = median(game.map((l) => l.main));
    console.log(`  game page: its module in at ${wasm.toFixed(0)} ms, its data files in at` +
                ` ${data.toFixed(0)} ms, the module instantiated at ${instantiated.toFixed(0)} ms,` +
                ` main at ${main.toFixed(0)} ms (then main and the first frame, whose code the` +
                ` browser compiles as it is first called)`);
    // The start screen loads 0.5 s after the screen controller starts and its loading display
    // counts 0 to 100 one step a frame at most, so the lobby comes well after the first frame.
    console.log(`  the lobby's Play first reported shown and interactable at` +
                ` ${play.toFixed(0)} ms (${ratio(play, e)} the empty page;` +
                ` the loading display's paced count lies between)`);
    const goal = goals();
    goal.check('<= 1.5x the empty page', g <= 1.5 * e,
               `${ratio(g, e)} (${g.toFixed(0)} / ${e.toFixed(0)} ms)`);
    goal.check('<= 1 s', g <= 1000, `${g.toFixed(0)} ms`);
    goal.check('the lobby taking a press <= 1 s', play <= 1000, `${play.toFixed(0)} ms`);
    goal.report();
  } finally {
    await session.close();
  }
});
