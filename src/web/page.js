// The page: builds the window from the core's control table, hands every
// click to the core and shows what it says changed. Appended to the core's
// loader, so the core's functions (_velmora_*) and its memory (HEAPU8,
// HEAP32) are in scope.
(function () {
  'use strict';

  // The nearest Japanese Gothic of each platform, in the order Windows,
  // iPadOS and macOS, Linux (the fonts the desktop edition uses), ChromeOS.
  var fontLists = {
    uiGothic: '"MS UI Gothic", "Yu Gothic UI", "Meiryo UI", "Hiragino Sans", "Hiragino Kaku Gothic ProN", ' +
      '"IPAPGothic", "Noto Sans CJK JP", "Noto Sans JP", sans-serif',
    gothic: '"MS Gothic", "ＭＳ ゴシック", "Osaka-Mono", "Hiragino Sans", "IPAGothic", "Noto Sans Mono CJK JP", ' +
      '"Noto Sans CJK JP", "Noto Sans JP", monospace',
    default: 'system-ui, sans-serif'
  };

  var layout;          // the core's table, pixels at scale 1
  var form;            // Form1: the client area
  var canvas, context; // Picture1
  var placed = [];     // [element, rectangle, points]
  var cells = [];      // Label1..Label6
  var panel, status;   // Label7, Label11
  var image = null;    // the core's pixels as ImageData, over the core's memory
  var shown = '';      // the state last shown, to touch the page only on change
  var plot;            // Picture1's place in the table
  var scale = 0, ratio = 0;

  function utf8(pointer) {
    return UTF8ToString(pointer);
  }

  function element(tag, spec, parent) {
    var e = document.createElement(tag);
    e.id = spec.name;
    if (spec.text) e.textContent = spec.text;
    parent.appendChild(e);
    return e;
  }

  // A colour "#rrggbb" with every channel times a factor: the keys' outline
  // is the window colour darkened, as the desktop's push buttons draw it.
  function shade(colour, factor) {
    var value = parseInt(colour.slice(1), 16), out = '#';
    for (var shift = 16; shift >= 0; shift -= 8) {
      out += ('0' + Math.round(((value >> shift) & 255) * factor).toString(16)).slice(-2);
    }
    return out;
  }

  function fontOf(name) {
    return fontLists[name] || fontLists.default;
  }

  function build() {
    layout = JSON.parse(utf8(_velmora_layout()));
    document.title = layout.title;
    var root = document.documentElement.style;
    root.setProperty('--window', layout.colours.window);
    root.setProperty('--panel', layout.colours.panel);
    root.setProperty('--text', layout.colours.text);
    root.setProperty('--plot', layout.colours.plot);
    root.setProperty('--key-border', shade(layout.colours.window, 100 / 140));

    form = document.createElement('div');
    form.id = 'Form1';
    document.body.appendChild(form);

    layout.controls.forEach(function (c) {
      var e;
      if (c.kind === 'plot') {
        e = canvas = element('canvas', c, form);
        canvas.tabIndex = 1;
        canvas.setAttribute('role', 'img');
        canvas.setAttribute('aria-label', '座標平面');
        context = canvas.getContext('2d', { alpha: false });
        plot = c;
      } else if (c.kind === 'label') {
        e = element('div', c, form);
        e.className = c.look;
      } else {
        e = element('button', c, form);
        e.type = 'button';
        e.className = 'key';
        e.tabIndex = c.key + 1;
        e.setAttribute('aria-label', c.spoken);
        e.addEventListener('click', press.bind(null, c.key));
      }
      e.style.fontFamily = fontOf(c.font);
      if (c.kind !== 'plot') placed.push([e, c, c.points]);
    });
    // The axis labels lie on the plot area, above its picture.
    layout.axisLabels.forEach(function (a) {
      var e = element('div', a, form);
      e.className = 'axis';
      e.style.fontFamily = fontOf(layout.axisFont);
      placed.push([e, {
        left: plot.left + a.left, top: plot.top + a.top, width: a.width, height: a.height
      }, layout.axisPoints]);
    });
    // A screen reader reads the equation from the panel as one phrase, not
    // cell by cell.
    for (var i = 1; i <= 6; ++i) {
      cells.push(document.getElementById('Label' + i));
      cells[i - 1].setAttribute('aria-hidden', 'true');
    }
    panel = document.getElementById('Label7');
    panel.setAttribute('role', 'img');
    status = document.getElementById('Label11');
  }

  // The whole window scaled uniformly to fit the viewport, centred; the
  // canvas on whole device pixels with a backing store of the plot area's
  // size in device pixels, drawn by the core at that ratio.
  function viewport() {
    var root = document.documentElement;
    return [root.clientWidth || window.innerWidth, root.clientHeight || window.innerHeight];
  }

  function scaleFor(size) {
    var s = Math.min(size[0] / layout.width, size[1] / layout.height);
    return s > 0 ? s : 1;
  }

  function fit(size) {
    var width = size[0], height = size[1];
    var dpr = window.devicePixelRatio || 1;
    var s = scaleFor(size);
    var snap = function (v) { return Math.round(v * dpr) / dpr; };
    var px = function (v) { return v + 'px'; };

    form.style.left = px(snap((width - layout.width * s) / 2));
    form.style.top = px(snap((height - layout.height * s) / 2));
    form.style.width = px(layout.width * s);
    form.style.height = px(layout.height * s);
    if (s !== scale) {
      placed.forEach(function (p) {
        var e = p[0], r = p[1], style = e.style;
        style.left = px(r.left * s);
        style.top = px(r.top * s);
        style.width = px(r.width * s);
        style.height = px(r.height * s);
        if (p[2]) style.fontSize = p[2] * s + 'pt';
      });
    }
    scale = s;

    canvas.style.left = px(snap(plot.left * s));
    canvas.style.top = px(snap(plot.top * s));
    if (s * dpr !== ratio) {
      ratio = s * dpr;
      _velmora_set_ratio(ratio);
      repaint();
    }
    canvas.style.width = canvas.style.height = px(canvas.width / dpr);
  }

  function pixels() {
    var side = _velmora_side(), pointer = _velmora_pixels();
    if (!image || image.width !== side || image.data.buffer !== HEAPU8.buffer || image.pointer !== pointer) {
      image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pointer, side * side * 4), side, side);
      image.pointer = pointer;
    }
    return image;
  }

  function repaint() {
    var side = _velmora_side();
    if (canvas.width !== side) canvas.width = canvas.height = side;
    context.putImageData(pixels(), 0, 0);
  }

  function show() {
    var text = utf8(_velmora_state());
    if (text === shown) return;
    shown = text;
    var state = JSON.parse(text);
    state.cells.forEach(function (cell, i) {
      var e = cells[i];
      if (e.textContent !== cell[0]) e.textContent = cell[0];
      e.hidden = !cell[1];
    });
    status.textContent = state.status;
    panel.setAttribute('aria-label', state.spoken ? '式 ' + state.spoken : '式');
  }

  function press(key) {
    if (_velmora_press(key)) {
      var d = _velmora_dirty() >> 2;
      context.putImageData(pixels(), 0, 0, HEAP32[d], HEAP32[d + 1], HEAP32[d + 2], HEAP32[d + 3]);
    }
    show();
  }

  // A change of devicePixelRatio (a window moved to another screen, a zoom)
  // fires no resize event of its own on every browser.
  function watchRatio() {
    if (!window.matchMedia) return;
    var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    // Safari before 14 knows only addListener.
    var modern = !!query.addEventListener;
    var changed = function () {
      if (modern) query.removeEventListener('change', changed);
      else query.removeListener(changed);
      refit();
      watchRatio();
    };
    if (modern) query.addEventListener('change', changed);
    else query.addListener(changed);
  }

  function refit() {
    fit(viewport());
  }

  function start() {
    // Measured before the window exists, so that nothing forces a layout
    // before the first frame; the picture is drawn once, at the ratio it is
    // shown at.
    var size = viewport();
    build();
    ratio = scaleFor(size) * (window.devicePixelRatio || 1);
    _velmora_start(ratio);
    repaint();
    fit(size);
    show();
    window.addEventListener('resize', refit);
    watchRatio();
    window.velmoraReady = true;
    document.documentElement.dataset.ready = 'true';
    requestAnimationFrame(function () { setTimeout(keepOffline); });
  }

  // Offline use: the site's service worker, over http(s) only, once the
  // window is on screen; the single file carries the WebAssembly itself and
  // registers none.
  function keepOffline() {
    if (!Module.wasmBinary && /^https?:$/.test(location.protocol) && 'serviceWorker' in navigator) {
      navigator.serviceWorker.register('sw.js').catch(function () {});
    }
  }

  if (runtimeInitialized) start();
  else Module.onRuntimeInitialized = start;
})();
