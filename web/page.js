// Page behaviour around the game's canvas: no context menu, no text selection by a long press,
// no pinch zoom (Safari's gesture events), keys reach the game with the canvas focused, and a
// page restored from the back-forward cache reloads.
(function () {
  const canvas = document.getElementById('canvas');
  const stop = (e) => e.preventDefault();
  canvas.addEventListener('contextmenu', stop);
  document.addEventListener('selectstart', stop);
  document.addEventListener('gesturestart', stop);
  document.addEventListener('dblclick', stop);
  canvas.addEventListener('pointerdown', () => canvas.focus({ preventScroll: true }));
  // pagehide ended the game (its quit path); a page the browser brings back from its
  // back-forward cache starts afresh, with the progress it stored.
  addEventListener('pageshow', (e) => {
    if (e.persisted) location.reload();
  });
})();

// The bot mode (index.html?bot&seed=7&...): the query is the command line of `onestroke
// --headless` (each parameter an option, `name=value` for `--name value`, a bare `name` for the
// flag `--name`, in order), and the game runs frames only when a command asks for them
// (app/web_bot.h). window.onestroke.command(line) answers one
// command line with its reply line; ready() is the ready line once the game is up, exit() the
// status and texts of a start that ended instead. The files that --levels, --assets and
// --remote name are copied into the module's file system, under the same paths, from the
// server's bot-files/ (web/bot.mjs serves them there and lists them in bot-files/index.json).
(function () {
  // name=value is an option with its value (which may be empty), a name alone a flag.
  const decode = (text) => {
    try {
      return decodeURIComponent(text.replace(/\+/g, ' '));
    } catch (e) {
      return text;  // a stray '%' stands as it is
    }
  };
  const pairs = location.search
    .slice(1)
    .split('&')
    .filter(Boolean)
    .map((part) => {
      const eq = part.indexOf('=');
      return eq < 0 ? [decode(part), null] : [decode(part.slice(0, eq)), decode(part.slice(eq + 1))];
    });
  if (!pairs.some((pair) => pair[0] === 'bot')) return;
  const args = ['--headless'];
  const params = new Map();
  // (no destructuring in the loop's head: this emscripten's minifier drops it)
  for (const pair of pairs) {
    const name = pair[0], value = pair[1];
    if (name === 'bot') continue;
    args.push('--' + name);
    if (value !== null) args.push(value);
    params.set(name, value);
  }
  const Module = (window.Module = window.Module || {});
  Module.arguments = args;
  Module.bot = Module.bot || {};

  // A path of the module's file system, resolved from its root ('..' stops there).
  const normal = (path) => {
    const parts = [];
    for (const part of path.split('/')) {
      if (part === '' || part === '.') continue;
      if (part === '..') parts.pop();
      else parts.push(part);
    }
    return '/' + parts.join('/');
  };
  // The last of each, as the game's parser takes it; an empty path names nothing.
  const path = (name) => (params.get(name) ? params.get(name) : null);
  const named = { levels: path('levels'), assets: path('assets'), remote: path('remote') };
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    addRunDependency('onestroke-bot-files');
    const copy = async () => {
      const response = await fetch('bot-files/index.json', { cache: 'no-store' });
      if (!response.ok) return;  // a page served without web/bot.mjs: nothing to copy
      const index = await response.json();
      // Each file on its own: one that cannot be had is said and left out, and main waits for
      // all the others (the game then names what it misses, as the desktop does).
      const jobs = [];
      const copyFile = (url, file) =>
        jobs.push(Module.os.fetchCapped(url, 16 << 20).then(
          (bytes) => Module.os.writeFile(file, bytes),
          (e) => console.error('onestroke: ' + file + ' cannot be copied into the page: ' + e)));
      for (const option of ['levels', 'assets']) {
        if (named[option] === null || !Array.isArray(index[option])) continue;
        const root = normal(named[option]);
        for (const rel of index[option]) {
          if (typeof rel !== 'string' || rel.split('/').some((p) => p === '..' || p === '')) continue;
          copyFile('bot-files/' + option + '/' + rel.split('/').map(encodeURIComponent).join('/'),
                   normal(root + '/' + rel));
        }
      }
      if (named.remote !== null && index.remote) copyFile('bot-files/remote', normal(named.remote));
      await Promise.all(jobs);
    };
    copy()
      .catch((e) => console.error('onestroke: the bot files cannot be loaded: ' + e))
      .finally(() => removeRunDependency('onestroke-bot-files'));
  });

  const api = {
    ready: () => Module.bot.ready || null,
    exit: () => Module.bot.exit || null,
    // One command line (a string, or its bytes as read) → the reply line.
    command(line) {
      const bytes = typeof line === 'string' ? new TextEncoder().encode(line) : line;
      const ptr = Module._malloc(bytes.length || 1);
      HEAPU8.set(bytes, ptr);
      try {
        return UTF8ToString(Module._onestroke_bot_command(ptr, bytes.length));
      } finally {
        Module._free(ptr);
      }
    },
    // True once a quit command ended the run.
    quitted: () => !!Module._onestroke_bot_quitted(),
    // End of input: the run ends as a quit does.
    end: () => Module._onestroke_bot_end(),
  };
  // The glue, later in this script, sets window.onestroke; the bot's calls join it.
  addEventListener('DOMContentLoaded', () => {
    window.onestroke = Object.assign(window.onestroke || {}, api);
    // A picture the canvas waited for arrived: draw again (no frame runs).
    setInterval(() => {
      if (Module.bot.ready && Module.os && Module.os.wake) {
        Module.os.wake = false;
        Module._onestroke_bot_redraw();
      }
    }, 100);
  });
})();
