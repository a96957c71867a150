// pathlab and scanlab in headless Chromium, from tutor-web's /labs/ and from
// the single-file pages on disk: a whole exercise each, typed as a browser
// sends keys (KeyboardEvent code and key, Latin and Russian layouts), the
// keys the lab read and the canvas at the end compared with the headless
// backend's run of the same keys at the same clock.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const LABS_DIR = process.env.WEB_LABS_DIR;
const SCREEN_TOOL = process.env.WEB_LAB_SCREEN;

function skip(reason) {
  console.log('web_labs_e2e skipped: ' + reason);
  process.exit(77);
}
if (!LABS_DIR || !fs.existsSync(path.join(LABS_DIR, 'pathlab', 'pathlab.wasm')))
  skip(`no web build of the labs in ${LABS_DIR} (emscripten is not installed: apt-get install emscripten)`);
try {
  execFileSync('sh', ['-c', 'command -v chromium']);
} catch (e) {
  skip('chromium is not installed (apt-get install chromium)');
}

const kit = await import('../tutor_web/tutor_web_kit.mjs');
const W = 640, H = 480;

// PC scan codes (set 1) to KeyboardEvent.code, written out here apart from
// the backend's own table, so a wrong entry there shows as a wrong key.
const CODE_OF_SCAN = {};
function codes(first, names) { names.forEach((n, i) => { CODE_OF_SCAN[first + i] = n; }); }
codes(0x01, ['Escape', 'Digit1', 'Digit2', 'Digit3', 'Digit4', 'Digit5', 'Digit6', 'Digit7', 'Digit8', 'Digit9',
  'Digit0', 'Minus', 'Equal', 'Backspace', 'Tab']);
codes(0x10, ['KeyQ', 'KeyW', 'KeyE', 'KeyR', 'KeyT', 'KeyY', 'KeyU', 'KeyI', 'KeyO', 'KeyP', 'BracketLeft',
  'BracketRight', 'Enter']);
codes(0x1E, ['KeyA', 'KeyS', 'KeyD', 'KeyF', 'KeyG', 'KeyH', 'KeyJ', 'KeyK', 'KeyL', 'Semicolon', 'Quote',
  'Backquote']);
codes(0x2B, ['Backslash', 'KeyZ', 'KeyX', 'KeyC', 'KeyV', 'KeyB', 'KeyN', 'KeyM', 'Comma', 'Period', 'Slash']);
codes(0x39, ['Space']);
codes(0x3B, ['F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10']);
codes(0x47, ['Home', 'ArrowUp', 'PageUp']);
codes(0x4B, ['ArrowLeft']);
codes(0x4D, ['ArrowRight']);
codes(0x4F, ['End', 'ArrowDown', 'PageDown', 'Insert', 'Delete']);
// What a Latin and a Russian layout type on the letter keys.
const LATIN = 'qwertyuiopasdfghjklzxcvbnm';
const LATIN_CODES = 'QWERTYUIOPASDFGHJKLZXCVBNM'.split('').map((c) => 'Key' + c);
const RUSSIAN = { KeyQ: 'й', KeyW: 'ц', KeyE: 'у', KeyR: 'к', KeyT: 'е', KeyY: 'н', KeyU: 'г', KeyI: 'ш',
  KeyO: 'щ', KeyP: 'з', KeyA: 'ф', KeyS: 'ы', KeyD: 'в', KeyF: 'а', KeyG: 'п', KeyH: 'р', KeyJ: 'о', KeyK: 'л',
  KeyL: 'д', KeyZ: 'я', KeyX: 'ч', KeyC: 'с', KeyV: 'м', KeyB: 'и', KeyN: 'т', KeyM: 'ь' };
const SHIFTED = '~!@#$%^&*()_+{}|:"<>?';
const CDP_ALT = 1, CDP_CTRL = 2, CDP_SHIFT = 8;

// The browser events of one PC key (ch, scan, its character): the physical
// key from the scan code, the key value from the character, or for a key
// without one its name, or a letter with Alt or Ctrl. `russian` chooses the
// layout of keys that type no letter of their own (Alt+X on "ч").
function browserKey(ch, scan, text, russian) {
  const code = CODE_OF_SCAN[scan];
  assert.ok(code, `no key for scan code ${scan}`);
  if (text) {
    const capital = text.toLowerCase() !== text || SHIFTED.includes(text);
    return { code, key: text, text, modifiers: capital ? CDP_SHIFT : 0 };
  }
  const names = { 13: 'Enter', 27: 'Escape', 8: 'Backspace', 9: 'Tab' };
  if (names[ch]) return { code, key: names[ch], text: ch === 13 ? '\r' : '', modifiers: 0 };
  const letter = LATIN_CODES.indexOf(code);
  if (ch === 0 && letter >= 0)
    return { code, key: russian ? RUSSIAN[code] : LATIN[letter], text: '', modifiers: CDP_ALT };
  if (ch >= 1 && ch <= 26) return { code, key: LATIN[letter], text: '', modifiers: CDP_CTRL };
  if (ch === 0 && scan === 0x0F) return { code, key: 'Tab', text: '', modifiers: CDP_SHIFT };
  return { code, key: code, text: '', modifiers: 0 };
}

// The reference run: its clock, its keys and its final screen.
function reference(lab, dir) {
  const keysFile = path.join(dir, lab + '.keys'), screenFile = path.join(dir, lab + '.rgba');
  const status = Number(execFileSync(SCREEN_TOOL, [lab, keysFile, screenFile]).toString().trim());
  const lines = fs.readFileSync(keysFile, 'utf8').trim().split('\n');
  const clock = lines.shift().split(' ')[1];
  const keys = lines.map((l) => {
    const [ch, scan, hex] = l.split(' ');
    const text = hex === '-' ? '' : Buffer.from(hex, 'hex').toString('utf8');
    return { ch: Number(ch), scan: Number(scan), text };
  });
  return { status, clock, keys, screen: fs.readFileSync(screenFile) };
}

async function typeKeys(page, keys) {
  const cdp = await page.context().newCDPSession(page);
  let russian = false;
  for (const k of keys) {
    if (/[а-яё]/i.test(k.text)) russian = true;
    else if (/[a-z]/i.test(k.text)) russian = false;
    else if (!k.text) russian = !russian;  // keys of no layout alternate between the two
    const e = browserKey(k.ch, k.scan, k.text, russian);
    await cdp.send('Input.dispatchKeyEvent', {
      type: e.text ? 'keyDown' : 'rawKeyDown', code: e.code, key: e.key, text: e.text || undefined,
      modifiers: e.modifiers });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', code: e.code, key: e.key, modifiers: e.modifiers });
  }
  await cdp.detach();
}

function describeKey(k) { return k ? `(ch ${k[0]}, scan ${k[1]})` : 'none'; }

// The lab's whole exercise on the page at url; the page must end as the
// reference run did, having read the same keys, with the same screen.
async function wholeExercise(page, url, ref) {
  await page.goto(url + (url.includes('?') ? '&' : '?') + 'test=1&clock=' + ref.clock);
  // pathlab draws at once; scanlab first writes its title to the console.
  await page.waitForFunction(() => window.labTest &&
    (window.labTest.frames.length > 0 || document.getElementById('lab-console').textContent !== ''), null,
  { timeout: 15000 });
  await typeKeys(page, ref.keys);
  await page.waitForFunction(() => window.labTest.ended !== null, null, { timeout: 30000 }).catch(() => {});
  const got = await page.evaluate(() => window.labTest.keys);
  const want = ref.keys.map((k) => [k.ch, k.scan]);
  const first = want.findIndex((k, i) => !got[i] || got[i][0] !== k[0] || got[i][1] !== k[1]);
  assert.equal(first, -1, `key ${first} of ${want.length}: the lab read ${describeKey(got[first])}, ` +
    `the keyboard gave ${describeKey(want[first])}`);
  assert.equal(got.length, want.length, 'the lab read more keys than were typed');
  assert.equal(await page.evaluate(() => window.labTest.ended), ref.status, 'the end status');
  const pixels = Buffer.from(await page.evaluate(() => {
    const c = document.getElementById('lab-screen');
    return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data);
  }));
  assert.equal(pixels.length, W * H * 4);
  let differ = 0, at = -1;
  for (let i = 0; i < W * H; ++i)
    if (pixels.compare(ref.screen, i * 4, i * 4 + 4, i * 4, i * 4 + 4) !== 0) { ++differ; if (at < 0) at = i; }
  assert.equal(differ, 0, `${differ} pixels differ from the headless screen, the first at ` +
    `(${at % W}, ${Math.floor(at / W)}): ${pixels.subarray(at * 4, at * 4 + 3).join(',')} instead of ` +
    `${ref.screen.subarray(at * 4, at * 4 + 3).join(',')}`);
  // The page says that the lab has ended, with a way to start again.
  const ended = await page.evaluate(() => ({
    shown: !document.getElementById('lab-ended').hidden,
    text: document.getElementById('lab-ended-text').textContent,
    button: document.getElementById('lab-restart').textContent,
  }));
  assert.deepEqual(ended, { shown: true, text: 'Лабораторная работа окончена.', button: 'Начать заново' });
}

let server, browser, work;
const refs = {};

before(async () => {
  work = kit.tempDir('web-labs-');
  for (const lab of ['pathlab', 'scanlab']) refs[lab] = reference(lab, work);
  server = await kit.startServer(kit.copyCourse());
  browser = await kit.startBrowser();
});

after(async () => {
  await kit.stopBrowser(browser);
  await kit.stopServer(server);
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

for (const lab of ['pathlab', 'scanlab']) {
  test(`${lab}: a whole exercise through tutor-web matches the headless run`, async () => {
    const page = await browser.context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await wholeExercise(page, `${server.url}labs/${lab}/`, refs[lab]);
    // Starting again runs a fresh lab.
    await page.click('#lab-restart');
    await page.waitForFunction(() => window.labTest.ended === null &&
      (window.labTest.frames.length > 0 || document.getElementById('lab-console').textContent !== ''));
    assert.equal(await page.evaluate(() => document.getElementById('lab-ended').hidden), true);
    assert.deepEqual(errors, []);
    await page.close();
  });
}

test('scanlab: its console lines are on the page above the canvas', async () => {
  const page = await browser.context.newPage();
  await page.goto(`${server.url}labs/scanlab/`);
  await page.waitForFunction(() => document.getElementById('lab-console').textContent.includes('Нажмите  любую  клавишу'));
  const order = await page.evaluate(() => {
    const c = document.getElementById('lab-console'), s = document.getElementById('lab-screen');
    return c.compareDocumentPosition(s) & Node.DOCUMENT_POSITION_FOLLOWING;
  });
  assert.ok(order, 'the console comes before the canvas');
  const text = await page.evaluate(() => document.getElementById('lab-console').textContent);
  assert.match(text, /Программная {2}организация/);
  await page.close();
});

test('the single-file pages run the whole exercise from the disk', async () => {
  for (const lab of ['pathlab', 'scanlab']) {
    const page = await browser.context.newPage();
    await wholeExercise(page, 'file://' + path.join(LABS_DIR, lab, `${lab}-single.html`), refs[lab]);
    await page.close();
  }
});

test('tutor-web serves the labs with their types and exactly one file of the course folder', async () => {
  const get = async (p) => {
    const r = await fetch(server.url + p);
    return { status: r.status, type: r.headers.get('content-type'), body: Buffer.from(await r.arrayBuffer()) };
  };
  for (const lab of ['pathlab', 'scanlab']) {
    const wasm = await get(`labs/${lab}/${lab}.wasm`);
    assert.equal(wasm.status, 200);
    assert.equal(wasm.type, 'application/wasm');
    assert.equal(wasm.body.subarray(0, 4).toString('latin1'), '\0asm');
    assert.match((await get(`labs/${lab}/${lab}.js`)).type, /^text\/javascript/);
    assert.match((await get(`labs/${lab}/`)).type, /^text\/html/);
  }
  const splash = await get('labs/pathlab/zaklep.bmp');
  assert.equal(splash.status, 200);
  assert.equal(splash.type, 'image/bmp');
  assert.deepEqual(splash.body, fs.readFileSync(path.join(kit.SOURCE_ROOT, 'course', 'zaklep.bmp')));
  for (const p of ['labs/pathlab/zaklep.bmp/PAROL.AOS', 'labs/pathlab/PAROL.AOS', 'labs/scanlab/zaklep.bmp'])
    assert.equal((await get(p)).status, 404, p);
});
