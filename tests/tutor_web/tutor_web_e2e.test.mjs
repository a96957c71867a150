// tutor-web end to end: the built server, the built tutor and a real
// headless Chromium. A student's run through the page, two tabs at once,
// closing a tab, tutor's own end, the idle limit, the seat limit, the
// Origin check and the command line.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import http from 'node:http';
import fs from 'node:fs';
import {
  SERVER, IS_ROOT, TITLE_READY, OTHER_HOST, sleep, waitUntil, copyCourse, resultsFiles, startServer, stopServer, tutorPid,
  processExists, startBrowser, stopBrowser, screenText, waitScreen, openTutor, statusText, signInToPole, answer,
} from './tutor_web_kit.mjs';

let browser;
const cleanups = [];

before(async () => {
  browser = await startBrowser();
});

after(async () => {
  for (const f of cleanups.reverse()) await f();
  await stopBrowser(browser);
});

// A server on a fresh course copy, stopped and removed after the tests.
async function serve(extraArgs = []) {
  const dir = copyCourse();
  const server = await startServer(dir, extraArgs);
  cleanups.push(async () => {
    await stopServer(server);
    fs.rmSync(dir, { recursive: true, force: true });
  });
  return { dir, server };
}

function endLine(server, pid) {
  return server.log.find((l) => l.includes(` end peer 127.0.0.1 pid ${pid} `));
}

test('a student signs in with a Cyrillic surname and answers; closing the tab hangs tutor up', async () => {
  const { dir, server } = await serve();
  const page = await openTutor(browser, server);
  assert.equal(await page.evaluate(() => [window.term.cols, window.term.rows].join('x')), '80x25');
  const pid = await tutorPid(server, 0);
  assert.ok(processExists(pid));

  await signInToPole(page, 'Иванов');
  await answer(page, 'звено A и звено B, промежуточные линии');
  await waitScreen(page, 'П Р А В И Л Ь Н Ы Й   О Т В Е Т:');
  await waitScreen(page, 'ваш счет:  2');

  let files = resultsFiles(dir);
  assert.equal(Object.keys(files).length, 1);
  let text = Object.values(files)[0];
  assert.ok(text.startsWith('Фамилия: Иванов\r\nТема занятия: POLE\r\n'), text);
  assert.ok(text.includes('\r\nзвено A и звено B, промежуточные линии\r\n'), text);

  // Closing the tab: tutor gets the hang-up and is gone within a second.
  const closedAt = Date.now();
  await page.close();
  await waitUntil(() => !processExists(pid), 'tutor to end after the tab closed', 1000);
  assert.ok(Date.now() - closedAt <= 1000);
  const line = await waitUntil(() => endLine(server, pid), 'the session end line');
  assert.match(line, /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d tutor-web: end peer 127\.0\.0\.1 pid \d+ signal HUP$/);
  files = resultsFiles(dir);
  assert.equal(Object.keys(files).length, 1);
  text = Object.values(files)[0];
  assert.ok(text.includes('\r\nзвено A и звено B, промежуточные линии\r\n'), text);
});

test('the keys arrive as xterm sends them and move through the screens', async () => {
  const { server } = await serve();
  const page = await openTutor(browser, server);
  await page.keyboard.press('x');
  await waitScreen(page, 'Выберите нужный режим работы');

  // What the page sends for each key: xterm's sequences, which tutor
  // decodes itself (the cursor keys, Home and End in either cursor mode).
  await page.evaluate(() => {
    window.sent = [];
    window.term.onData((d) => window.sent.push(d));
  });
  const app = await page.evaluate(() => window.term.modes.applicationCursorKeysMode);
  const cursor = (c) => (app ? '\x1bO' : '\x1b[') + c;
  const keys = [
    ['ArrowUp', cursor('A')], ['ArrowDown', cursor('B')], ['ArrowLeft', cursor('D')], ['ArrowRight', cursor('C')],
    ['Home', cursor('H')], ['End', cursor('F')], ['PageDown', '\x1b[6~'], ['Insert', '\x1b[2~'],
    ['Delete', '\x1b[3~'], ['F1', '\x1bOP'], ['F2', '\x1bOQ'],
  ];
  for (const [key] of keys) await page.keyboard.press(key);
  const sent = await page.evaluate(() => window.sent);
  assert.deepEqual(sent, keys.map(([, seq]) => seq));



  // The menu took them as keys (no stray characters on the screen); Enter
  // on "Обучение" after Up, Down: the arrows moved the highlight around.
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Enter');
  await waitScreen(page, 'введите вашу фамилию:');
  await page.keyboard.type('Ёжикова');
  await page.keyboard.press('Enter');
  await waitScreen(page, 'Выбирайте тему занятия');
  await page.keyboard.press('PageDown');
  await waitScreen(page, 'PRIEM    Приёмники номера и сигнализация');
  await page.keyboard.press('PageDown');
  await waitScreen(page, 'POLE     Двухзвенные коммутационные поля и поиск пути');
  await page.keyboard.press('End');  // the highlight from POLE to SKAN, the last topic
  await page.keyboard.press('Enter');
  await waitScreen(page, 'Как называется программа, которая выполняет этот опрос?');  // SKAN's first question
});

test('Ctrl+C copies the selection and never reaches tutor', async () => {
  const { server } = await serve();
  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url });
  const page = await openTutor(browser, server);
  await page.evaluate(() => {
    window.sent = [];
    window.term.onData((d) => window.sent.push(d));
    window.term.selectAll();
  });
  await page.keyboard.press('Control+C');
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  assert.match(copied, /АВТОМАТИЗИРОВАННАЯ ОБУЧАЮЩАЯ СИСТЕМА/);
  await page.evaluate(() => window.term.clearSelection());
  await page.keyboard.press('Control+C');  // nothing selected: nothing happens
  assert.deepEqual(await page.evaluate(() => window.sent), []);
  await page.keyboard.press('x');  // tutor is still there
  await waitScreen(page, 'Выберите нужный режим работы');
  await page.close();
});

test('the teacher\'s text editor takes Ins, F1, F2, Home, End, Left and Right from the page', async () => {
  const { server } = await serve();
  const page = await openTutor(browser, server);
  const line = async (text) => {
    if (text) await page.keyboard.type(text);
    await page.keyboard.press('Enter');
  };
  await page.keyboard.press('x');
  await waitScreen(page, 'Выберите нужный режим работы');
  await page.keyboard.press('ArrowDown');  // "Создание нового курса"
  await page.keyboard.press('Enter');
  await waitScreen(page, 'ВВЕДИТЕ ПАРОЛЬ:');
  await line('prepod');
  await waitScreen(page, 'ВЫ ХОТИТЕ ИЗМЕНИТЬ ПАРОЛЬ? (Д/Н):');
  await page.keyboard.type('н');
  await waitScreen(page, '[S;R] :');
  await page.keyboard.type('S');
  await waitScreen(page, 'СОЗДАНИЕ ФАЙЛА ЗАНЯТИЯ');
  await line('TEACH');
  await waitScreen(page, 'Введите номер  1  вопроса :');
  await line('1');
  await waitScreen(page, 'Если ответ правилен :');
  await line('2');
  await waitScreen(page, 'Еще будет переход по правильному ответу ?');
  await page.keyboard.type('н');
  for (const prompt of ['Если ответ неправилен :', 'Если нужен более легкий вопрос :',
    'Если нужен более трудный вопрос  :', 'Количество повторений вопроса']) {
    await waitScreen(page, prompt);
    await line('');
  }
  await waitScreen(page, 'Вводите  1  вопрос');
  await page.keyboard.press('Space');
  await waitScreen(page, 'Копия строки');

  // Two lines; F1 erases the first (the second moves up), F2 puts it back
  // above, Home and Ins put a blank before it.
  await line('АБВ');
  await page.keyboard.type('ГДЕ');
  await waitScreen(page, 'ГДЕ');
  for (const key of ['ArrowUp', 'F1']) await page.keyboard.press(key);
  await page.waitForFunction(() => window.term.buffer.active.getLine(0).translateToString(true).startsWith('ГДЕ'));
  for (const key of ['F2', 'Home', 'Insert']) await page.keyboard.press(key);
  await waitScreen(page, ' АБВ');
  // End, Left and a letter replace the last one; Home, Right and a letter
  // the first.
  for (const key of ['End', 'ArrowLeft']) await page.keyboard.press(key);
  await page.keyboard.type('Ж');
  await waitScreen(page, ' АБЖ');
  for (const key of ['Home', 'ArrowRight']) await page.keyboard.press(key);
  await page.keyboard.type('Я');
  await waitScreen(page, ' ЯБЖ');
  const rows = (await screenText(page)).split('\n');
  assert.equal(rows[0], ' ЯБЖ');
  assert.equal(rows[1], 'ГДЕ ←');  // the end marker one cell after the line's end
  await page.close();
});

test('two tabs at once run two tutors with a results file each', async () => {
  const { dir, server } = await serve();
  const first = await openTutor(browser, server);
  const second = await openTutor(browser, server);
  const pids = [await tutorPid(server, 0), await tutorPid(server, 1)];
  assert.notEqual(pids[0], pids[1]);

  await signInToPole(first, 'Петров');
  // Results files are named after the second of the sign-in.
  await waitUntil(() => Object.keys(resultsFiles(dir)).length === 1, 'the first results file');
  await sleep(1100);
  await signInToPole(second, 'Сидорова', ['ArrowDown', 'Home', 'Enter']);  // Home: back to POLE
  await answer(first, 'не знаю');
  await answer(second, 'звено A и звено B, промежуточные линии');
  await waitScreen(first, 'Вы ответили неверно или неточно, повторяю вопрос:');
  await waitScreen(second, 'П Р А В И Л Ь Н Ы Й   О Т В Е Т:');

  const texts = Object.values(resultsFiles(dir));
  assert.equal(texts.length, 2);
  const petrov = texts.find((t) => t.startsWith('Фамилия: Петров\r\n'));
  const sidorova = texts.find((t) => t.startsWith('Фамилия: Сидорова\r\n'));
  assert.ok(petrov && sidorova, texts.join('\n----\n'));
  assert.ok(petrov.includes('\r\nне знаю\r\n'), petrov);
  assert.ok(sidorova.includes('\r\nзвено A и звено B, промежуточные линии\r\n'), sidorova);
  assert.ok(!petrov.includes('промежуточные линии'));

  await first.close();
  await second.close();
  for (const pid of pids) await waitUntil(() => !processExists(pid), 'both tutors to end', 2000);
});

test('tutor ending by its menu closes the connection and the page says so', async () => {
  const { server } = await serve();
  const page = await openTutor(browser, server);
  const pid = await tutorPid(server, 0);
  await page.keyboard.press('x');
  await waitScreen(page, 'Выберите нужный режим работы');
  await page.keyboard.press('ArrowUp');  // from item 1 to item 5, "Завершение работы"
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.body.dataset.state === 'closed');
  assert.equal(await statusText(page), 'Работа с обучающей системой завершена. Чтобы начать заново, обновите страницу.');
  const line = await waitUntil(() => endLine(server, pid), 'the session end line');
  assert.match(line, / exit 0$/);
  assert.ok(!processExists(pid));
  await page.close();
});

test('a session without keys is hung up after --idle-minutes', async () => {
  const { server } = await serve(['--idle-minutes', '0.03']);  // 1.8 s
  const page = await openTutor(browser, server);
  const pid = await tutorPid(server, 0);
  await page.waitForFunction(() => document.body.dataset.state === 'closed', null, { timeout: 8000 });
  assert.match(await statusText(page), /^Сеанс закрыт: слишком долго не было нажатий клавиш\./);
  await waitUntil(() => !processExists(pid), 'the idle tutor to end', 2000);
  assert.match(await waitUntil(() => endLine(server, pid), 'the end line'), / signal HUP$/);
  await page.close();
});

test('with --max-sessions 1 the second tab is told that every seat is taken', async () => {
  const { server } = await serve(['--max-sessions', '1']);
  const first = await openTutor(browser, server);
  const second = await browser.context.newPage();
  await second.goto(server.url);
  await second.waitForFunction(() => document.body.dataset.state === 'closed');
  assert.match(await statusText(second), /^Все места заняты\./);
  assert.ok(server.log.some((l) => l.includes('refused peer 127.0.0.1: all 1 seats taken')));

  // The first tab goes on; once it is closed its seat is free again.
  await first.keyboard.press('x');
  await waitScreen(first, 'Выберите нужный режим работы');
  const pid = await tutorPid(server, 0);
  await first.close();
  await waitUntil(() => endLine(server, pid), 'the first session to end');
  await second.reload();
  await waitScreen(second, TITLE_READY);
  await second.close();
});

test('stopping the server (SIGTERM) hangs up every tutor and leaves none behind', async () => {
  const { server } = await serve();
  const pages = [await openTutor(browser, server), await openTutor(browser, server)];
  const pids = [await tutorPid(server, 0), await tutorPid(server, 1)];
  await stopServer(server);
  assert.deepEqual(server.exited, { code: 0, signal: null });
  for (const pid of pids) assert.ok(!processExists(pid), `tutor ${pid} outlived the server`);
  assert.equal(server.log.filter((l) => / end peer .* signal HUP$/.test(l)).length, 2, server.log.join('\n'));
  for (const page of pages) {
    await page.waitForFunction(() => document.body.dataset.state === 'closed');
    await page.close();
  }
});

// A WebSocket handshake by hand: the status code of the answer (101 when
// the connection was taken).
function handshake(port, origin) {
  return new Promise((resolve, reject) => {
    const headers = {
      Connection: 'Upgrade',
      Upgrade: 'websocket',
      'Sec-WebSocket-Version': '13',
      'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==',
      'Sec-WebSocket-Protocol': 'tutor',
    };
    if (origin) headers.Origin = origin;
    const req = http.request({ host: '127.0.0.1', port, path: '/ws', headers });
    req.on('upgrade', (res, socket) => {
      socket.destroy();
      resolve(res.statusCode);
    });
    req.on('response', (res) => {
      res.resume();
      resolve(res.statusCode);
    });
    req.on('error', (e) => (e.code === 'ECONNRESET' ? resolve(0) : reject(e)));
    req.setTimeout(5000, () => req.destroy(new Error('no answer to the handshake')));
    req.end();
  });
}

test('a page from another origin gets no session; the own one and --allow-origin do', async () => {
  const { server } = await serve(['--allow-origin', 'https://tutor.example.org/']);
  for (const origin of ['http://evil.example', 'http://127.0.0.1:1', 'null', '', `https://127.0.0.1:${server.port}`]) {
    const status = await handshake(server.port, origin);
    assert.notEqual(status, 101, `origin "${origin}" was let in`);
  }
  assert.ok(server.log.some((l) => l.includes('refused peer 127.0.0.1: page from origin "http://evil.example"')));
  assert.ok(!server.log.some((l) => l.includes(' start peer ')), server.log.join('\n'));
  for (const origin of [`http://127.0.0.1:${server.port}`, `http://localhost:${server.port}`, 'https://tutor.example.org']) {
    assert.equal(await handshake(server.port, origin), 101, origin);
  }
  await waitUntil(() => server.log.filter((l) => / end peer /.test(l)).length === 3, 'the three sessions to end');
  assert.equal(server.log.filter((l) => / start peer /.test(l)).length, 3);

  // The page reached under a host name the server was not told of: the
  // page says that the server refused it.
  const named = await browser.context.newPage();
  await named.goto(`http://${OTHER_HOST}:${server.port}/`);
  await named.waitForFunction(() => document.body.dataset.state === 'closed');
  assert.equal(await statusText(named), 'Сервер не принял подключение. Сообщите преподавателю.');
  assert.ok(server.log.some((l) => l.includes(`page from origin "http://${OTHER_HOST}:${server.port}"`)));
  await named.close();

  // In the browser: a page of another origin cannot open a session either.
  const page = await browser.context.newPage();
  await page.goto('data:text/html,<title>x</title>');
  const result = await page.evaluate(
    (url) =>
      new Promise((resolve) => {
        const ws = new WebSocket(url, 'tutor');
        ws.onopen = () => resolve('open');
        ws.onclose = () => resolve('closed');
      }),
    `ws://127.0.0.1:${server.port}/ws`,
  );
  assert.equal(result, 'closed');
  await page.close();
});

test('command line: help, version, usage errors, a missing folder, a port in use, root', async () => {
  const run = (args) => spawnSync(SERVER, args, { encoding: 'utf8' });
  let r = run(['--help']);
  assert.equal(r.status, 0);
  assert.match(r.stdout, /^Usage: tutor-web \[OPTION\]\.\.\. DIR/);
  r = run(['--version']);
  assert.equal(r.status, 0);
  assert.match(r.stdout, /^tutor-web \(switching-course\) \d+\.\d+\.\d+\n$/);
  for (const args of [[], ['--bogus', '.'], ['--listen', 'localhost:80', '.'], ['--max-sessions', '0', '.'],
    ['--idle-minutes', 'x', '.'], ['--allow-origin', 'evil', '.'], ['a', 'b'], ['--listen']]) {
    r = run(args);
    assert.equal(r.status, 2, args.join(' '));
    assert.match(r.stderr, /^tutor-web: .*\nTry 'tutor-web --help'/, args.join(' '));
  }
  r = run(['--allow-root', '/nonexistent/course']);
  assert.equal(r.status, 1);
  assert.equal(r.stderr, 'tutor-web: /nonexistent/course: No such file or directory\n');
  const { dir, server } = await serve();
  r = run(['--allow-root', '--listen', `127.0.0.1:${server.port}`, dir]);
  assert.equal(r.status, 1);
  assert.equal(r.stderr, `tutor-web: cannot listen on 127.0.0.1 port ${server.port}: Address already in use\n`);
  if (IS_ROOT) {
    r = run(['.']);
    assert.equal(r.status, 1);
    assert.match(r.stderr, /^tutor-web: refusing to run as root/);
  }
});

test('leaving or reloading asks first while tutor runs, not before a key nor after its end', async () => {
  const { server } = await serve();
  const page = await browser.context.newPage();
  const asked = [];
  page.on('dialog', (d) => { asked.push(d.type()); d.accept(); });
  await page.goto(server.url);
  await waitScreen(page, TITLE_READY);
  await page.reload();
  await waitScreen(page, TITLE_READY);
  assert.deepEqual(asked, []);
  await page.keyboard.press('x');
  await waitScreen(page, 'Выберите нужный режим работы');
  await page.reload();
  await waitScreen(page, TITLE_READY);
  assert.deepEqual(asked, ['beforeunload']);
  // Esc at the title ends tutor: nothing is left to lose.
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.body.dataset.state === 'closed');
  await page.reload();
  await waitScreen(page, TITLE_READY);
  assert.deepEqual(asked, ['beforeunload']);
  await page.close();
});

test('the on-screen keys send what the keyboard sends', async () => {
  const { server } = await serve();
  const page = await openTutor(browser, server);
  await page.keyboard.press('x');
  await waitScreen(page, 'Выберите нужный режим работы');
  await page.evaluate(() => {
    window.sent = [];
    window.term.onData((d) => window.sent.push(d));
  });
  // A desktop has its keyboard: the on-screen keys only on the toggle. Each
  // sends exactly what its key on the keyboard sends, once, and takes no
  // focus from the terminal.
  assert.equal(await page.evaluate(() => document.getElementById('keys').hidden), true);
  await page.click('#keys-toggle');
  assert.equal(await page.evaluate(() => document.getElementById('keys').hidden), false);
  await page.evaluate(() => window.term.focus());
  const onScreen = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown', 'Insert',
    'Delete', 'F1', 'F2', 'Tab', 'Backspace'];
  const byKeyboard = [];
  for (const key of onScreen) {
    await page.evaluate(() => { window.sent = []; });
    await page.keyboard.press(key);
    byKeyboard.push((await page.evaluate(() => window.sent)).join(''));
  }
  await page.evaluate(() => { window.sent = []; });
  for (const key of onScreen) await page.click(`#keys button[data-key="${key}"]`);
  assert.deepEqual(await page.evaluate(() => window.sent), byKeyboard);
  assert.equal(await page.evaluate(() => document.activeElement === window.term.textarea), true);
  await page.click('#keys-toggle');
  assert.equal(await page.evaluate(() => document.getElementById('keys').hidden), true);
  await page.close();
});
