// The page of tutor-web: one terminal of 80x25 joined to a tutor on the
// server through a WebSocket. Keys go to the server as the terminal
// encodes them (UTF-8 text, xterm's key sequences); the server's bytes are
// the tutor's screen output.
//
// On a touch screen that has shown no keyboard of its own the page offers
// the keys a soft keyboard lacks as buttons (each <button data-key=KEY>
// sends what the terminal sends for KEY on a keyboard) and a button that
// opens the soft keyboard, whose text the terminal takes as typed text.
'use strict';

(function () {
  const COLS = 80;
  const ROWS = 25;

  // The PC's text-mode colours in the order of the terminal's 16 colours:
  // tutor maps DOS blue to the terminal's blue, DOS brown to its yellow,
  // light grey to its white, and the bright ones to the bright colours.
  const PC_THEME = {
    foreground: '#aaaaaa',
    background: '#000000',
    cursor: '#aaaaaa',
    cursorAccent: '#000000',
    selectionBackground: '#aaaaaa',
    selectionForeground: '#000000',
    black: '#000000',
    red: '#aa0000',
    green: '#00aa00',
    yellow: '#aa5500',
    blue: '#0000aa',
    magenta: '#aa00aa',
    cyan: '#00aaaa',
    white: '#aaaaaa',
    brightBlack: '#555555',
    brightRed: '#ff5555',
    brightGreen: '#55ff55',
    brightYellow: '#ffff55',
    brightBlue: '#5555ff',
    brightMagenta: '#ff55ff',
    brightCyan: '#55ffff',
    brightWhite: '#ffffff',
  };

  // What the page says when the connection closes, by the server's close
  // code (CLOSE_CODE, from close-codes.js, which the build makes from the
  // server's own table).
  const CLOSE_TEXT = {
    [CLOSE_CODE.ENDED]: 'Работа с обучающей системой завершена. Чтобы начать заново, обновите страницу.',
    [CLOSE_CODE.BUSY]: 'Все места заняты. Попробуйте зайти позже: обновите страницу.',
    [CLOSE_CODE.IDLE]: 'Сеанс закрыт: слишком долго не было нажатий клавиш. Чтобы начать заново, обновите страницу.',
    [CLOSE_CODE.FAILED]: 'На сервере не удалось запустить обучающую систему. Сообщите преподавателю.',
    [CLOSE_CODE.PEER]: 'С этого компьютера уже открыто слишком много сеансов. Закройте лишние вкладки и обновите страницу.',
    [CLOSE_CODE.RATE]: 'Сеансы открываются слишком часто. Подождите немного и обновите страницу.',
    [CLOSE_CODE.SIGNIN]: 'Сеанс закрыт: вход в систему не был выполнен вовремя. Чтобы начать заново, обновите страницу.',
    [CLOSE_CODE.SEAT]: 'Сеанс закрыт: все места заняты, и это место отдано ученику с другого компьютера. Чтобы начать заново, обновите страницу.',
  };
  const LOST_TEXT = 'Связь с сервером прервана. Чтобы начать заново, обновите страницу.';
  const REFUSED_TEXT = 'Сервер не принял подключение. Сообщите преподавателю.';
  const READY_TEXT = 'Если клавиши не действуют, щёлкните по экрану.';

  // What the terminal sends for each on-screen key, as xterm.js encodes the
  // key on a keyboard: the cursor keys, Home and End follow the cursor key
  // mode tutor asked for.
  const CURSOR_KEYS = { ArrowUp: 'A', ArrowDown: 'B', ArrowRight: 'C', ArrowLeft: 'D', Home: 'H', End: 'F' };
  const KEY_SEQUENCES = {
    Escape: '\x1b', Enter: '\r', Tab: '\t', Backspace: '\x7f', PageUp: '\x1b[5~', PageDown: '\x1b[6~',
    Insert: '\x1b[2~', Delete: '\x1b[3~', F1: '\x1bOP', F2: '\x1bOQ',
  };

  const screenEl = document.getElementById('screen');
  const statusEl = document.getElementById('status');
  const mainEl = document.getElementById('main');
  const keysEl = document.getElementById('keys');
  const keysToggle = document.getElementById('keys-toggle');
  const typeButton = document.getElementById('type');

  function setStatus(text, state) {
    statusEl.textContent = text;
    statusEl.className = state === 'closed' ? 'ended' : '';
    document.body.dataset.state = state;
  }

  const term = new Terminal({
    cols: COLS,
    rows: ROWS,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", "Courier New", monospace',
    fontSize: 16,
    lineHeight: 1,
    letterSpacing: 0,
    theme: PC_THEME,
    cursorStyle: 'underline',
    cursorBlink: true,
    scrollback: 0,
    allowTransparency: false,
    drawBoldTextInBrightColors: false,
    minimumContrastRatio: 1,
  });
  // The end-to-end tests (tests/tutor_web) read the screen and the terminal's
  // modes through window.term; the page itself does not use it.
  window.term = term;
  term.open(screenEl);

  // The on-screen keys: shown on a touch screen until a keyboard of its own
  // is seen; the toggle's choice holds over that.
  const touch = navigator.maxTouchPoints > 0 || (window.matchMedia && matchMedia('(pointer: coarse)').matches);
  let keyboardSeen = false;
  let keysChosen = null;

  function keysWanted() {
    return keysChosen !== null ? keysChosen : touch && !keyboardSeen;
  }

  // The largest whole font size at which the 80x25 screen, the on-screen
  // keys (beside it on a wide tab, under it on a tall one) and the status
  // line fit the window.
  function fitFont() {
    const screen = term.element && term.element.querySelector('.xterm-screen');
    if (!screen) return;
    const wide = window.innerWidth >= window.innerHeight;
    const keys = keysWanted();
    keysEl.hidden = !keys;
    keysToggle.setAttribute('aria-pressed', keys ? 'true' : 'false');
    mainEl.className = keys ? (wide ? 'keys-right' : 'keys-below') : '';
    const availW = window.innerWidth - 8 - (keys && wide ? keysEl.offsetWidth : 0);
    const availH = window.innerHeight - statusEl.offsetHeight - 8 - (keys && !wide ? keysEl.offsetHeight : 0);
    let size = term.options.fontSize;
    for (let i = 0; i < 4; ++i) {
      const w = screen.offsetWidth;
      const h = screen.offsetHeight;
      if (!w || !h) return;
      const next = Math.max(6, Math.floor(size * Math.min(availW / w, availH / h)));
      if (next === size) break;
      size = next;
      term.options.fontSize = size;
    }
    for (let i = 0; i < 20 && size > 6; ++i) {
      if (screen.offsetWidth <= availW && screen.offsetHeight <= availH) break;
      size -= 1;
      term.options.fontSize = size;
    }
    statusEl.style.fontSize = Math.max(10, Math.min(16, size)) + 'px';
  }
  fitFont();
  window.addEventListener('resize', fitFont);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', fitFont);
  if (document.fonts && document.fonts.ready) document.fonts.ready.then(fitFont);

  const base = location.pathname.replace(/[^/]*$/, '');
  const url = (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + base + 'ws';
  setStatus('Подключение к обучающей системе…', 'connecting');
  const ws = new WebSocket(url, 'tutor');
  ws.binaryType = 'arraybuffer';

  let opened = false;
  ws.addEventListener('open', function () {
    opened = true;
    setStatus(READY_TEXT, 'open');
    term.focus();
  });
  ws.addEventListener('message', function (event) {
    if (event.data instanceof ArrayBuffer) term.write(new Uint8Array(event.data));
  });
  ws.addEventListener('close', function (event) {
    term.options.disableStdin = true;
    term.options.cursorBlink = false;
    setStatus(CLOSE_TEXT[event.code] || (opened ? LOST_TEXT : REFUSED_TEXT), 'closed');
  });

  let typed = false;  // a key has gone to tutor: a reload would end its lesson
  term.onData(function (data) {
    if (ws.readyState !== WebSocket.OPEN) return;
    typed = true;
    ws.send(data);
  });
  // Leaving or reloading while tutor runs asks first.
  window.addEventListener('beforeunload', function (e) {
    if (!typed || ws.readyState !== WebSocket.OPEN) return;
    e.preventDefault();
    e.returnValue = '';
  });

  // A keyboard's key: one with no text field in focus, or one a soft
  // keyboard has not (the arrows, Esc, F1, ...). The soft keyboard types
  // into the terminal's own text field and often gives no key value.
  document.addEventListener('keydown', function (e) {
    if (keyboardSeen || !e.isTrusted || e.key === 'Unidentified' || e.key === 'Process' || e.isComposing) return;
    const softToo = e.key.length === 1 || e.key === 'Enter' || e.key === 'Backspace';
    if (document.activeElement === term.textarea && softToo) return;
    keyboardSeen = true;
    if (keysChosen === null && touch) fitFont();
  }, true);
  // The on-screen keys never take the focus: the soft keyboard stays open
  // and a keyboard's Enter cannot press a button as well. A key acts when
  // the finger or the mouse is lifted over it, however long it was held (a
  // long touch makes no click); the click that follows is that same press.
  // A click alone (assistive technology) presses the key too.
  function sendKey(key) {
    const cursor = CURSOR_KEYS[key];
    const app = term.modes.applicationCursorKeysMode;
    term.input(cursor ? (app ? '\x1bO' : '\x1b[') + cursor : KEY_SEQUENCES[key], true);
  }
  let pressedAt = -Infinity;
  const keyButton = (e) => e.target.closest && e.target.closest('button[data-key]');
  keysEl.addEventListener('pointerdown', function (e) { e.preventDefault(); });
  keysEl.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  keysEl.addEventListener('pointerup', function (e) {
    const b = keyButton(e), over = document.elementFromPoint(e.clientX, e.clientY);
    if (!b || !over || over.closest('button[data-key]') !== b) return;
    pressedAt = performance.now();
    sendKey(b.dataset.key);
  });
  keysEl.addEventListener('click', function (e) {
    const b = keyButton(e);
    if (b && performance.now() - pressedAt >= 1000) sendKey(b.dataset.key);
  });
  typeButton.addEventListener('click', function () {
    term.focus();
  });
  keysToggle.addEventListener('click', function () {
    keysChosen = !keysWanted();
    fitFont();
  });
  // Ctrl+C is a copy here, as everywhere else in a browser: the selection
  // goes to the clipboard, and the key never reaches tutor, which it would
  // end. Over plain http:// there is no clipboard API: the copy command on
  // a text field of the moment does the same.
  function copySelection() {
    const text = term.getSelection();
    if (navigator.clipboard && window.isSecureContext) {
      navigator.clipboard.writeText(text).catch(function () {});
      return;
    }
    const field = document.createElement('textarea');
    field.value = text;
    document.body.appendChild(field);
    field.select();
    document.execCommand('copy');
    field.remove();
    term.focus();
  }
  term.attachCustomKeyEventHandler(function (event) {
    if (!event.ctrlKey || event.altKey || event.metaKey || event.code !== 'KeyC') return true;
    if (event.type === 'keydown' && term.hasSelection()) copySelection();
    event.preventDefault();
    return false;
  });
  screenEl.addEventListener('mousedown', function () {
    term.focus();
  });
})();
