// The page's side of the web back end (src/backends/web/), put before the JavaScript that emcc
// writes: the canvas and its drawing, pictures fetched and decoded by the browser, the font, and
// the game's data files copied into the module's file system before main runs. The C++ side calls
// in through EM_JS (Module.os.*); nothing here is loaded from anywhere but the page's folder.
var Module = typeof Module !== 'undefined' ? Module : {};
Module.os = (function () {
  const os = { onWake: null };
  // Set when something arrived that the module must run a frame for (a fetch answered, a
  // picture, sound or the font decoded); the host takes it each frame. Setting it also wakes a
  // host that sleeps between frames (os.onWake, src/backends/web/web_host.cpp).
  let wake = true;
  Object.defineProperty(os, 'wake', {
    get: () => wake,
    set: (on) => {
      wake = !!on;
      if (wake && os.onWake) os.onWake();
    },
  });
  const fontFamily = 'OneStroke DejaVu Sans';
  let canvas = null;
  let ctx = null;
  let view = { s: 1, ox: 0, oy: 0 };
  const rgba = (r, g, b, a) =>
    'rgba(' + Math.round(r * 255) + ',' + Math.round(g * 255) + ',' + Math.round(b * 255) + ',' +
    Math.max(0, Math.min(1, a)) + ')';

  // ---- text: fitted to its box by the module (engine/text_fit.h), measured here ----
  const fontOf = (px) => px + 'px "' + fontFamily + '", sans-serif';
  const fontMetrics = new Map();  // font size in canvas pixels -> {ascent, descent, skip}; 'unit'
  let drawnTexts = [];  // the texts of the frame on the canvas, as drawn (the page's tests read it)

  os.canvas = {
    element() {
      if (!canvas && typeof document !== 'undefined') canvas = document.getElementById('canvas');
      return canvas;
    },
    // The backing store follows the CSS box times devicePixelRatio; true when it changed.
    fit() {
      const c = this.element();
      if (!c) return false;
      const dpr = window.devicePixelRatio || 1;
      const w = Math.max(1, Math.round(c.clientWidth * dpr));
      const h = Math.max(1, Math.round(c.clientHeight * dpr));
      if (c.width === w && c.height === h) return false;
      c.width = w;
      c.height = h;
      return true;
    },
    begin(dw, dh, r, g, b) {
      const c = this.element();
      if (!c) return 0;
      if (!ctx) ctx = c.getContext('2d', { alpha: false });
      const s = Math.min(c.width / dw, c.height / dh);
      view = { s, ox: (c.width - s * dw) / 2, oy: (c.height - s * dh) / 2 };
      drawnTexts = [];
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.globalAlpha = 1;
      ctx.globalCompositeOperation = 'source-over';
      ctx.fillStyle = '#000';  // the letterbox bars
      ctx.fillRect(0, 0, c.width, c.height);
      ctx.setTransform(s, 0, 0, s, view.ox, view.oy);
      ctx.fillStyle = rgba(r, g, b, 1);
      ctx.fillRect(0, 0, dw, dh);
      ctx.save();
      ctx.beginPath();
      ctx.rect(0, 0, dw, dh);
      ctx.clip();
      ctx.imageSmoothingEnabled = true;
      ctx.imageSmoothingQuality = 'high';
      return 1;
    },
    end() {
      ctx.restore();
      os.frames = (os.frames || 0) + 1;
    },
    fill(x, y, w, h, r, g, b, a) {
      ctx.globalAlpha = 1;
      ctx.fillStyle = rgba(r, g, b, a);
      ctx.fillRect(x, y, w, h);
    },
    placeholder(x, y, w, h, a) {
      this.fill(x, y, w, h, 1, 0, 1, a);
      ctx.strokeStyle = rgba(40 / 255, 0, 40 / 255, a);
      ctx.lineWidth = 1 / view.s;
      ctx.beginPath();
      ctx.rect(x, y, w, h);
      ctx.moveTo(x, y);
      ctx.lineTo(x + w, y + h);
      ctx.moveTo(x + w, y);
      ctx.lineTo(x, y + h);
      ctx.stroke();
    },
    // Widths and line skips in canvas pixels for a font size in canvas pixels (the transform
    // does not change what measureText says).
    measure(text, px) {
      ctx.font = fontOf(px);
      return ctx.measureText(text).width;
    },
    // The font's ascent, descent and line skip at a size in canvas pixels, from its proportions
    // measured at a large size (the browser rounds small sizes' metrics to whole pixels); DejaVu
    // Sans's own where the browser does not say. The skip is rounded up to whole pixels as the
    // desktop's font rasteriser rounds it, so both fit as many lines in a box.
    metrics(px) {
      let m = fontMetrics.get(px);
      if (m === undefined) {
        let unit = fontMetrics.get('unit');
        if (unit === undefined) {
          ctx.font = fontOf(1000);
          const t = ctx.measureText('');
          unit = { ascent: t.fontBoundingBoxAscent / 1000, descent: t.fontBoundingBoxDescent / 1000 };
          if (!(unit.ascent > 0) || !(unit.descent >= 0)) unit = { ascent: 0.928, descent: 0.236 };
          fontMetrics.set('unit', unit);
        }
        m = { ascent: px * unit.ascent, descent: px * unit.descent };
        m.skip = Math.ceil(m.ascent + m.descent);
        fontMetrics.set(px, m);
      }
      return m;
    },
    lineSkip(px) {
      return this.metrics(px).skip;
    },
    // The fitted lines (one a line), centred on one another at cx, cy; px in canvas pixels.
    // The block of lines is centred as the desktop centres its rasterised text: from the first
    // line's ascent to the last one's descent.
    text(lines, cx, cy, px, r, g, b, a) {
      drawnTexts.push(lines);
      const rows = lines.split('\n');
      const m = this.metrics(px);
      ctx.globalAlpha = 1;
      ctx.font = fontOf(px / view.s);
      ctx.textAlign = 'center';
      ctx.textBaseline = 'alphabetic';
      ctx.fillStyle = rgba(r, g, b, a);
      const block = (rows.length - 1) * m.skip + m.ascent + m.descent;
      let y = cy + (m.ascent - block / 2) / view.s;
      for (const row of rows) {
        ctx.fillText(row, cx, y);
        y += m.skip / view.s;
      }
    },
    // The feathered stroke (engine/stroke_shape.h), as the desktop draws it with vertex colours:
    // per segment {ax, ay, bx, by, nx, ny} a band across which the colour runs clear, full,
    // full, clear; per joint {x, y} a disc, full out to the core and clear at the outer edge.
    stroke(segments, joints, core, outer, r, g, b, a) {
      if (!(outer > 0)) return;
      ctx.globalAlpha = 1;
      const full = rgba(r, g, b, a);
      const clear = rgba(r, g, b, 0);
      const edge = Math.max(0, Math.min(0.5, (outer - core) / (2 * outer)));
      for (let i = 0; i < segments.length; i += 6) {
        const ax = segments[i], ay = segments[i + 1], bx = segments[i + 2], by = segments[i + 3];
        const nx = segments[i + 4] * outer, ny = segments[i + 5] * outer;
        const band = ctx.createLinearGradient(ax - nx, ay - ny, ax + nx, ay + ny);
        band.addColorStop(0, clear);
        band.addColorStop(edge, full);
        band.addColorStop(1 - edge, full);
        band.addColorStop(1, clear);
        ctx.fillStyle = band;
        ctx.beginPath();
        ctx.moveTo(ax - nx, ay - ny);
        ctx.lineTo(bx - nx, by - ny);
        ctx.lineTo(bx + nx, by + ny);
        ctx.lineTo(ax + nx, ay + ny);
        ctx.closePath();
        ctx.fill();
      }
      const inner = Math.max(0, Math.min(1, core / outer));
      for (let i = 0; i < joints.length; i += 2) {
        const x = joints[i], y = joints[i + 1];
        const disc = ctx.createRadialGradient(x, y, 0, x, y, outer);
        disc.addColorStop(0, full);
        disc.addColorStop(inner, full);
        disc.addColorStop(1, clear);
        ctx.fillStyle = disc;
        ctx.beginPath();
        ctx.arc(x, y, outer, 0, 2 * Math.PI);
        ctx.fill();
      }
    },
    // Confetti: per piece four corners, then its colour.
    quads(d) {
      ctx.globalAlpha = 1;
      for (let i = 0; i < d.length; i += 12) {
        ctx.fillStyle = rgba(d[i + 8], d[i + 9], d[i + 10], d[i + 11]);
        ctx.beginPath();
        ctx.moveTo(d[i], d[i + 1]);
        ctx.lineTo(d[i + 2], d[i + 3]);
        ctx.lineTo(d[i + 4], d[i + 5]);
        ctx.lineTo(d[i + 6], d[i + 7]);
        ctx.closePath();
        ctx.fill();
      }
    },
    view() {
      return view;
    },
    texts() {
      return drawnTexts;
    },
  };

  // The game could not start: its reason over the page, for the player to read and report.
  os.fatal = (text) => {
    const box = document.createElement('div');
    box.id = 'onestroke-fault';
    box.textContent = 'OneStroke cannot start: ' + text;
    document.body.appendChild(box);
  };

  // ---- pictures ----
  const maxPictureBytes = 4 << 20;
  const maxPictureSide = 4096;
  const pictures = new Map();  // url|w|h -> {state: 0 loading, 1 ready, -1 refused}
  const files = new Map();     // url -> Promise of its bytes

  // At most `cap` bytes of a file of the page's folder; a longer one is refused unread.
  async function fetchCapped(url, cap, init) {
    const response = await fetch(url, init);
    if (!response.ok)
      throw Object.assign(new Error('HTTP ' + response.status + ' for ' + url), { status: response.status });
    const declared = Number(response.headers.get('content-length'));
    if (declared > cap) throw new Error('over the limit of ' + cap + ' bytes');
    // A response of this origin sent whole (no content encoding) with a length within the cap
    // cannot bring more than it declares: read in one piece, which takes one task rather than
    // one per chunk on a busy start. Anything else is read chunk by chunk and cut at the cap.
    const encoding = response.headers.get('content-encoding');
    const whole = response.type === 'basic' && response.headers.has('content-length') &&
                  (!encoding || encoding === 'identity');
    if (whole) {
      const bytes = new Uint8Array(await response.arrayBuffer());
      if (bytes.length > cap) throw new Error('over the limit of ' + cap + ' bytes');
      return bytes;
    }
    const reader = response.body.getReader();
    const parts = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > cap) {
        reader.cancel();
        throw new Error('over the limit of ' + cap + ' bytes');
      }
      parts.push(value);
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const p of parts) {
      bytes.set(p, at);
      at += p.length;
    }
    return bytes;
  }
  os.fetchCapped = fetchCapped;

  // The checks before decoding run in the module (CheckPictureBytes); empty when it may decode.
  function refusal(bytes) {
    const ptr = Module._malloc(bytes.length || 1);
    HEAPU8.set(bytes, ptr);
    const text = UTF8ToString(Module._os_web_check_picture(ptr, bytes.length, maxPictureSide));
    Module._free(ptr);
    return text;
  }

  function arrived() {
    os.pictures.arrived = true;
    os.wake = true;
  }

  // A picture's bytes: the module's copy when `file` is one in its file system (the data files
  // are put there before main), so the page does not download them twice; else fetched from
  // `url` once and kept for the other sizes it is drawn at. The same size limit either way.
  function pictureBytes(url, file) {
    let stat = null;
    if (file) {
      try {
        stat = FS.stat(file);
      } catch (e) {
        // not in the file system: fetched
      }
    }
    if (stat && FS.isFile(stat.mode)) {
      if (stat.size > maxPictureBytes) throw new Error('over the limit of ' + maxPictureBytes + ' bytes');
      return FS.readFile(file);
    }
    if (!files.has(url)) files.set(url, fetchCapped(url, maxPictureBytes));
    return files.get(url);
  }

  async function decode(url, file, pw, ph, p) {
    try {
      const bytes = await pictureBytes(url, file);
      const why = refusal(bytes);
      if (why) throw new Error(why);
      const options = { resizeWidth: pw, resizeHeight: ph, resizeQuality: 'high' };
      let head = 0;
      while (head < bytes.length && head < 64 && bytes[head] !== 0x3c) head++;
      if (bytes[head] === 0x3c) {
        // SVG: through an <img>, which loads nothing the document refers to.
        const blobUrl = URL.createObjectURL(new Blob([bytes], { type: 'image/svg+xml' }));
        try {
          const img = new Image();
          img.src = blobUrl;
          await img.decode();
          p.bitmap = await createImageBitmap(img, options);
        } finally {
          URL.revokeObjectURL(blobUrl);
        }
      } else {
        p.bitmap = await createImageBitmap(new Blob([bytes]), options);
      }
      p.state = 1;
    } catch (e) {
      p.state = -1;
      p.error = String((e && e.message) || e);
    }
    arrived();
  }

  function tinted(p, r, g, b) {
    const key = r.toFixed(3) + ',' + g.toFixed(3) + ',' + b.toFixed(3);
    p.tints = p.tints || new Map();
    let t = p.tints.get(key);
    if (t) return t;
    t = document.createElement('canvas');
    t.width = p.bitmap.width;
    t.height = p.bitmap.height;
    const c = t.getContext('2d');
    c.drawImage(p.bitmap, 0, 0);
    c.globalCompositeOperation = 'multiply';
    c.fillStyle = rgba(r, g, b, 1);
    c.fillRect(0, 0, t.width, t.height);
    c.globalCompositeOperation = 'destination-in';
    c.drawImage(p.bitmap, 0, 0);
    if (p.tints.size > 16) p.tints.clear();
    p.tints.set(key, t);
    return t;
  }

  const registered = new Map();  // picture id -> {bitmap}: downloaded pictures (web_image_loader.h)
  function imageDone(loader, id, w, h, error) {
    const size = lengthBytesUTF8(error) + 1;
    const ptr = Module._malloc(size);
    stringToUTF8(error, ptr, size);
    Module._os_web_image_done(loader, id, w, h, ptr);
    Module._free(ptr);
    os.wake = true;
  }

  os.pictures = {
    arrived: false,
    async loadRemote(loader, id, url, pictureId) {
      try {
        const bytes = await fetchCapped(url, maxPictureBytes, {
          mode: 'cors',
          credentials: 'omit',
          signal: AbortSignal.timeout(15000),
        });
        let head = 0;
        while (head < bytes.length && head < 64 && bytes[head] <= 0x20) head++;
        if (bytes[head] === 0x3c) throw new Error('not a PNG or JPEG picture');
        const why = refusal(bytes);
        if (why) throw new Error(why);
        const bitmap = await createImageBitmap(new Blob([bytes]));
        registered.set(pictureId, { bitmap, state: 1 });
        arrived();
        imageDone(loader, id, bitmap.width, bitmap.height, '');
      } catch (e) {
        imageDone(loader, id, 0, 0, String((e && e.message) || e));
      }
    },
    // A registered picture drawn under its id; false when there is none of that id.
    drawRegistered(name, x, y, w, h, r, g, b, a) {
      const p = registered.get(name);
      if (!p) return false;
      ctx.globalAlpha = Math.max(0, Math.min(1, a));
      const white = r > 0.999 && g > 0.999 && b > 0.999;
      ctx.drawImage(white ? p.bitmap : tinted(p, r, g, b), x, y, w, h);
      ctx.globalAlpha = 1;
      return true;
    },
    takeArrived() {
      const a = this.arrived;
      this.arrived = false;
      return a ? 1 : 0;
    },
    draw(url, file, pw, ph, x, y, w, h, r, g, b, a) {
      const key = url + '|' + pw + '|' + ph;
      let p = pictures.get(key);
      if (!p) {
        p = { state: 0 };
        pictures.set(key, p);
        decode(url, file, pw, ph, p);
      }
      if (p.state !== 1) return p.state;
      ctx.globalAlpha = Math.max(0, Math.min(1, a));
      const white = r > 0.999 && g > 0.999 && b > 0.999;
      ctx.drawImage(white ? p.bitmap : tinted(p, r, g, b), x, y, w, h);
      ctx.globalAlpha = 1;
      return 1;
    },
    error(url, pw, ph) {
      const p = pictures.get(url + '|' + pw + '|' + ph);
      return (p && p.error) || 'unknown';
    },
  };

  // ---- sound: Web Audio (src/backends/web/web_audio.h) ----
  os.audio = (function () {
    let ctx = null;
    let appPaused = false;
    let next = 1;
    const clips = new Map();     // id -> {buffer, channels using it}
    const channels = new Map();  // id -> channel
    // The context is made at the first press or key: before it the browser would hold it
    // suspended anyway, and making one costs the start several milliseconds. Clips keep their
    // bytes and channels their settings until then.
    const decode = (id, clip) => {
      const bytes = clip.bytes;
      clip.bytes = null;
      ctx.decodeAudioData(bytes.buffer).then(
        (buffer) => {
          clip.buffer = buffer;
          // Channels that began it while it decoded join in where they would be.
          for (const c of channels.values())
            if (c.clip === id && c.state === 'playing' && !c.source) startSource(c);
        },
        (e) => console.error('onestroke: sound ' + clip.name + ' cannot be decoded: ' + e));
    };
    const connect = (c) => {
      c.gain = ctx.createGain();
      c.gain.gain.value = c.volume;
      c.gain.connect(ctx.destination);
    };
    const open = () => {
      if (ctx || typeof AudioContext === 'undefined') return ctx;
      ctx = new AudioContext();
      for (const c of channels.values()) connect(c);
      clips.forEach((clip, id) => {
        if (clip.bytes) decode(id, clip);
      });
      return ctx;
    };
    const now = () => (ctx ? ctx.currentTime : 0);
    const position = (c) => c.offset + (c.state === 'playing' ? (now() - c.startedAt) * c.pitch : 0);
    const stopSource = (c) => {
      if (!c.source) return;
      try {
        c.source.stop();
      } catch (e) {
        // never started
      }
      c.source.disconnect();
      c.source = null;
    };
    const startSource = (c) => {
      const clip = clips.get(c.clip);
      if (!clip || !clip.buffer || !ctx) return;
      const length = clip.buffer.duration;
      const at = position(c);
      if (!c.loop && at >= length) return;
      const src = ctx.createBufferSource();
      src.buffer = clip.buffer;
      src.loop = c.loop;
      src.playbackRate.value = c.pitch;
      src.connect(c.gain);
      src.start(0, length > 0 ? at % length : 0);
      c.source = src;
    };
    // The first press or key lets the page make sound (browsers' autoplay rule).
    if (typeof window !== 'undefined') {
      const gesture = () => {
        if (!open()) return;
        if (appPaused) ctx.suspend();
        else if (ctx.state === 'suspended') ctx.resume();
      };
      for (const type of ['pointerdown', 'touchend', 'keydown'])
        window.addEventListener(type, gesture, { capture: true });
    }
    return {
      clip(name, bytes) {
        const id = next++;
        const clip = { name, bytes, buffer: null };
        clips.set(id, clip);
        if (ctx) decode(id, clip);
        return id;
      },
      freeClip(id) {
        clips.delete(id);
      },
      channel() {
        const id = next++;
        const c = { clip: 0, loop: false, pitch: 1, volume: 1, length: 0, state: 'stopped',
                    startedAt: 0, offset: 0, source: null, gain: null };
        if (ctx) connect(c);
        channels.set(id, c);
        return id;
      },
      freeChannel(id) {
        const c = channels.get(id);
        if (!c) return;
        stopSource(c);
        if (c.gain) c.gain.disconnect();
        channels.delete(id);
      },
      set(id, what, value) {
        const c = channels.get(id);
        if (!c) return;
        switch (what) {
          case -1: c.length = value; break;
          case 0: stopSource(c); c.clip = value; c.state = 'stopped'; c.offset = 0; break;
          case 1: c.loop = !!value; if (c.source) c.source.loop = c.loop; break;
          case 2:
            c.offset = position(c);
            c.startedAt = now();
            c.pitch = value;
            if (c.source) c.source.playbackRate.value = value;
            break;
          case 3: c.volume = value; if (c.gain) c.gain.gain.value = value; break;
          case 4:
            stopSource(c);
            c.state = 'playing';
            c.offset = 0;
            c.startedAt = now();
            startSource(c);
            break;
          case 5:
            if (!this.playing(id)) break;
            c.offset = position(c);
            stopSource(c);
            c.state = 'paused';
            break;
          case 6:
            if (c.state !== 'paused') break;
            c.state = 'playing';
            c.startedAt = now();
            startSource(c);
            break;
        }
      },
      playing(id) {
        const c = channels.get(id);
        if (!c || c.state !== 'playing') return false;
        return c.loop || position(c) < c.length;
      },
      appPaused(paused) {
        appPaused = paused;
        if (!ctx) return;  // made at the first press, which also resumes it
        if (paused) ctx.suspend();
        else ctx.resume();
      },
      // For the page's tests: the context's state and how many channels sound.
      state() {
        let playing = 0;
        for (const id of channels.keys()) if (this.playing(id)) playing++;
        return { context: ctx ? ctx.state : 'none', playing, appPaused };
      },
    };
  })();

  // ---- HTTP by fetch (src/backends/web/web_http.h) ----
  os.http = (function () {
    const live = new Map();  // client -> Map(id -> AbortController)
    const done = (client, id, result, status, bytes, error) => {
      const requests = live.get(client);
      if (!requests || !requests.delete(id)) return;
      const body = bytes || new Uint8Array(0);
      const ptr = Module._malloc(body.length || 1);
      HEAPU8.set(body, ptr);
      const errorSize = lengthBytesUTF8(error) + 1;
      const errorPtr = Module._malloc(errorSize);
      stringToUTF8(error, errorPtr, errorSize);
      Module._os_web_http_done(client, id, result, status, ptr, body.length, errorPtr);
      Module._free(ptr);
      Module._free(errorPtr);
      os.wake = true;
    };
    // HttpResult: 0 Success, 1 ConnectionError, 2 ProtocolError, 3 DataProcessingError.
    async function get(client, id, url, timeoutMs, cap, truncate) {
      if (!live.has(client)) live.set(client, new Map());
      const abort = new AbortController();
      live.get(client).set(id, abort);
      const timer = setTimeout(() => abort.abort(), timeoutMs);
      let status = 0;
      try {
        const response = await fetch(url, { signal: abort.signal, mode: 'cors',
                                            credentials: 'omit', redirect: 'follow',
                                            cache: 'no-store' });
        status = response.status;
        const parts = [];
        let size = 0;
        let over = false;
        if (response.body) {
          const reader = response.body.getReader();
          for (;;) {
            const { done: end, value } = await reader.read();
            if (end) break;
            if (size + value.length > cap) {
              if (truncate) parts.push(value.subarray(0, cap - size));
              size = cap;
              over = true;
              reader.cancel();
              break;
            }
            parts.push(value);
            size += value.length;
          }
        }
        const bytes = new Uint8Array(size);
        let at = 0;
        for (const p of parts) {
          bytes.set(p, at);
          at += p.length;
        }
        if (over && !truncate) done(client, id, 3, status, null, 'the body is over the cap of ' + cap + ' bytes');
        else if (status >= 400) done(client, id, 2, status, bytes, 'HTTP status ' + status);
        else done(client, id, 0, status, bytes, '');
      } catch (e) {
        const why = abort.signal.aborted ? 'timed out after ' + timeoutMs / 1000 + ' s'
                                         : 'no answer the page may read (' + ((e && e.message) || e) + ')';
        done(client, id, status ? 3 : 1, status, null, why);
      } finally {
        clearTimeout(timer);
      }
    }
    // The event export's POST (src/backends/web/web_event_export.h): only the status counts, the
    // answer's body is not read; no redirect is followed.
    async function post(exporter, id, url, body, timeoutMs) {
      if (!live.has(exporter)) live.set(exporter, new Map());
      const abort = new AbortController();
      live.get(exporter).set(id, abort);
      const timer = setTimeout(() => abort.abort(), timeoutMs);
      let status = 0;
      let error = '';
      try {
        const response = await fetch(url, { method: 'POST', body, signal: abort.signal,
                                            headers: { 'content-type': 'application/json' },
                                            mode: 'cors', credentials: 'omit', redirect: 'error',
                                            cache: 'no-store', keepalive: false });
        status = response.status;
        if (response.body) response.body.cancel().catch(() => {});
        if (status < 200 || status > 299) error = 'HTTP status ' + status;
      } catch (e) {
        error = abort.signal.aborted ? 'timed out after ' + timeoutMs / 1000 + ' s'
                                     : 'no answer the page may read (' + ((e && e.message) || e) + ')';
      } finally {
        clearTimeout(timer);
      }
      const requests = live.get(exporter);
      if (!requests || !requests.delete(id)) return;
      const size = lengthBytesUTF8(error) + 1;
      const ptr = Module._malloc(size);
      stringToUTF8(error, ptr, size);
      Module._os_web_export_done(exporter, id, status, ptr);
      Module._free(ptr);
      os.wake = true;
    }
    return {
      get,
      post,
      cancelAll(client) {
        const requests = live.get(client);
        if (!requests) return;
        live.delete(client);
        for (const abort of requests.values()) abort.abort();
      },
    };
  })();

  // ---- the font, served with the page ----
  // Asked for once the data files are in (below), so it does not share the line with the module
  // and the data the first frame needs; texts drawn before it are measured and drawn again when it
  // arrives.
  os.loadFont = () => {
    if (typeof FontFace === 'undefined' || typeof document === 'undefined') return;
    const face = new FontFace(fontFamily, 'url(fonts/DejaVuSans.ttf)');
    os.fontReady = face.load().then(
      (loaded) => {
        document.fonts.add(loaded);
        fontMetrics.clear();
        os.fontGeneration = (os.fontGeneration || 0) + 1;  // the module measures its texts again
        arrived();
      },
      (e) => console.error('onestroke: the font fonts/DejaVuSans.ttf cannot be loaded: ' + e));
  };

  // ---- files into the module's file system ----
  // Each folder is made once and its node kept: a failed mkdir costs an exception with its
  // stack, and the data files are some hundreds in a few folders.
  const folders = new Map();  // absolute folder path -> its node; null when not a memory folder
  const folderNode = (dir) => {
    let node = folders.get(dir);
    if (node !== undefined) return node;
    const cut = dir.lastIndexOf('/');
    if (cut > 0) folderNode(dir.slice(0, cut));
    if (dir !== '') {
      try {
        FS.mkdir(dir);
      } catch (e) {
        // already there
      }
    }
    const found = FS.lookupPath(dir || '/').node;
    node = typeof MEMFS !== 'undefined' && found.node_ops === MEMFS.ops_table.dir.node &&
           found.contents ? found : null;
    folders.set(dir, node);
    return node;
  };
  // Writes `bytes` at the absolute path `file`, its folders made as needed. The file keeps the
  // bytes it is given (a slice of the data pack, or its own download) instead of a copy: the
  // files written so are only ever read. A path of plain names whose file is new is made as a
  // node of the memory file system in its folder there and then (a lookup by path for each of
  // some hundred files was most of the time they took); anything else goes by path.
  os.writeFile = (file, bytes) => {
    const parts = file.split('/');
    const plain = parts[0] === '' && parts.slice(1).every((p) => p !== '' && p !== '.' && p !== '..');
    if (plain) {
      const cut = file.lastIndexOf('/');
      const folder = folderNode(file.slice(0, cut)), name = file.slice(cut + 1);
      if (folder && !Object.prototype.hasOwnProperty.call(folder.contents, name)) {
        const node = MEMFS.createNode(folder, name, 0o100644, 0);
        node.contents = bytes;
        node.usedBytes = bytes.length;
        return;
      }
    } else {
      FS.mkdirTree(file.slice(0, file.lastIndexOf('/')));
    }
    FS.writeFile(file, bytes, { canOwn: true });
  };
  // A path of a data file as the pack's index and the manifest give it: relative, inside assets/.
  const dataPath = (path) =>
    typeof path === 'string' && path !== '' && !path.startsWith('/') && !path.split('/').includes('..');

  // ---- the game's data files, into the module's file system before main ----
  // The downloads start as this script runs, beside the module's own: preRun comes only once the
  // module is compiled and instantiated, and waiting for it to ask would put the data after the
  // code on the line. preRun writes what arrived and holds main until it is all in.
  os.assetsLoaded = false;
  // The host's settings beside the page (src/backends/web/web_page_config.h): optional, so a
  // missing file (404) is no fault; the module reads and checks what arrives.
  const configBytes = fetchCapped('onestroke.config.json', 64 << 10, { cache: 'no-store', redirect: 'error' })
    .catch((e) => {
      if (e && e.status === 404) return null;
      console.error('onestroke: onestroke.config.json cannot be loaded: ' + e +
                    '; the page runs without configured service addresses');
      return null;
    });
  // The data files in one download (web/pack_assets.mjs): pack.json lists each path and size,
  // pack.bin holds them one after another. Resolves to {files, pack} once the whole pack arrived
  // and matches its index.
  const packBytes = fetchCapped('assets/pack.json', 4 << 20).then((bytes) => {
    const files = JSON.parse(new TextDecoder().decode(bytes)).files;
    if (!Array.isArray(files)) throw new Error('pack.json lists no files');
    let total = 0;
    for (const f of files) {
      const bad = !Array.isArray(f) || !dataPath(f[0]) || !Number.isSafeInteger(f[1]) || f[1] < 0;
      if (bad) throw new Error('pack.json has an entry that is not a file and its size');
      total += f[1];
    }
    if (total > 256 << 20) throw new Error('pack.json lists more than 256 MiB');
    return fetchCapped('assets/pack.bin', total).then((pack) => {
      if (pack.length !== total)
        throw new Error('pack.bin has ' + pack.length + ' bytes, pack.json lists ' + total);
      return { files, pack };
    });
  });
  packBytes.catch(() => {});  // handled in preRun; no unhandled rejection before it runs
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    addRunDependency('onestroke-assets');
    const root = '/assets';
    const config = configBytes.then((bytes) => {
      if (bytes) FS.writeFile('/onestroke.config.json', bytes);
    });
    const write = (path, bytes) => os.writeFile(root + '/' + path, bytes);
    // Each file that the manifest lists, one request each: the way when there is no pack (a host
    // that edits a file deletes pack.json) or the pack cannot be used.
    const eachFile = () =>
      fetch('assets/manifest.json')
        .then((r) => {
          if (!r.ok) throw new Error('HTTP ' + r.status);
          return r.json();
        })
        .then((list) =>
          Promise.all(
            list.map((path) => {
              if (!dataPath(path)) {
                console.error('onestroke: assets/manifest.json lists ' + JSON.stringify(path) +
                              ', which is not a file of assets/');
                return null;
              }
              return fetchCapped('assets/' + path, 16 << 20).then(
                (bytes) => write(path, bytes),
                (e) => console.error('onestroke: assets/' + path + ' cannot be loaded: ' + e));
            })))
        .catch((e) => console.error('onestroke: assets/manifest.json cannot be loaded: ' + e));
    // Nothing of the pack is written unless the whole of it arrived.
    const packed = () =>
      packBytes.then((got) => {
        const files = got.files, pack = got.pack;
        let at = 0;
        // (no destructuring in the loop's head: this emscripten's minifier drops it)
        for (const f of files) {
          write(f[0], pack.subarray(at, at + f[1]));
          at += f[1];
        }
      });
    const assets = packed().catch((e) => {
      if (!(e && e.status === 404))
        console.error('onestroke: assets/pack.bin cannot be used (' + e +
                      '); the data files are loaded one by one');
      return eachFile();
    });
    Promise.all([config, assets])
      .finally(() => {
        os.assetsLoaded = true;
        os.loadFont();
        removeRunDependency('onestroke-assets');
      });
  });
  return os;
})();

// What the page's tests read of the running game (app/web_probe.h), positions in CSS pixels of
// the page.
if (typeof window !== 'undefined') {
  window.onestroke = {
    state() {
      if (!Module._onestroke_web_state || !Module.calledRun) return null;
      const state = JSON.parse(UTF8ToString(Module._onestroke_web_state()));
      const c = Module.os.canvas.element();
      const r = c.getBoundingClientRect();
      const v = Module.os.canvas.view();
      const toPage = (p) => {
        if (!p) return p;
        const kx = r.width / c.width, ky = r.height / c.height;
        return Object.assign({}, p, { x: r.left + (v.ox + p.x * v.s) * kx, y: r.top + (v.oy + p.y * v.s) * ky });
      };
      for (const k of Object.keys(state.buttons)) state.buttons[k] = toPage(state.buttons[k]);
      state.markers = state.markers.map(toPage);
      state.frames = Module.os.frames || 0;
      return state;
    },
    // The texts on the canvas as they were drawn: fitted, lines broken by '\n'.
    texts() {
      return Module.os.canvas.texts();
    },
  };
}
