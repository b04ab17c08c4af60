// The page side of the browser backend (WebBackend.cpp): one <canvas> per top-level window
// inside the page's #kesta-screen element, the presents, and the text measured and drawn with
// the canvas's own text drawing. index.html loads the fonts before the program starts.

mergeInto(LibraryManager.library, {
  $KestaPage: {
    screen: null,
    canvases: {},
    fonts: [],
    scratch: null,
    scale: 1, // device pixels to a CSS pixel: canvases hold device pixels, styles take CSS ones
    ratioQuery: null, // matches the device pixel ratio of the moment
    stats: { presents: 0, firstFrame: -1, lastPresent: 0, lastPresentCost: 0, presentCost: 0 },
  },

  // 1 when the page has the element the windows go in and a canvas can draw; 0 otherwise.
  kesta_js_init__deps: ['$KestaPage'],
  kesta_js_init: function () {
    const screen = document.getElementById('kesta-screen');
    if (!screen) return 0;
    const probe = document.createElement('canvas');
    if (!probe.getContext || !probe.getContext('2d')) return 0;
    KestaPage.screen = screen;
    KestaPage.scratch = document.createElement('canvas').getContext('2d', { willReadFrequently: true });
    // The right button is the program's: no browser menu over the windows.
    screen.addEventListener('contextmenu', (e) => e.preventDefault());
    Module['kestaStats'] = KestaPage.stats;
    // A new device pixel ratio (page zoom, a move to another screen) comes to the program as a
    // resize of the page, which it answers by asking the ratio again.
    // The query is kept: one that is collected takes its listener with it.
    const watch = () => {
      KestaPage.ratioQuery = matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
      KestaPage.ratioQuery.addEventListener('change', () => { window.dispatchEvent(new Event('resize')); watch(); },
        { once: true });
    };
    watch();
    return 1;
  },

  // The device pixel ratio rounded, 1 to 4.
  kesta_js_device_scale: function () {
    return Math.min(4, Math.max(1, Math.round(window.devicePixelRatio || 1)));
  },

  kesta_js_set_scale__deps: ['$KestaPage'],
  kesta_js_set_scale: function (scale) { KestaPage.scale = scale; },

  // The display: the screen the browser shows on, or the viewport where that is larger.
  kesta_js_screen_width: function () { return Math.max(screen.width | 0, document.documentElement.clientWidth | 0); },
  kesta_js_screen_height: function () { return Math.max(screen.height | 0, document.documentElement.clientHeight | 0); },

  kesta_js_viewport_width: function () { return document.documentElement.clientWidth | 0; },
  kesta_js_viewport_height: function () { return document.documentElement.clientHeight | 0; },

  kesta_js_title: function (title) { document.title = UTF8ToString(title); },

  kesta_js_create__deps: ['$KestaPage'],
  kesta_js_create: function (id, x, y, width, height) {
    const canvas = document.createElement('canvas');
    const s = KestaPage.scale;
    canvas.className = 'kesta-window';
    canvas.dataset.window = String(id);
    canvas.width = width;
    canvas.height = height;
    const style = canvas.style;
    style.position = 'absolute';
    style.left = x / s + 'px';
    style.top = y / s + 'px';
    style.width = width / s + 'px';
    style.height = height / s + 'px';
    style.display = 'none';
    style.imageRendering = 'pixelated';
    KestaPage.screen.appendChild(canvas);
    const context = canvas.getContext('2d', { alpha: false });
    context.imageSmoothingEnabled = false;
    KestaPage.canvases[id] = { canvas: canvas, context: context };
  },

  kesta_js_destroy__deps: ['$KestaPage'],
  kesta_js_destroy: function (id) {
    const w = KestaPage.canvases[id];
    if (!w) return;
    w.canvas.remove();
    delete KestaPage.canvases[id];
  },

  kesta_js_show__deps: ['$KestaPage'],
  kesta_js_show: function (id, show) {
    const w = KestaPage.canvases[id];
    if (w) w.canvas.style.display = show ? 'block' : 'none';
  },

  // Puts the window at (x, y) with width x height device pixels; a new size clears the canvas,
  // which the framework paints again after the resize.
  kesta_js_place__deps: ['$KestaPage'],
  kesta_js_place: function (id, x, y, width, height) {
    const w = KestaPage.canvases[id];
    if (!w) return;
    const s = KestaPage.scale;
    const style = w.canvas.style;
    style.left = x / s + 'px';
    style.top = y / s + 'px';
    style.width = width / s + 'px';
    style.height = height / s + 'px';
    if (w.canvas.width !== width || w.canvas.height !== height) {
      w.canvas.width = width;
      w.canvas.height = height;
      w.context.imageSmoothingEnabled = false;
    }
  },

  kesta_js_stack__deps: ['$KestaPage'],
  kesta_js_stack: function (id, z) {
    const w = KestaPage.canvases[id];
    if (w) w.canvas.style.zIndex = String(z);
  },

  // One rectangle of the window's RGBA pixels (width x height at `pixels`) onto its canvas.
  kesta_js_put__deps: ['$KestaPage'],
  kesta_js_put: function (id, pixels, width, height, x, y, w, h) {
    const win = KestaPage.canvases[id];
    if (!win || win.canvas.width !== width || win.canvas.height !== height) return;
    const image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
    win.context.putImageData(image, 0, 0, x, y, w, h);
  },

  // Counts a finished present that took `cost` milliseconds (the pixels' conversion and the
  // puts): tests and the page read these figures.
  kesta_js_presented__deps: ['$KestaPage'],
  kesta_js_presented: function (cost) {
    const stats = KestaPage.stats;
    stats.presents++;
    stats.lastPresentCost = cost;
    stats.presentCost += cost;
    stats.lastPresent = performance.now();
    if (stats.firstFrame < 0) {
      stats.firstFrame = stats.lastPresent;
      // The page's loading state ends with the first frame.
      if (Module['kestaFirstFrame']) Module['kestaFirstFrame'](stats.firstFrame);
    }
  },

  // Fonts: the face loaded by the page at a pixel size. Writes the line height and the ascent
  // (whole pixels, rounded up as a font rasteriser does) and returns the font's index.
  kesta_js_font__deps: ['$KestaPage'],
  kesta_js_font: function (pixelSize, bold, heightOut, ascentOut) {
    const css = (bold ? 'bold ' : '') + pixelSize + 'px "Kesta Sans"';
    // Only the page's own face will do: a missing one would fall back on any system font.
    const weight = bold ? '700' : '400';
    let loaded = false;
    document.fonts.forEach((face) => {
      if (face.family.replace(/"/g, '') === 'Kesta Sans' && face.weight === weight && face.status === 'loaded') loaded = true;
    });
    if (!loaded) return -1;
    const context = KestaPage.scratch;
    context.font = css;
    const m = context.measureText('Hg');
    const ascent = Math.ceil(m.fontBoundingBoxAscent);
    const descent = Math.ceil(m.fontBoundingBoxDescent);
    HEAP32[heightOut >> 2] = ascent + descent;
    HEAP32[ascentOut >> 2] = ascent;
    KestaPage.fonts.push(css);
    return KestaPage.fonts.length - 1;
  },

  kesta_js_measure__deps: ['$KestaPage'],
  kesta_js_measure: function (font, text) {
    const context = KestaPage.scratch;
    context.font = KestaPage.fonts[font];
    return Math.round(context.measureText(UTF8ToString(text)).width);
  },

  // Draws the text in black on a clear scratch canvas of width x height, its baseline at
  // `baseline` and its left edge at `left`, and writes each pixel's coverage (0..255) to `out`.
  kesta_js_text__deps: ['$KestaPage'],
  kesta_js_text: function (font, text, out, width, height, left, baseline) {
    const context = KestaPage.scratch;
    const canvas = context.canvas;
    if (canvas.width < width || canvas.height < height) {
      canvas.width = Math.max(canvas.width, width);
      canvas.height = Math.max(canvas.height, height);
    }
    context.clearRect(0, 0, width, height);
    context.font = KestaPage.fonts[font];
    context.fillStyle = '#000';
    context.textBaseline = 'alphabetic';
    context.fillText(UTF8ToString(text), left, baseline);
    const data = context.getImageData(0, 0, width, height).data;
    for (let i = 0, n = width * height; i < n; i++) HEAPU8[out + i] = data[i * 4 + 3];
  },

  // The program has ended: its windows go, and the page says so.
  kesta_js_exited__deps: ['$KestaPage'],
  kesta_js_exited: function (status) {
    for (const id in KestaPage.canvases) KestaPage.canvases[id].canvas.remove();
    KestaPage.canvases = {};
    if (Module['kestaExited']) Module['kestaExited'](status);
  },
});
