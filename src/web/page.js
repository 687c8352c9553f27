// The page: finds the window the control table put in it, hands every
// click to the core and shows what it says changed. Appended to the core's
// loader, so the core's functions (_velmora_*) and its memory (HEAPU8,
// HEAP32) are in scope once the core runs; until then the page shows the
// window with the picture a lesson starts with, and keeps the clicks.
(function () {
  'use strict';

  var form;            // Form1: the client area
  var canvas, context; // Picture1
  var cells = [];      // Label1..Label6
  var panel, status;   // Label7, Label11
  var image = null;    // the core's pixels as ImageData, over the core's memory
  var shown = '';      // the state last shown, to touch the page only on change
  var plotLeft, plotTop; // Picture1's place at scale 1
  var scale = 1, ratio = 0;
  var started = false; // the core runs and the canvas shows its picture
  var early = [];      // keys clicked before that, pressed once it does
  var buttons = [];    // Command1..Command15 by key number
  var held = {};       // keyboard keys held down: code -> the button shown pressed
  var fingers = {};    // fingers and pens on the keys: pointerId -> {key, button, on}
  var lifted = [];     // by key number: when a finger last left that key, to know its click
  var announcer;       // the live region a screen reader reads after グラフ and 消す
  var notice;          // one line when copying or saving the graph failed (or, from the
                       // loader, when the program could not load)
  var lineLabels;      // the lines' equations over the picture, when asked for
  var labelsOn = false;
  var menu, shade;     // the context menu and what closes it
  var menuItems = {};  // its items by action
  var refocus = null;  // what had the focus before the menu opened
  var touching = false, longPress = 0, longPressed = false, touchX = 0, touchY = 0;
  var fitted = [];     // the controls whose text is placed by its ink: cells, keys, axis labels
  var measure;         // a 2D context that measures text in the browser's fonts
  var sharedInks = {}; // the ink of the texts sharing a baseline, by font and texts
  var stillTouch = false; // the touch that may become a long press has not moved

  // What the page remembers on a device: whether the lines' equations are
  // written beside them, and whether their points are dotted. Nothing is
  // stored until asked.
  var LABELS_KEY = 'velmora.lineLabels', POINTS_KEY = 'velmora.points';

  function utf8(pointer) {
    return UTF8ToString(pointer);
  }

  function byId(id) {
    return document.getElementById(id);
  }

  // The window is in the page already, laid out from the core's table; the
  // page gives the controls their behaviour while the WebAssembly is still
  // being compiled.
  function bind() {
    form = byId('Form1');
    canvas = byId('Picture1');
    plotLeft = parseFloat(canvas.style.getPropertyValue('--l'));
    plotTop = parseFloat(canvas.style.getPropertyValue('--t'));
    Array.prototype.forEach.call(form.querySelectorAll('.key'), function (button) {
      var key = Number(button.dataset.key);
      buttons[key] = button;
      button.addEventListener('click', click.bind(null, key));
      button.addEventListener('pointerdown', fingerDown.bind(null, key));
      // No click of the browser's own after a finger's tap where pointer
      // events follow the finger: it has pressed the key already (or slid
      // off it). Without them (iOS 12) the click is the press.
      button.addEventListener('touchend', function (e) {
        if (e.cancelable && window.PointerEvent) e.preventDefault();
      });
    });
    document.addEventListener('pointermove', fingerMove);
    document.addEventListener('pointerup', fingerUp);
    document.addEventListener('pointercancel', fingerUp);
    watchZoom();
    for (var i = 1; i <= 6; ++i) cells.push(byId('Label' + i));
    Array.prototype.forEach.call(form.querySelectorAll('[data-fit]'), function (control) {
      var how = control.dataset.fit.split(' ');
      control.line = control.querySelector('.line');
      control.fit = {
        across: how[0] === 'centre' ? 1 : 0,
        down: how[1] === 'middle' ? 1 : 0,
        shared: control.dataset.shared ? JSON.parse(control.dataset.shared) : null
      };
      fitted.push(control);
    });
    panel = byId('Label7');
    status = byId('Label11');
    lineLabels = byId('lineLabels');
    notice = byId('notice');
    announcer = byId('announcer');
    buildMenu();
  }

  function viewport() {
    var root = document.documentElement;
    return [root.clientWidth || window.innerWidth, root.clientHeight || window.innerHeight];
  }

  // The window at its place and scale (placeWindow(), in the page), its
  // picture (placePicture()), and every text placed by its ink.
  function fit() {
    scale = placeWindow();
    placePicture();
    placeLabels();
    placeTexts();
  }

  // The canvas on whole device pixels at the window's scale, with a backing
  // store of the plot area's size in device pixels, drawn by the core at
  // that ratio.
  function placePicture() {
    var dpr = window.devicePixelRatio || 1;
    var snap = function (v) { return Math.round(v * dpr) / dpr; };
    var px = function (v) { return v + 'px'; };

    canvas.style.left = px(snap(plotLeft * scale));
    canvas.style.top = px(snap(plotTop * scale));
    if (scale * dpr !== ratio) {
      ratio = scale * dpr;
      _velmora_set_ratio(ratio);
      repaint();
    }
    canvas.style.width = canvas.style.height = px(canvas.width / dpr);
    // The equations lie on the picture, as it lies.
    var layer = lineLabels.style;
    layer.left = canvas.style.left;
    layer.top = canvas.style.top;
    layer.width = layer.height = canvas.style.width;
  }

  // -- every text inside its control, whatever the font --------------------------

  // The ink of a text in a font as the browser draws it, from the pen on
  // the baseline (x right, y down), with the font's line and the advance.
  function measured(font, text) {
    measure.font = font;
    var m = measure.measureText(text);
    var ink = [-m.actualBoundingBoxLeft, -m.actualBoundingBoxAscent, m.actualBoundingBoxRight,
      m.actualBoundingBoxDescent];
    // Browsers without the font's own line take the ink's.
    var ascent = m.fontBoundingBoxAscent === undefined ? -ink[1] : m.fontBoundingBoxAscent;
    var descent = m.fontBoundingBoxDescent === undefined ? ink[3] : m.fontBoundingBoxDescent;
    return { ascent: ascent, descent: descent, advance: m.width, ink: ink };
  }

  function sharedInk(font, texts) {
    var name = font + '\n' + texts.join('\n');
    if (!sharedInks[name]) {
      sharedInks[name] = texts.reduce(function (all, text) {
        var ink = measured(font, text).ink;
        return [Math.min(all[0], ink[0]), Math.min(all[1], ink[1]), Math.max(all[2], ink[2]),
          Math.max(all[3], ink[3])];
      }, [Infinity, Infinity, -Infinity, -Infinity]);
    }
    return sharedInks[name];
  }

  function textOf(control) {
    var node = control.line.firstChild;
    return node && node.nodeType === 3 ? node.data : '';
  }

  function setText(control, text) {
    var node = control.line.firstChild;
    if (!node || node.nodeType !== 3) node = control.line.insertBefore(document.createTextNode(''), node);
    if (node.data !== text) node.data = text;
  }

  // The core says where the pen goes for the ink measured in the font the
  // browser chose; the mark at the end of the line says where the browser
  // put the baseline in it. Each line moves there, on whole device pixels.
  // Everything is read before anything moves: one layout for them all.
  function placeTexts(controls) {
    var dpr = window.devicePixelRatio || 1;
    var snap = function (v) { return Math.round(v * dpr) / dpr; };
    (controls || fitted).filter(function (control) {
      return !control.hidden && control.offsetWidth;
    }).map(function (control) {
      var line = control.line, style = getComputedStyle(line), text = textOf(control);
      var font = style.fontStyle + ' ' + style.fontWeight + ' ' + style.fontSize + ' ' + style.fontFamily;
      var m = measured(font, text);
      var shared = sharedInk(font, control.fit.shared || [text]);
      var box = control.getBoundingClientRect();
      var left = box.left + control.clientLeft, top = box.top + control.clientTop;
      var at = _velmora_place(control.fit.across, control.fit.down, box.width - 2 * control.clientLeft,
        box.height - 2 * control.clientTop, m.ascent, m.descent, m.advance, m.ink[0], m.ink[1], m.ink[2], m.ink[3],
        shared[0], shared[1], shared[2], shared[3]) >> 3;
      var drop = line.lastChild.getBoundingClientRect().top - line.getBoundingClientRect().top;
      return [control, snap(left + HEAPF64[at]) - left, snap(top + HEAPF64[at + 1]) - top - drop];
    }).forEach(function (place) {
      place[0].line.style.left = place[1] + 'px';
      place[0].line.style.top = place[2] + 'px';
      place[0].classList.add('placed');
    });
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
    placeTexts(state.cells.map(function (cell, i) {
      var e = cells[i], changed = textOf(e) !== cell[0] || e.hidden === cell[1];
      setText(e, cell[0]);
      e.hidden = !cell[1];
      return changed && e;
    }).filter(Boolean));
    status.textContent = state.status;
    panel.setAttribute('aria-label', state.panel);
  }

  // What _velmora_press() says changed.
  var PICTURE_CHANGED = 1, ANNOUNCED = 2, LABELS_CHANGED = 4;

  function press(key) {
    if (!started) {
      early.push(key);
      return;
    }
    showChanged(_velmora_press(key));
  }

  // Shows what a click or a menu's step changed.
  function showChanged(changed) {
    if (changed & PICTURE_CHANGED) {
      var d = _velmora_dirty() >> 2;
      context.putImageData(pixels(), 0, 0, HEAP32[d], HEAP32[d + 1], HEAP32[d + 2], HEAP32[d + 3]);
    }
    show();
    if (changed & LABELS_CHANGED && labelsOn) showLabels();
    if (changed & ANNOUNCED) announce(utf8(_velmora_announcement()));
  }

  // Once per click, even when the sentence is the one said last: the region
  // is emptied and the sentence added as a new node. Said again, it ends in
  // a no-break space, which is not heard: Orca skips a message that repeats
  // the last one character for character.
  function announce(text) {
    if (text === announcer.textContent) text += '\u00a0';
    announcer.textContent = '';
    var line = document.createElement('p');
    line.textContent = text;
    announcer.appendChild(line);
  }

  // -- the lines' equations beside them ---------------------------------------

  // Each equation in its line's colour, the named corner of its box on the
  // core's anchor.
  function showLabels() {
    lineLabels.textContent = '';
    if (!labelsOn) return;
    JSON.parse(utf8(_velmora_labels())).forEach(function (l) {
      var e = document.createElement('div');
      e.className = 'lineLabel';
      e.textContent = l.text;
      e.appendChild(document.createElement('i'));  // on the baseline, for copies
      e.style.color = l.colour;
      lineLabels.appendChild(e);
    });
    placeLabels();
  }

  // At the window's scale, on whole device pixels (as the picture's copy
  // writes them).
  // Where the core puts each box, inside the plot area; on whole device
  // pixels, as the picture's copy writes them.
  function placeLabels() {
    var dpr = window.devicePixelRatio || 1;
    Array.prototype.forEach.call(lineLabels.children, function (e, i) {
      var box = e.getBoundingClientRect(), at = _velmora_label_at(i, box.width, box.height, scale) >> 3;
      e.style.left = Math.round(HEAPF64[at] * dpr) / dpr + 'px';
      e.style.top = Math.round(HEAPF64[at + 1] * dpr) / dpr + 'px';
    });
  }

  function setLabels(on, remember) {
    labelsOn = on;
    menuItems.labels.setAttribute('aria-checked', String(on));
    showLabels();
    if (remember) rememberSetting(LABELS_KEY, on);
  }

  function setPoints(on, remember) {
    menuItems.points.setAttribute('aria-checked', String(on));
    showChanged(_velmora_show_points(on ? 1 : 0));
    if (remember) rememberSetting(POINTS_KEY, on);
  }

  function rememberSetting(key, on) {
    try {
      if (on) localStorage.setItem(key, '1');
      else localStorage.removeItem(key);
    } catch (e) { /* storage refused (a private window): the setting lasts this visit */ }
  }

  function remembered(key) {
    try {
      return localStorage.getItem(key) === '1';
    } catch (e) {
      return false;
    }
  }

  // -- copying and saving the graph -------------------------------------------

  // The plot area as a picture: the core's pixels at the screen's ratio
  // (468 × 468 times it), with the axis labels and, when shown, the lines'
  // equations written where the page shows them. The core draws every line
  // again at that ratio and then again at the window's, to the very pixels
  // the canvas holds.
  function graphCanvas() {
    var dpr = window.devicePixelRatio || 1;
    if (dpr !== ratio) _velmora_set_ratio(dpr);
    var side = _velmora_side(), out = document.createElement('canvas');
    out.width = out.height = side;
    var g = out.getContext('2d', { alpha: false });
    g.putImageData(pixels(), 0, 0);
    if (dpr !== ratio) _velmora_set_ratio(ratio);

    // From the page's pixels to the picture's: the canvas's corner on the
    // page, and the picture's device pixels per page pixel.
    var box = canvas.getBoundingClientRect(), k = dpr / scale, x0 = box.left, y0 = box.top;
    // Each text a line with a mark on its baseline: the axis labels' placed
    // lines, the lines' equations.
    var lines = Array.prototype.map.call(form.querySelectorAll('.axis'), function (e) { return e.line; });
    if (labelsOn) lines = lines.concat(Array.prototype.slice.call(lineLabels.children));
    var size = parseFloat(getComputedStyle(lineLabels).fontSize) / scale * dpr;
    g.font = size + 'px ' + getComputedStyle(lineLabels).fontFamily;
    g.textBaseline = 'alphabetic';
    lines.forEach(function (line) {
      var at = line.getBoundingClientRect(), baseline = line.lastChild.getBoundingClientRect().top;
      var axis = line.parentNode.classList.contains('axis');
      g.save();
      // The axis labels show what fits their box, as on the page.
      if (axis) {
        var clip = line.parentNode.getBoundingClientRect();
        g.beginPath();
        g.rect((clip.left - x0) * k, (clip.top - y0) * k, clip.width * k, clip.height * k);
        g.clip();
      }
      g.fillStyle = line.style.color || getComputedStyle(form).color;
      g.fillText(line.textContent, (at.left - x0) * k, Math.round((baseline - y0) * k));
      g.restore();
    });
    return out;
  }

  // The picture as a PNG: a promise of a Blob.
  function png(canvas) {
    return new Promise(function (resolve, reject) {
      canvas.toBlob(function (blob) {
        if (blob) resolve(blob);
        else reject(new Error('no PNG'));
      }, 'image/png');
    });
  }

  function say(text) {
    notice.textContent = text;
    notice.hidden = false;
  }

  function unsay() {
    if (!notice.hidden) notice.hidden = true;
  }

  // To the clipboard, written while the key or the menu's click is being
  // handled (browsers allow it only then), with the PNG still to come;
  // browsers that take only a finished PNG get it when it is.
  function copyGraph() {
    var failed = function () { say(Module.messages.copyFailed); };
    try {
      var picture = png(graphCanvas());
      var write = function (data) { return navigator.clipboard.write([new ClipboardItem({ 'image/png': data })]); };
      write(picture).catch(function () { return picture.then(write); }).catch(failed);
    } catch (e) {
      failed();
    }
  }

  // A download named for the moment as the core names it, as the desktop
  // names its file: "グラフ 2025-04-08 10.35.02.png".
  function saveGraph() {
    var failed = function () { say(Module.messages.saveFailed); };
    var now = new Date();
    var name = utf8(_velmora_saved_name(now.getFullYear(), now.getMonth() + 1, now.getDate(), now.getHours(),
      now.getMinutes(), now.getSeconds()));
    try {
      png(graphCanvas()).then(function (blob) {
        var link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = name;
        document.body.appendChild(link);
        link.click();
        document.body.removeChild(link);
        setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
      }).catch(failed);
    } catch (e) {
      failed();
    }
  }

  // -- full screen --------------------------------------------------------------

  function fullscreenElement() {
    return document.fullscreenElement || document.webkitFullscreenElement || null;
  }

  function canFillScreen() {
    var root = document.documentElement;
    return !!((document.fullscreenEnabled || document.webkitFullscreenEnabled) &&
      (root.requestFullscreen || root.webkitRequestFullscreen));
  }

  // The page already fits its viewport: filling the screen makes the
  // viewport the screen, and the window is laid out and drawn again there.
  function toggleFullscreen() {
    var root = document.documentElement, result;
    var failed = function () { say(Module.messages.fullScreenFailed); };
    try {
      if (fullscreenElement()) result = (document.exitFullscreen || document.webkitExitFullscreen).call(document);
      else result = (root.requestFullscreen || root.webkitRequestFullscreen).call(root, { navigationUI: 'hide' });
    } catch (e) {
      failed();
    }
    if (result && result.then) result.then(null, failed);
  }

  function fullscreenChanged() {
    if (menuItems.fullscreen) menuItems.fullscreen.setAttribute('aria-checked', String(!!fullscreenElement()));
    refit();
  }

  // -- fingers on the keys ------------------------------------------------------

  // Each finger (or pen) on its own, by its pointerId, so that pupils
  // crowding a board each press their key. A key is pressed when the last
  // finger on it lifts; a finger may wobble inside the key, but one that
  // slides off has let go and presses nothing. The keys take no pan or zoom
  // (touch-action: none), so the browser never turns a finger into a gesture.
  function fingerDown(key, e) {
    if (e.pointerType === 'mouse' || e.button !== 0) return;
    fingers[e.pointerId] = { key: key, button: buttons[key], on: true };
    showPressed(buttons[key]);
  }

  function fingerMove(e) {
    var finger = fingers[e.pointerId];
    if (!finger || !finger.on) return;
    var box = finger.button.getBoundingClientRect();
    if (e.clientX >= box.left && e.clientX < box.right && e.clientY >= box.top && e.clientY < box.bottom) return;
    finger.on = false;
    showPressed(finger.button);
  }

  function fingerUp(e) {
    var finger = fingers[e.pointerId];
    if (!finger) return;
    var lifting = e.type === 'pointerup';
    if (lifting) fingerMove(e);
    delete fingers[e.pointerId];
    lifted[finger.key] = Date.now();
    showPressed(finger.button);
    if (lifting && finger.on && !fingerOn(finger.button)) press(finger.key);
  }

  function fingerOn(button) {
    for (var id in fingers) {
      if (fingers[id].on && fingers[id].button === button) return true;
    }
    return false;
  }

  function dropFingers() {
    var dropped = fingers;
    fingers = {};
    for (var id in dropped) showPressed(dropped[id].button);
  }

  // Zoomed in by two fingers, a pupil pans with one and zooms back out
  // from anywhere, the keys too (the style's .zoomed); at the page's own
  // size the keys take no gesture, so that fingers crowding them never zoom
  // the page.
  function watchZoom() {
    var view = window.visualViewport, root = document.documentElement;
    if (!view || !root.classList) return;
    var zoomed = function () { root.classList.toggle('zoomed', view.scale > 1.001); };
    view.addEventListener('resize', zoomed);
    zoomed();
  }

  // A key looks pressed while a finger is on it or a keyboard key holds it.
  function showPressed(button) {
    var down = fingerOn(button);
    for (var code in held) down = down || held[code] === button;
    button.classList.toggle('down', down);
  }

  // The mouse's click, Space on the focused key, a screen reader's click:
  // each presses the key once. Not the click a browser makes of a
  // finger's tap: the finger pressed the key as it lifted (or slid off it).
  // Browsers whose clicks don't name their pointer make it at once after the
  // finger lifts, and with a count of clicks, which the keyboard's and a
  // screen reader's lack.
  function click(key, e) {
    if (e.pointerType === 'touch' || e.pointerType === 'pen') return;
    if (!e.pointerType && e.detail > 0 && Date.now() - (lifted[key] || 0) < 1000) return;
    press(key);
  }

  // -- the keyboard as a keypad -------------------------------------------------

  // What a keyboard key does, as the core decides it: { press: key } for a
  // keypad key, { run: action } for a menu's action, { leave: true } to
  // leave full screen; null for nothing.
  var PRESS = 0x100, RUN = 0x200, LEAVE = 0x300;
  function commandFor(e) {
    var bytes = unescape(encodeURIComponent(e.key || ''));
    if (!bytes || bytes.length >= _velmora_key_name_size()) return null;
    var at = _velmora_key_name();
    for (var i = 0; i < bytes.length; ++i) HEAPU8[at + i] = bytes.charCodeAt(i);
    HEAPU8[at + bytes.length] = 0;
    var modifiers = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0);
    var command = _velmora_command(modifiers, fullscreenElement() ? 1 : 0), kind = command & 0xf00;
    if (kind === PRESS) return { press: command & 0xff };
    if (kind === RUN) return { run: menu.children[command & 0xff].id.slice('menu-'.length) };
    if (kind === LEAVE) return { leave: true };
    return null;
  }

  function release(code) {
    var button = held[code];
    if (button) {
      delete held[code];
      showPressed(button);
    }
  }

  function releaseAll() {
    for (var code in held) release(code);
  }

  function keyDown(e) {
    unsay();
    if (!menu.hidden) {
      menuKey(e);
      return;
    }
    var command = e.isComposing ? null : commandFor(e);
    // Where the page cannot fill the screen, F11 is the browser's.
    if (!command || (command.run === 'fullscreen' && !canFillScreen())) return;
    // Also keeps Enter from clicking the focused key (Enter is "グラフ"), and
    // the browser from saving the page.
    e.preventDefault();
    if (e.repeat) return;
    if (command.run) {
      choose(command.run);
    } else if (command.leave) {
      if (fullscreenElement()) toggleFullscreen();
    } else {
      var code = e.code || e.key, button = buttons[command.press];
      release(code);
      held[code] = button;
      showPressed(button);
      press(command.press);
    }
  }

  function keyUp(e) {
    release(e.code || e.key);
  }

  // -- the context menu ---------------------------------------------------------

  // The menu is in the page already, written from the core's table; its
  // items' ids name their actions ("menu-copy").
  function buildMenu() {
    shade = byId('menuShade');
    menu = byId('menu');
    Array.prototype.forEach.call(menu.children, function (item) {
      var action = item.id.slice('menu-'.length);
      item.addEventListener('click', function () {
        if (item.getAttribute('aria-disabled') === 'true') return;
        choose(action);
      });
      if (action === 'fullscreen' && !canFillScreen()) item.hidden = true;
      menuItems[action] = item;
    });
    // A click or tap beside the menu closes it and presses nothing under
    // it; a right click there opens it again where it was.
    shade.addEventListener('click', closeMenu);
    shade.addEventListener('contextmenu', closeMenu);
  }

  function choose(action) {
    closeMenu();
    if (action === 'undo') showChanged(_velmora_take_back());
    else if (action === 'redo') showChanged(_velmora_draw_again());
    else if (action === 'copy') copyGraph();
    else if (action === 'save') saveGraph();
    else if (action === 'fullscreen') toggleFullscreen();
    else if (action === 'labels') setLabels(!labelsOn, true);
    else if (action === 'points') setPoints(!_velmora_points_shown(), true);
  }

  // Greyed out where the core says there is nothing to do: nothing to
  // take back, nothing to draw again.
  function enableItems() {
    Array.prototype.forEach.call(menu.children, function (item, i) {
      if (_velmora_enabled(i)) item.removeAttribute('aria-disabled');
      else item.setAttribute('aria-disabled', 'true');
    });
  }

  // The items the keyboard moves through: those shown and enabled.
  function choosableItems() {
    return Array.prototype.filter.call(menu.children, function (item) {
      return !item.hidden && item.getAttribute('aria-disabled') !== 'true';
    });
  }

  function openMenu(x, y) {
    unsay();
    releaseAll();
    dropFingers();
    refocus = document.activeElement;
    enableItems();
    // Readable on a projector too: larger with the window, never smaller
    // than a browser's own menus.
    menu.style.fontSize = Math.max(16, 12 * scale) + 'px';
    shade.hidden = menu.hidden = false;
    var width = menu.offsetWidth, height = menu.offsetHeight;
    var size = viewport();
    menu.style.left = Math.max(0, Math.min(x, size[0] - width)) + 'px';
    menu.style.top = Math.max(0, Math.min(y, size[1] - height)) + 'px';
    choosableItems()[0].focus();
  }

  function closeMenu() {
    if (menu.hidden) return;
    shade.hidden = menu.hidden = true;
    if (refocus && refocus.focus && refocus !== document.body) refocus.focus();
    refocus = null;
  }

  function menuKey(e) {
    var items = choosableItems(), at = items.indexOf(document.activeElement);
    if (e.key === 'Escape' || e.key === 'Tab') {
      e.preventDefault();
      closeMenu();
    } else if (e.key === 'ArrowDown' || e.key === 'ArrowUp' || e.key === 'Home' || e.key === 'End') {
      e.preventDefault();
      var next = e.key === 'Home' ? 0 : e.key === 'End' ? items.length - 1 :
        (at + (e.key === 'ArrowDown' ? 1 : items.length - 1)) % items.length;
      items[next < 0 ? 0 : next].focus();
    } else {
      // The menu's own shortcuts work while it is open.
      var command = commandFor(e);
      if (command && command.run && menuItems[command.run] && !menuItems[command.run].hidden) {
        e.preventDefault();
        choose(command.run);
      }
    }
  }

  // A right click anywhere, the keyboard's menu key, or a long press off the
  // keys (on a key it is a pupil holding the key).
  function contextMenu(e) {
    e.preventDefault();
    clearTimeout(longPress);
    if (touching && e.target.classList && e.target.classList.contains('key')) return;
    if (touching) longPressed = true;
    openMenu(e.clientX, e.clientY);
  }

  // Browsers that fire no contextmenu on a long press (iPadOS): a touch held
  // still for a while, off the keys.
  function touchStart(e) {
    touching = true;
    longPressed = stillTouch = false;
    clearTimeout(longPress);
    if (e.touches.length !== 1 || !menu.hidden) return;
    var t = e.touches[0];
    if (e.target.classList && e.target.classList.contains('key')) return;
    touchX = t.clientX;
    touchY = t.clientY;
    stillTouch = true;
    // The moves a busy page has not seen yet come with the next frame: a
    // swipe on a slow device opens no menu.
    longPress = setTimeout(function () {
      requestAnimationFrame(function () {
        if (!stillTouch) return;
        longPressed = true;
        openMenu(touchX, touchY);
      });
    }, 600);
  }

  function touchMove(e) {
    var t = e.touches[0];
    if (t && Math.abs(t.clientX - touchX) + Math.abs(t.clientY - touchY) > 10) {
      clearTimeout(longPress);
      stillTouch = false;
    }
  }

  function touchEnd(e) {
    touching = e.touches.length > 0;
    clearTimeout(longPress);
    stillTouch = false;
    // The touch that opened the menu clicks nothing under it.
    if (longPressed && e.cancelable) e.preventDefault();
  }

  function listen() {
    document.addEventListener('keydown', keyDown);
    document.addEventListener('keyup', keyUp);
    document.addEventListener('contextmenu', contextMenu);
    document.addEventListener('pointerdown', unsay);
    document.addEventListener('touchstart', touchStart, { passive: true });
    document.addEventListener('touchmove', touchMove, { passive: true });
    document.addEventListener('touchend', touchEnd);
    document.addEventListener('touchcancel', touchEnd);
    document.addEventListener('fullscreenchange', fullscreenChanged);
    document.addEventListener('webkitfullscreenchange', fullscreenChanged);
    window.addEventListener('blur', function () {
      releaseAll();
      dropFingers();
      closeMenu();
    });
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
    closeMenu();
    fit();
  }

  // The core starts as soon as it has arrived (as a rule after the window's
  // first frame) and its first picture, drawn once at the ratio it is shown
  // at, goes over the same picture drawn from the page at ratio 1 in the
  // next frame. Nothing else holds that frame up: the texts, which the first
  // frame shows centred, are placed by their ink after it, and the keys
  // pressed until then are pressed there.
  function start() {
    scale = placeWindow();
    ratio = scale * (window.devicePixelRatio || 1);
    _velmora_start(ratio);
    context = canvas.getContext('2d', { alpha: false });
    repaint();
    placePicture();
    afterAFrame(begin);
  }

  // The page at work: texts placed, keys and keyboard answering.
  function begin() {
    measure = document.createElement('canvas').getContext('2d');
    started = true;
    fit();
    show();
    // Placed again once the fonts are all there, and whenever they change.
    if (document.fonts) {
      var fontsChanged = function () {
        sharedInks = {};
        placeTexts();
      };
      if (document.fonts.ready) document.fonts.ready.then(fontsChanged);
      if (document.fonts.addEventListener) document.fonts.addEventListener('loadingdone', fontsChanged);
    }
    window.addEventListener('resize', refit);
    listen();
    watchRatio();
    early.splice(0).forEach(press);
    afterAFrame(settle);
  }

  // Once the core's picture is on screen: what the device remembers
  // (reading it may wait on the disk) and offline use; then the page says
  // it is ready.
  function settle() {
    if (remembered(LABELS_KEY)) setLabels(true, false);
    if (remembered(POINTS_KEY)) setPoints(true, false);
    window.velmoraReady = true;
    document.documentElement.dataset.ready = 'true';
    keepOffline();
  }

  // Offline use: the site's service worker, over http(s) only; the single
  // file carries the WebAssembly itself and registers none.
  function keepOffline() {
    var site = document.querySelector('link[rel=manifest]');
    if (site && /^https?:$/.test(location.protocol) && 'serviceWorker' in navigator) {
      navigator.serviceWorker.register('sw.js').catch(function () {});
    }
  }

  // Once the frame being made is on its way to the screen.
  function afterAFrame(then) {
    requestAnimationFrame(function () { setTimeout(then); });
  }

  bind();
  if (runtimeInitialized) start();
  else Module.onRuntimeInitialized = start;
})();
