// The page of a lab in a browser tab: starts the lab's WebAssembly program
// (made by emscripten as create_<lab>), draws its frames on the canvas at the
// largest scale that fits the tab, hands it the keyboard, shows its console
// lines, and says when the lab has ended.
//
// On a touch screen that has shown no keyboard of its own the page offers
// the keys a soft keyboard lacks as buttons (each <button data-key=KEY>
// sends the keydown and keyup a keyboard sends for KEY), and a button that
// opens the soft keyboard: its text arrives as input events and goes to the
// lab as the keys a keyboard would have typed it with.
//
// Test parameters of the address: clock=HH:MM:SS[.hh] fixes the lab's clock
// (and so its random draw); test=1 keeps a log of the keys the lab read and
// the frame times in window.labTest; screens=1 adds a hash of the canvas as
// the lab showed it at each key read (which costs time at each key).
'use strict';

(function () {
  var LAB = document.body.dataset.lab;
  var W = 640, H = 480;
  // Files of the course folder the lab reads, taken from the server when it
  // offers them (tutor-web gives its course folder's zaklep.bmp); otherwise
  // the program's bundled copy stays.
  var COURSE_FILES = { pathlab: ['zaklep.bmp'] };
  // Keys whose default a browser would act on (scrolling, going back, moving
  // the focus, help, find); the lab gets them instead. Reload, full screen
  // and the developer tools stay the browser's.
  var BROWSER_KEEPS = { F5: true, F11: true, F12: true };
  // The physical key (KeyboardEvent.code) a character is typed with: the US
  // layout for Latin letters, digits and signs, the Russian one for
  // Cyrillic, so text from a soft keyboard reaches the lab as the same key
  // a keyboard gives. Shifted characters carry Shift.
  var CODE_OF_CHAR = {};
  (function () {
    function keys(chars, shifted, codes) {
      for (var i = 0; i < codes.length; ++i) {
        CODE_OF_CHAR[chars[i]] = { code: codes[i], shift: false };
        if (shifted) CODE_OF_CHAR[shifted[i]] = { code: codes[i], shift: true };
      }
    }
    var letters = 'qwertyuiopasdfghjklzxcvbnm';
    keys(letters, letters.toUpperCase(), letters.toUpperCase().split('').map(function (c) { return 'Key' + c; }));
    keys('1234567890', '!@#$%^&*()', '1234567890'.split('').map(function (c) { return 'Digit' + c; }));
    var signCodes = ['Minus', 'Equal', 'BracketLeft', 'BracketRight', 'Backslash', 'Semicolon', 'Quote',
      'Backquote', 'Comma', 'Period', 'Slash'];
    keys('-=[]\\;\'`,./', '_+{}|:"~<>?', signCodes);
    var russian = 'йцукенгшщзфывапролдячсмить';
    keys(russian, russian.toUpperCase(), letters.toUpperCase().split('').map(function (c) { return 'Key' + c; }));
    keys('хъжэбюё', 'ХЪЖЭБЮЁ', ['BracketLeft', 'BracketRight', 'Semicolon', 'Quote', 'Comma', 'Period', 'Backquote']);
    CODE_OF_CHAR[' '] = { code: 'Space', shift: false };
  })();
  // The code of each on-screen key's key value: the named keys are their
  // own code; the lab's answer letters are typed on their layout's key.
  var CODE_OF_BUTTON = { y: 'KeyY', n: 'KeyN', 'д': 'KeyL', 'н': 'KeyY' };
  // Beside the canvas, scanlab's console lines may shrink to this size (px)
  // before they are folded away instead.
  var CONSOLE_FONT = 16, CONSOLE_FONT_MIN = 11;

  var canvas = document.getElementById('lab-screen');
  var context = canvas.getContext('2d');
  var consoleText = document.getElementById('lab-console');
  var consoleToggle = document.getElementById('lab-console-toggle');
  var status = document.getElementById('lab-status');
  var ended = document.getElementById('lab-ended');
  var endedText = document.getElementById('lab-ended-text');
  var restart = document.getElementById('lab-restart');
  var keysPanel = document.getElementById('lab-keys');
  var keysToggle = document.getElementById('lab-keys-toggle');
  var typeButton = document.getElementById('lab-type');
  var textInput = document.getElementById('lab-text');
  var turn = document.getElementById('lab-turn');
  var main = document.getElementById('lab-main');
  var stage = document.getElementById('lab-stage');
  var bar = document.getElementById('lab-bar');

  var params = new URLSearchParams(location.search);
  var test = params.get('test') === '1'
    ? { keys: [], screens: [], frames: [], latencies: [], keyAt: null, firstLineAt: null, ended: null, startedAt: 0 } : null;
  var hashScreens = test && params.get('screens') === '1';
  if (test) window.labTest = test;  // keys, screens, frames, latencies, firstLineAt, ended, startedAt

  var lab = null;  // the running program's module object
  var courseFiles = null;  // a promise of {name: bytes}
  var graphics = false;  // the lab has drawn its first frame
  var consoleShown = false;  // the student unfolded the console lines
  // The on-screen keys: shown on a touch screen until a keyboard of its own
  // is seen; the toggle's choice holds over that.
  var touch = navigator.maxTouchPoints > 0 || (window.matchMedia && matchMedia('(pointer: coarse)').matches);
  var keyboardSeen = false;
  var keysChosen = null;  // true/false once the toggle was used

  function say(text) {
    status.textContent = text;
    status.hidden = false;
  }

  function keysWanted() {
    return keysChosen !== null ? keysChosen : touch && !keyboardSeen;
  }

  // The layout: the on-screen keys beside the canvas on a wide tab, under
  // it on a tall one; the console lines above the canvas until the graphics
  // start, then beside it when there is room, else folded away. The canvas
  // takes the largest scale, whole or not, at which it fits what is left.
  // The bar of the page's own buttons lies in the corner beside the canvas
  // when it fits there, else below it.
  function fit() {
    bar.className = 'corner';
    layout();
    if (canvas.getBoundingClientRect().left < bar.offsetWidth + 8) {
      bar.className = '';
      layout();
    }
  }

  function layout() {
    var vw = window.innerWidth, vh = window.innerHeight;
    var wide = vw >= vh;
    var keys = keysWanted();
    keysPanel.hidden = !keys;
    keysToggle.setAttribute('aria-pressed', keys ? 'true' : 'false');
    document.body.classList.toggle('keys-beside', wide);
    turn.hidden = wide || !touch || Math.min(screen.width, screen.height) >= 600;
    var keysW = keys && wide ? keysPanel.offsetWidth : 0;
    var keysH = keys && !wide ? keysPanel.offsetHeight : 0;
    var availW = vw - keysW - 8;
    var availH = vh - (bar.className === 'corner' ? 0 : bar.offsetHeight) - (turn.hidden ? 0 : turn.offsetHeight) - keysH - 8;
    var lines = consoleText.textContent !== '';
    var place = !lines ? 'none' : !graphics ? 'above' : consoleShown ? 'over' : 'beside';
    var k = Math.min(availW / W, availH / H);
    if (place === 'above' || place === 'beside') {
      // The console's font: as large as it may be, small enough to fit.
      consoleText.hidden = false;
      consoleText.className = place;
      var roomW = place === 'beside' ? availW - W * k - 8 : availW;
      consoleText.style.fontSize = CONSOLE_FONT + 'px';
      var need = consoleText.scrollWidth, size = CONSOLE_FONT;
      if (need > roomW) size = Math.max(place === 'beside' ? CONSOLE_FONT_MIN : 6, Math.floor(size * roomW / need));
      consoleText.style.fontSize = size + 'px';
      if (place === 'beside' && consoleText.scrollWidth > roomW) place = 'folded';
      else if (place === 'above') k = Math.min(availW / W, (availH - consoleText.offsetHeight) / H);
    }
    if (place === 'folded' || place === 'none') consoleText.hidden = true;
    if (place === 'over') {
      consoleText.hidden = false;
      consoleText.className = 'over';
    }
    consoleToggle.hidden = !lines || !graphics || (place === 'beside');
    consoleToggle.setAttribute('aria-pressed', place === 'over' ? 'true' : 'false');
    document.body.dataset.console = place;
    if (!(k > 0)) k = 0.1;
    // Whole device pixels keep nearest-neighbour scaling even.
    var ratio = window.devicePixelRatio || 1;
    canvas.style.width = Math.floor(W * k * ratio) / ratio + 'px';
    canvas.style.height = Math.floor(H * k * ratio) / ratio + 'px';
    stage.className = place === 'beside' ? 'beside' : '';
    main.className = keys ? (wide ? 'keys-right' : 'keys-below') : '';
  }

  function modifiers(e) {
    var m = 0;
    if (e.shiftKey) m |= 1;
    if (e.ctrlKey) m |= 2;
    if (e.altKey) m |= 4;
    if (e.getModifierState && e.getModifierState('AltGraph')) m |= 8;
    if (e.getModifierState && e.getModifierState('NumLock')) m |= 16;
    return m;
  }

  function running() {
    return lab && !lab.labDone;
  }

  function give(down, code, key, mods) {
    lab.labStarted = true;
    lab.labEvents.push({ down: down, code: code, key: key, modifiers: mods });
    if (test && down) test.keyAt = performance.now();
    if (lab.labWake) lab.labWake();
  }

  function onKey(e) {
    // A soft keyboard's keys without a value of their own: their text comes
    // as input to the text field.
    if (e.key === 'Unidentified' || e.key === 'Process' || e.isComposing || e.keyCode === 229) return;
    // A keyboard's key: one with the text field out of focus, or one a soft
    // keyboard has not (the arrows, Esc, F1, ...).
    var softToo = e.key.length === 1 || e.key === 'Enter' || e.key === 'Backspace';
    if (e.type === 'keydown' && e.isTrusted && !(document.activeElement === textInput && softToo) && !keyboardSeen) {
      keyboardSeen = true;
      if (keysChosen === null && touch) fit();
    }
    if (!running()) return;
    if (BROWSER_KEEPS[e.code] || e.metaKey) return;
    e.preventDefault();
    var code = e.code;
    if (!code && CODE_OF_CHAR[e.key]) code = CODE_OF_CHAR[e.key].code;  // a soft keyboard's letter key
    give(e.type === 'keydown', code, e.key, modifiers(e));
  }

  // A character from the soft keyboard: the keydown and keyup of its key.
  function typeChar(ch) {
    var k = CODE_OF_CHAR[ch] || CODE_OF_CHAR[ch.toLowerCase()];
    var mods = k && k.shift ? 1 : 0;
    give(true, k ? k.code : '', ch, mods);
    give(false, k ? k.code : '', ch, mods);
  }

  function tapKey(key) {
    var code = CODE_OF_BUTTON[key] || key;
    give(true, code, key, 0);
    give(false, code, key, 0);
  }

  // The soft keyboard's text, once it is composed; the field stays empty.
  function takeText() {
    var text = textInput.value;
    textInput.value = '';
    if (!running()) return;
    for (var ch of text) typeChar(ch);
  }

  var image = context.createImageData(W, H);
  function frame(rgba) {
    image.data.set(rgba);
    context.putImageData(image, 0, 0);
    if (!graphics) {
      graphics = true;
      fit();
    }
    if (!test) return;
    var now = performance.now();
    test.frames.push(now);
    // From a keydown to the frame it brought, in milliseconds.
    if (test.keyAt !== null) test.latencies.push(now - test.keyAt);
    test.keyAt = null;
  }

  // FNV-1a over the canvas's RGBA bytes: what the student saw when the lab
  // read a key, for the tests to compare with the headless run's screens.
  function canvasHash() {
    var d = context.getImageData(0, 0, W, H).data, h = 0x811c9dc5;
    for (var i = 0; i < d.length; ++i) h = Math.imul(h ^ d[i], 0x01000193);
    return h >>> 0;
  }

  function consoleLine(text) {
    if (test && test.firstLineAt === null) test.firstLineAt = performance.now();
    consoleText.textContent += text + '\n';
    fit();
  }

  // The end moves the page's bar, which may bring "Начать заново" under the
  // finger that pressed the last key: a click that soon is that press.
  var endedAt = -Infinity, RESTART_GUARD_MS = 700;
  function labEnded(code) {
    lab.labDone = true;
    endedAt = performance.now();
    endedText.textContent = 'Лабораторная работа окончена' + (code === 0 ? '.' : ' (код завершения ' + code + ').');
    ended.hidden = false;
    if (test) test.ended = code;
    fit();
    restart.focus();
  }

  function fixClock(module) {
    var m = /^([0-9]{1,2}):([0-9]{2}):([0-9]{2})(?:\.([0-9]{2}))?$/.exec(params.get('clock') || '');
    if (m) module._gfx_browser_fix_clock(+m[1], +m[2], +m[3], +(m[4] || 0));
  }

  function start() {
    consoleText.textContent = '';
    consoleText.hidden = true;
    ended.hidden = true;
    graphics = false;
    consoleShown = false;
    context.fillStyle = '#000';
    context.fillRect(0, 0, W, H);
    if (test) {
      test.starts = (test.starts || 0) + 1;
      test.keys = []; test.screens = []; test.frames = []; test.latencies = []; test.keyAt = null; test.firstLineAt = null;
      test.ended = null; test.startedAt = performance.now();
    }
    fit();
    var module = {
      labEvents: [],
      labWake: null,
      labDone: false,
      labFrame: frame,
      labConsoleLine: consoleLine,
      labEnded: labEnded,
      labKeyLog: test ? { push: function (k) {
        test.keys.push(k);
        if (hashScreens) test.screens.push(canvasHash());
      } } : null,
      labStarted: false,
      print: function (text) { console.log(text); },
      printErr: function (text) { console.warn(text); },
      // The course's files, fetched while the program loads, are in its
      // folder before main runs.
      preRun: [function () {
        fixClock(module);
        module.addRunDependency('course files');
        courseFiles.then(function (files) {
          for (var name in files) module.FS.writeFile('/' + name, files[name]);
          module.removeRunDependency('course files');
        });
      }],
    };
    lab = module;
    window['create_' + LAB](module).catch(function (e) {
      say('Лабораторная работа не запустилась: ' + e);
    });
    if (document.activeElement !== textInput) canvas.focus();
  }

  // Over http the course folder's own files, when the server has them.
  function fetchCourseFiles() {
    var names = COURSE_FILES[LAB] || [], files = {};
    if (location.protocol === 'file:' || names.length === 0) return Promise.resolve(files);
    return Promise.all(names.map(function (name) {
      return fetch(name, { cache: 'no-cache' }).then(function (r) {
        return r.ok ? r.arrayBuffer() : null;
      }).then(function (bytes) {
        if (bytes && bytes.byteLength > 0) files[name] = new Uint8Array(bytes);
      }, function () {});
    })).then(function () { return files; });
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    canvas.hidden = true;
    say('Этот браузер не поддерживает WebAssembly, и лабораторная работа в нём не запускается.');
    return;
  }
  // exit() called by the program ends it with an ExitStatus; that is its
  // way out, not a fault of the page.
  window.addEventListener('unhandledrejection', function (e) {
    if (e.reason && e.reason.name === 'ExitStatus') e.preventDefault();
  });
  document.addEventListener('keydown', onKey);
  document.addEventListener('keyup', onKey);
  window.addEventListener('resize', fit);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', fit);
  // Leaving or reloading in the middle of an exercise asks first.
  window.addEventListener('beforeunload', function (e) {
    if (!running() || !lab.labStarted) return;
    e.preventDefault();
    e.returnValue = '';
  });
  // The on-screen keys never take the focus: the soft keyboard stays open
  // and a keyboard's Enter cannot press a button as well. A key acts when
  // the finger or the mouse is lifted over it, however long it was held (a
  // long touch makes no click); the click that follows is that same press.
  // A click alone (assistive technology) presses the key too.
  var pressedAt = -Infinity;
  function keyButton(e) { return e.target.closest && e.target.closest('button[data-key]'); }
  keysPanel.addEventListener('pointerdown', function (e) { e.preventDefault(); });
  keysPanel.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  keysPanel.addEventListener('pointerup', function (e) {
    var b = keyButton(e), over = document.elementFromPoint(e.clientX, e.clientY);
    if (!b || !over || over.closest('button[data-key]') !== b || !running()) return;
    pressedAt = performance.now();
    tapKey(b.dataset.key);
  });
  keysPanel.addEventListener('click', function (e) {
    var b = keyButton(e);
    if (!b || performance.now() - pressedAt < 1000 || !running()) return;
    tapKey(b.dataset.key);
  });
  typeButton.addEventListener('click', function () {
    textInput.focus();
  });
  textInput.addEventListener('beforeinput', function (e) {
    // Keys of the soft keyboard that change no text of an empty field.
    if (!running()) return;
    if (e.inputType === 'deleteContentBackward' && textInput.value === '') {
      e.preventDefault();
      tapKey('Backspace');
    } else if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') {
      e.preventDefault();
      tapKey('Enter');
    }
  });
  textInput.addEventListener('input', function (e) {
    if (!e.isComposing) takeText();
  });
  textInput.addEventListener('compositionend', takeText);
  keysToggle.addEventListener('click', function () {
    keysChosen = !keysWanted();
    fit();
  });
  consoleToggle.addEventListener('click', function () {
    consoleShown = !consoleShown;
    fit();
  });
  document.addEventListener('click', function (e) {
    if (e.target === restart || e.target.closest('#lab-keys, #lab-bar')) return;
    if (document.activeElement !== textInput) canvas.focus();
  });
  restart.addEventListener('click', function () {
    if (performance.now() - endedAt >= RESTART_GUARD_MS) start();
  });
  // The files are asked for at once; the lab's own script comes after this
  // one, so the program starts when the page has been read.
  courseFiles = fetchCourseFiles();
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
})();
