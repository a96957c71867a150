// The page of a lab in a browser tab: starts the lab's WebAssembly program
// (made by emscripten as create_<lab>), draws its frames on the canvas at the
// largest whole scale that fits, hands it the keyboard, shows its console
// lines above the canvas, and says when the lab has ended.
//
// Test parameters of the address: clock=HH:MM:SS[.hh] fixes the lab's clock
// (and so its random draw); test=1 keeps a log of the keys the lab read and
// the frame times in window.labTest.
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

  var canvas = document.getElementById('lab-screen');
  var context = canvas.getContext('2d');
  var consoleText = document.getElementById('lab-console');
  var status = document.getElementById('lab-status');
  var ended = document.getElementById('lab-ended');
  var endedText = document.getElementById('lab-ended-text');
  var restart = document.getElementById('lab-restart');

  var params = new URLSearchParams(location.search);
  var test = params.get('test') === '1'
    ? { keys: [], frames: [], latencies: [], keyAt: null, firstLineAt: null, ended: null, startedAt: 0 } : null;
  if (test) window.labTest = test;  // keys, frames, latencies, firstLineAt, ended, startedAt

  var lab = null;  // the running program's module object
  var courseFiles = null;  // a promise of {name: bytes}

  function say(text) {
    status.textContent = text;
    status.hidden = false;
  }

  // The whole-number scale at which 640x480 fits beside the console lines.
  function fit() {
    var above = consoleText.hidden ? 0 : consoleText.offsetHeight;
    var k = Math.floor(Math.min(window.innerWidth / W, (window.innerHeight - above - 8) / H));
    if (!(k >= 1)) k = 1;
    canvas.style.width = W * k + 'px';
    canvas.style.height = H * k + 'px';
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

  function onKey(e) {
    if (!lab || lab.labDone) return;
    if (BROWSER_KEEPS[e.code] || e.metaKey) return;
    e.preventDefault();
    lab.labEvents.push({ down: e.type === 'keydown', code: e.code, key: e.key, modifiers: modifiers(e) });
    if (test && e.type === 'keydown') test.keyAt = performance.now();
    if (lab.labWake) lab.labWake();
  }

  var image = context.createImageData(W, H);
  function frame(rgba) {
    image.data.set(rgba);
    context.putImageData(image, 0, 0);
    if (!test) return;
    var now = performance.now();
    test.frames.push(now);
    // From a keydown to the frame it brought, in milliseconds.
    if (test.keyAt !== null) test.latencies.push(now - test.keyAt);
    test.keyAt = null;
  }

  function consoleLine(text) {
    if (test && test.firstLineAt === null) test.firstLineAt = performance.now();
    consoleText.hidden = false;
    consoleText.textContent += text + '\n';
    fit();
  }

  function labEnded(code) {
    lab.labDone = true;
    endedText.textContent = 'Лабораторная работа окончена' + (code === 0 ? '.' : ' (код завершения ' + code + ').');
    ended.hidden = false;
    if (test) test.ended = code;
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
    context.fillStyle = '#000';
    context.fillRect(0, 0, W, H);
    if (test) {
      test.keys = []; test.frames = []; test.latencies = []; test.keyAt = null; test.firstLineAt = null;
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
      labKeyLog: test ? test.keys : null,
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
    canvas.focus();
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
  document.addEventListener('click', function (e) { if (e.target !== restart) canvas.focus(); });
  restart.addEventListener('click', start);
  // The files are asked for at once; the lab's own script comes after this
  // one, so the program starts when the page has been read.
  courseFiles = fetchCourseFiles();
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
})();
