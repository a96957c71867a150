// What the end-to-end tests of tutor-web share: the server in a child
// process on a free port of the loopback, a temporary copy of the bundled
// course, headless Chromium through its DevTools protocol (playwright-core,
// pinned in tutor-web/package-lock.json, driving the chromium on PATH), and
// reading tutor's screen from the page's terminal object.
import { spawn, execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

export const SERVER = process.env.TUTOR_WEB_BINARY;
export const SOURCE_ROOT = process.env.PROJECT_SOURCE_ROOT;
const require = createRequire(path.join(SOURCE_ROOT, 'tutor-web', 'package.json'));
const { chromium, devices } = require('playwright-core');

export const IS_ROOT = process.getuid() === 0;
// A host name of the loopback that the server does not know as its own.
export const OTHER_HOST = 'lab-server.test';
export const TITLE_READY = 'ДЛЯ ПРОДОЛЖЕНИЯ РАБОТЫ НАЖМИТЕ ЛЮБУЮ КЛАВИШУ';

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// Polls `check` every 20 ms until it gives a true value; throws `what`
// after timeoutMs.
export async function waitUntil(check, what, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await check();
    if (v) return v;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await sleep(20);
  }
}

export function tempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// A fresh copy of the bundled course folder.
export function copyCourse() {
  const dir = tempDir('tutor-web-course-');
  const from = path.join(SOURCE_ROOT, 'course');
  for (const name of fs.readdirSync(from)) fs.copyFileSync(path.join(from, name), path.join(dir, name));
  return dir;
}

// The results files of sign-ins ("OT" + hhmmss + ".stu") in the folder,
// their text turned from code page 866 into UTF-8.
export function resultsFiles(dir) {
  const out = {};
  for (const name of fs.readdirSync(dir).sort()) {
    if (!/^OT[0-9]{6}\.stu$/.test(name)) continue;
    const bytes = fs.readFileSync(path.join(dir, name));
    out[name] = execFileSync('iconv', ['-f', 'CP866', '-t', 'UTF-8'], { input: bytes }).toString();
  }
  return out;
}

// tutor-web on 127.0.0.1 with a port the system picks; `log` gathers its
// standard error line by line. `binary`: another copy of the server.
export async function startServer(courseDir, extraArgs = [], binary = SERVER) {
  const args = ['--listen', '127.0.0.1:0', ...extraArgs];
  if (IS_ROOT) args.push('--allow-root');
  args.push(courseDir);
  const proc = spawn(binary, args, { stdio: ['ignore', 'ignore', 'pipe'] });
  const server = { proc, log: [], exited: null, port: 0 };
  let rest = '';
  proc.stderr.setEncoding('utf8');
  proc.stderr.on('data', (chunk) => {
    rest += chunk;
    const lines = rest.split('\n');
    rest = lines.pop();
    server.log.push(...lines);
  });
  proc.on('exit', (code, signal) => {
    server.exited = { code, signal };
  });
  const line = await waitUntil(
    () => server.exited !== null || server.log.find((l) => l.includes('listening on http://')),
    'tutor-web to listen',
  );
  if (server.exited !== null) throw new Error('tutor-web ended: ' + server.log.join('\n'));
  server.port = Number(/127\.0\.0\.1:([0-9]+)\//.exec(line)[1]);
  server.url = `http://127.0.0.1:${server.port}/`;
  return server;
}

// Stops the server as systemd does (SIGTERM) and waits for it.
export async function stopServer(server) {
  if (!server || server.exited !== null) return;
  server.proc.kill('SIGTERM');
  try {
    await waitUntil(() => server.exited !== null, 'tutor-web to stop', 8000);
  } catch (e) {
    server.proc.kill('SIGKILL');
    throw e;
  }
}

// The pid of the tutor started for the n-th session (0-based), from the
// server's "start peer ... pid N" lines.
export async function tutorPid(server, n) {
  const line = await waitUntil(() => server.log.filter((l) => / start peer .* pid [0-9]+$/.test(l))[n], 'a session start line');
  return Number(/pid ([0-9]+)$/.exec(line)[1]);
}

// True while a process with this pid exists (a zombie included: a reaped
// child is gone).
export function processExists(pid) {
  return fs.existsSync(`/proc/${pid}`);
}

// Headless Chromium with a new, empty profile folder.
export async function startBrowser() {
  const profile = tempDir('tutor-web-chromium-');
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
  const context = await chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    chromiumSandbox: !IS_ROOT,  // --no-sandbox only as root, where the sandbox cannot start
    args: [
      '--headless',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      `--host-resolver-rules=MAP ${OTHER_HOST} 127.0.0.1`,
    ],
    viewport: { width: 1024, height: 700 },
    timeout: 30000,
  });
  return { context, profile };
}

export async function stopBrowser(browser) {
  if (!browser) return;
  await browser.context.close().catch(() => {});
  fs.rmSync(browser.profile, { recursive: true, force: true });
}

// The terminal's 25 rows as text, trailing blanks removed.
export async function screenText(page) {
  return page.evaluate(() => {
    const buf = window.term.buffer.active;
    const rows = [];
    for (let i = 0; i < window.term.rows; ++i) rows.push(buf.getLine(i).translateToString(true));
    return rows.join('\n');
  });
}

export async function waitScreen(page, text, timeoutMs = 10000) {
  try {
    await page.waitForFunction(
      (t) => {
        const buf = window.term && window.term.buffer.active;
        if (!buf) return false;
        for (let i = 0; i < window.term.rows; ++i) if (buf.getLine(i).translateToString(true).includes(t)) return true;
        return false;
      },
      text,
      { timeout: timeoutMs, polling: 20 },
    );
  } catch (e) {
    throw new Error(`"${text}" not on the screen:\n${await screenText(page)}`);
  }
}

// A new tab on the server's page, connected (its terminal shows the title).
export async function openTutor(browser, server) {
  const page = await browser.context.newPage();
  await page.goto(server.url);
  await waitScreen(page, TITLE_READY);
  return page;
}

export async function statusText(page) {
  return page.evaluate(() => document.getElementById('status').textContent);
}

// From the title to the first question of the lesson POLE, as the student
// `surname`; `topicKeys` choose POLE in the topic list.
export async function signInToPole(page, surname, topicKeys = ['Enter']) {
  await page.keyboard.press('x');
  await waitScreen(page, 'Выберите нужный режим работы');
  await page.keyboard.press('Enter');  // "Обучение", the first item
  await waitScreen(page, 'введите вашу фамилию:');
  await page.keyboard.type(surname);
  await waitScreen(page, surname);
  await page.keyboard.press('Enter');
  await waitScreen(page, 'Выбирайте тему занятия');
  for (const key of topicKeys) await page.keyboard.press(key);
  await waitScreen(page, 'соединяет их между собой.');
}

export async function answer(page, text) {
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

// The devices students carry, as playwright describes them, and a laptop's
// 1366x768 screen less the browser's own bars, with a touch screen.
export const DEVICES = ['iPhone 13', 'iPhone 13 landscape', 'Pixel 7', 'Pixel 7 landscape', 'iPad (gen 7)', 'laptop'];
export function deviceOptions(name) {
  if (name === 'laptop')
    return { viewport: { width: 1366, height: 657 }, deviceScaleFactor: 1, isMobile: false, hasTouch: true };
  const { defaultBrowserType, ...options } = devices[name];  // the profile's own browser is not ours
  return options;
}

// Headless Chromium for contexts of their own (one per device).
export async function launchBrowser() {
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
  return chromium.launch({
    executablePath, headless: true, chromiumSandbox: !IS_ROOT,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
    timeout: 30000,
  });
}

// Taps the centre of the element `selector` with a finger (a touch start
// and end, as a touch screen gives them), without playwright's waiting.
export async function tapAt(page, selector) {
  const box = await page.evaluate((s) => {
    const el = document.querySelector(s);
    if (!el) return null;
    const r = el.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2, w: r.width };
  }, selector);
  if (!box || box.w === 0) throw new Error(`nothing to tap: ${selector} is not shown`);
  await page.touchscreen.tap(box.x, box.y);
}
