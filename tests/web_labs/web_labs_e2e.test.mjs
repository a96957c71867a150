// pathlab and scanlab in headless Chromium, from tutor-web's /labs/ and from
// the single-file pages on disk: a whole exercise each, typed as a browser
// sends keys (KeyboardEvent code and key, Latin and Russian layouts), the
// keys the lab read and the canvas at the end compared with the headless
// backend's run of the same keys at the same clock.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

import { LABS_DIR, skipUnlessLabsBuilt } from './labs_built.mjs';

skipUnlessLabsBuilt('web_labs_e2e');

const kit = await import('../tutor_web/tutor_web_kit.mjs');
const { LABS, reference, typeKeys } = await import('./web_labs_kit.mjs');
const W = 640, H = 480;

function describeKey(k) { return k ? `(ch ${k[0]}, scan ${k[1]})` : 'none'; }

// The lab's whole exercise on the page at url; the page must end as the
// reference run did, having read the same keys, with the same screen.
async function wholeExercise(page, url, ref) {
  await page.goto(url + (url.includes('?') ? '&' : '?') + 'test=1&screens=1&clock=' + ref.clock);
  await exerciseOnPage(page, ref);
}

// The exercise on a lab that has just started on the page.
async function exerciseOnPage(page, ref) {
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
  // What the canvas showed at each key read is what the headless run showed.
  const screens = await page.evaluate(() => window.labTest.screens);
  const step = ref.screens.findIndex((h, i) => screens[i] !== h);
  assert.equal(step, -1, `at key ${step} the canvas differs from the headless run's screen`);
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
  for (const lab of LABS) refs[lab] = reference(lab, work);
  server = await kit.startServer(kit.copyCourse());
  browser = await kit.startBrowser();
});

after(async () => {
  await kit.stopBrowser(browser);
  await kit.stopServer(server);
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

for (const lab of LABS) {
  test(`${lab}: a whole exercise through tutor-web matches the headless run`, async () => {
    const page = await browser.context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await wholeExercise(page, `${server.url}labs/${lab}/`, refs[lab]);
    // Starting again runs a fresh lab: the page says so at once, and the
    // same keys give the same frames down to the last screen.
    await page.click('#lab-restart');
    assert.equal(await page.evaluate(() => document.getElementById('lab-ended').hidden), true);
    await exerciseOnPage(page, refs[lab]);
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

// A 4-bit bitmap of 8x8 pixels, every one colour index `index`.
function solidBmp(index) {
  const rows = 8, rowBytes = 4, palette = 16 * 4, at = 14 + 40 + palette;
  const b = Buffer.alloc(at + rows * rowBytes);
  b.write('BM', 0, 'latin1');
  b.writeUInt32LE(b.length, 2);
  b.writeUInt32LE(at, 10);
  b.writeUInt32LE(40, 14);
  b.writeInt32LE(8, 18);
  b.writeInt32LE(rows, 22);
  b.writeUInt16LE(1, 26);
  b.writeUInt16LE(4, 28);
  b.fill((index << 4) | index, at);
  return b;
}

// The PC's 16 colours.
const PALETTE = [[0, 0, 0], [0, 0, 0xAA], [0, 0xAA, 0], [0, 0xAA, 0xAA], [0xAA, 0, 0], [0xAA, 0, 0xAA],
  [0xAA, 0x55, 0], [0xAA, 0xAA, 0xAA], [0x55, 0x55, 0x55], [0x55, 0x55, 0xFF], [0x55, 0xFF, 0x55],
  [0x55, 0xFF, 0xFF], [0xFF, 0x55, 0x55], [0xFF, 0x55, 0xFF], [0xFF, 0xFF, 0x55], [0xFF, 0xFF, 0xFF]];

// The top-left pixel of a 4-bit bitmap in RGBA (rows are stored bottom first).
function bmpTopLeft(b) {
  const width = b.readInt32LE(18), height = b.readInt32LE(22), at = b.readUInt32LE(10);
  const rowBytes = Math.floor((width * 4 + 31) / 32) * 4;
  return [...PALETTE[b[at + rowBytes * (height - 1)] >> 4], 0xFF];
}

async function cornerPixel(url) {
  const page = await browser.context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.labTest.frames.length > 1);  // the splash, then the title over it
  const px = await page.evaluate(() =>
    Array.from(document.getElementById('lab-screen').getContext('2d').getImageData(0, 0, 1, 1).data));
  await page.close();
  return px;
}

test("pathlab's splash is the course folder's own zaklep.bmp, else the built-in one", async () => {
  const course = kit.copyCourse();
  fs.rmSync(path.join(course, 'zaklep.bmp'));
  fs.writeFileSync(path.join(course, 'ZAKLEP.BMP'), solidBmp(12));  // DOS names: any case
  const own = await kit.startServer(course);
  try {
    assert.deepEqual(await cornerPixel(`${own.url}labs/pathlab/?test=1`), [...PALETTE[12], 0xFF]);
  } finally {
    await kit.stopServer(own);
  }
  fs.rmSync(path.join(course, 'ZAKLEP.BMP'));
  const none = await kit.startServer(course);
  try {
    const builtIn = bmpTopLeft(fs.readFileSync(path.join(kit.SOURCE_ROOT, 'course', 'zaklep.bmp')));
    assert.notDeepEqual(builtIn, [...PALETTE[12], 0xFF]);
    assert.deepEqual(await cornerPixel(`${none.url}labs/pathlab/?test=1`), builtIn);
  } finally {
    await kit.stopServer(none);
  }
});

// Where the canvas is and how it is drawn.
async function canvasBox(page) {
  return page.evaluate(() => {
    const c = document.getElementById('lab-screen'), r = c.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height,
      vw: innerWidth, vh: innerHeight, rendering: getComputedStyle(c).imageRendering };
  });
}

function assertFits(b, what) {
  assert.ok(b.left >= 0 && b.top >= 0 && b.right <= b.vw && b.bottom <= b.vh, `${what}: off the tab ${JSON.stringify(b)}`);
  assert.ok(Math.abs(b.width * 3 - b.height * 4) <= 4, `${what}: not 4:3 ${JSON.stringify(b)}`);
  // As large as fits: it meets the tab's width or its height (less the
  // page's bar).
  assert.ok(b.width >= b.vw - 60 || b.height >= b.vh - 60, `${what}: smaller than it could be ${JSON.stringify(b)}`);
  assert.equal(b.rendering, 'pixelated', `${what}: drawn blurred`);
}

test('the page scales to fit the tab, by fractions too, keeps the focus and keeps the browser from the keys', async () => {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1600, height: 1000 });
  await page.goto(`${server.url}labs/pathlab/?test=1`);
  await page.waitForFunction(() => window.labTest.frames.length > 1);
  let b = await canvasBox(page);
  assertFits(b, '1600x1000');
  assert.notEqual(b.width % 640, 0, 'a fractional scale');
  for (const [width, height] of [[1279, 1000], [500, 300], [360, 640], [640, 360]]) {
    await page.setViewportSize({ width, height });
    await page.waitForFunction((w) => innerWidth === w, width);
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    assertFits(await canvasBox(page), `${width}x${height}`);
  }
  assert.equal(await page.evaluate(() => document.activeElement.id), 'lab-screen');
  // A desktop has its keyboard: no on-screen keys until asked for.
  assert.equal(await page.evaluate(() => document.getElementById('lab-keys').hidden), true);
  // Keys a page would scroll, go back or move the focus with: the lab reads
  // them (pathlab's title window reads keys until Enter) and the page stays.
  const keys = ['ArrowDown', 'PageDown', 'Space', 'End', 'Tab', 'Backspace', 'F1', 'ArrowRight'];
  for (const k of keys) await page.keyboard.press(k);
  await page.waitForFunction((n) => window.labTest.keys.length === n, keys.length);
  const after = await page.evaluate(() => ({ x: window.scrollX, y: window.scrollY, focus: document.activeElement.id }));
  assert.deepEqual(after, { x: 0, y: 0, focus: 'lab-screen' });
  assert.deepEqual(await page.evaluate(() => window.labTest.keys),
    [[0, 0x50], [0, 0x51], [0x20, 0x39], [0, 0x4F], [9, 0x0F], [8, 0x0E], [0, 0x3B], [0, 0x4D]]);
  // A click anywhere gives the lab the keyboard back.
  await page.evaluate(() => document.activeElement.blur());
  await page.mouse.click(5, 5);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'lab-screen');
  // The toggle shows the keys beside the canvas, which still fits; a click
  // on a key sends that key once and leaves the keyboard to the lab.
  await page.setViewportSize({ width: 1366, height: 657 });
  await page.click('#lab-keys-toggle');
  assert.equal(await page.evaluate(() => document.getElementById('lab-keys').hidden), false);
  assertFits(await canvasBox(page), 'with the keys');
  await page.click('#lab-keys button[data-key="ArrowUp"]');
  await page.waitForFunction((n) => window.labTest.keys.length === n + 1, keys.length);
  await page.keyboard.press('ArrowLeft');
  await page.waitForFunction((n) => window.labTest.keys.length === n + 2, keys.length);
  assert.deepEqual((await page.evaluate(() => window.labTest.keys)).slice(keys.length), [[0, 0x48], [0, 0x4B]]);
  await page.click('#lab-keys-toggle');
  assert.equal(await page.evaluate(() => document.getElementById('lab-keys').hidden), true);
  await page.close();
});

test('leaving or reloading asks first while the exercise is under way', async () => {
  const page = await browser.context.newPage();
  const asked = [];
  page.on('dialog', (d) => { asked.push(d.type()); d.accept(); });
  await page.goto(`${server.url}labs/pathlab/?test=1`);
  await page.waitForFunction(() => window.labTest.frames.length > 1);
  await page.reload();  // nothing done yet: no question
  await page.waitForFunction(() => window.labTest.frames.length > 1);
  assert.deepEqual(asked, []);
  await page.keyboard.press('ArrowDown');
  await page.waitForFunction(() => window.labTest.keys.length === 1);
  await page.reload();
  await page.waitForFunction(() => window.labTest.frames.length > 1);
  assert.deepEqual(asked, ['beforeunload']);
  await page.close({ runBeforeUnload: false });
});

test('a browser without WebAssembly gets one line saying so', async () => {
  const page = await browser.context.newPage();
  await page.addInitScript(() => { delete window.WebAssembly; });
  await page.goto(`${server.url}labs/pathlab/`);
  const shown = await page.evaluate(() => ({
    status: document.getElementById('lab-status').hidden ? '' : document.getElementById('lab-status').textContent,
    canvas: !document.getElementById('lab-screen').hidden,
  }));
  assert.deepEqual(shown, { status: 'Этот браузер не поддерживает WebAssembly, и лабораторная работа в нём не запускается.',
    canvas: false });
  await page.close();
});

test('the single-file pages run the whole exercise from the disk', async () => {
  for (const lab of LABS) {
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
  for (const lab of LABS) {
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

// One GET with these headers, the body as it came (no decoding).
function rawGet(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers, agent: false }, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    }).on('error', reject);
  });
}

test('the labs\' .wasm, .js and .html go out gzip-compressed to a browser that takes it, never for a Range', async () => {
  for (const file of ['pathlab/pathlab.wasm', 'pathlab/pathlab.js', 'scanlab/index.html', 'scanlab/lab-page.js']) {
    const want = fs.readFileSync(path.join(LABS_DIR, file));
    const url = `${server.url}labs/${file}`;
    const gz = await rawGet(url, { 'Accept-Encoding': 'gzip, deflate, br' });
    assert.equal(gz.headers['content-encoding'], 'gzip', file);
    assert.equal(gz.headers.vary, 'Accept-Encoding', file);
    assert.ok(zlib.gunzipSync(gz.body).equals(want), `${file}: the copy is the file`);
    assert.ok(gz.body.length < want.length, file);
    for (const headers of [{}, { 'Accept-Encoding': 'gzip;q=0, deflate' }, { 'Accept-Encoding': 'gzip', Range: 'bytes=0-9' }]) {
      const plain = await rawGet(url, headers);
      assert.equal(plain.headers['content-encoding'], undefined, `${file} ${JSON.stringify(headers)}`);
      assert.equal(plain.headers.vary, 'Accept-Encoding', file);
      assert.ok(plain.body.equals(want.subarray(0, plain.body.length)), file);
    }
    // Each form is kept by its own tag, and asked again gets 304.
    const again = await rawGet(url, { 'Accept-Encoding': 'gzip', 'If-None-Match': gz.headers.etag });
    assert.equal(again.status, 304, file);
    assert.equal((await rawGet(url, { 'If-None-Match': gz.headers.etag })).status, 200, file);
  }
  // The course's picture and the page's style are sent as they are.
  const css = await rawGet(`${server.url}labs/pathlab/lab-page.css`, { 'Accept-Encoding': 'gzip' });
  assert.equal(css.headers['content-encoding'], undefined);
  assert.match(css.headers['content-type'], /^text\/css/);
  // A folder's address without its '/' leads to it.
  const folder = await rawGet(`${server.url}labs/scanlab`);
  assert.deepEqual([folder.status, folder.headers.location], [301, 'scanlab/']);
});

test('labs built after the server started are served, and a .gz older than its file is not', async () => {
  // A copy of the server with a shared folder of its own, as yet without labs.
  const root = kit.tempDir('web-labs-late-');
  const web = path.join(root, 'share', 'switching-course', 'web');
  fs.mkdirSync(path.join(root, 'bin'));
  fs.mkdirSync(web, { recursive: true });
  fs.copyFileSync(kit.SERVER, path.join(root, 'bin', 'tutor-web'));
  fs.chmodSync(path.join(root, 'bin', 'tutor-web'), 0o755);
  const built = path.dirname(LABS_DIR);
  for (const f of fs.readdirSync(built)) if (f !== 'labs') fs.symlinkSync(path.join(built, f), path.join(web, f));
  fs.symlinkSync(fs.realpathSync(path.join(path.dirname(kit.SERVER), 'tutor')), path.join(root, 'bin', 'tutor'));
  const course = kit.copyCourse();
  const late = await kit.startServer(course, [], path.join(root, 'bin', 'tutor-web'));
  try {
    assert.equal((await rawGet(`${late.url}labs/pathlab/`)).status, 404);
    const lab = path.join(web, 'labs', 'pathlab');
    fs.mkdirSync(lab, { recursive: true });
    for (const f of fs.readdirSync(path.join(LABS_DIR, 'pathlab')))
      fs.copyFileSync(path.join(LABS_DIR, 'pathlab', f), path.join(lab, f));
    const page = await rawGet(`${late.url}labs/pathlab/`);
    assert.equal(page.status, 200);
    assert.match(page.headers['content-type'], /^text\/html/);
    const wasm = await rawGet(`${late.url}labs/pathlab/pathlab.wasm`, { 'Accept-Encoding': 'gzip' });
    assert.deepEqual([wasm.status, wasm.headers['content-type'], wasm.headers['content-encoding']],
      [200, 'application/wasm', 'gzip']);
    // A lab made again without its copies: the old copy does not stand for it.
    const old = new Date(Date.now() - 3600 * 1000);
    fs.utimesSync(path.join(lab, 'pathlab.wasm.gz'), old, old);
    const fresh = await rawGet(`${late.url}labs/pathlab/pathlab.wasm`, { 'Accept-Encoding': 'gzip' });
    assert.equal(fresh.headers['content-encoding'], undefined);
    assert.ok(fresh.body.equals(fs.readFileSync(path.join(lab, 'pathlab.wasm'))));
  } finally {
    await kit.stopServer(late);
    fs.rmSync(root, { recursive: true, force: true });
    fs.rmSync(course, { recursive: true, force: true });
  }
});

test('the pages have an icon', async () => {
  const icon = await rawGet(`${server.url}favicon.svg`);
  assert.equal(icon.status, 200);
  assert.match(icon.headers['content-type'], /^image\/svg\+xml/);
  assert.match(icon.body.toString(), /^<svg /);
  assert.match((await rawGet(server.url)).body.toString(), /<link rel="icon" href="favicon.svg"/);
  for (const lab of LABS)
    for (const file of ['index.html', `${lab}-single.html`])
      assert.match(fs.readFileSync(path.join(LABS_DIR, lab, file), 'utf8'), /<link rel="icon" href="data:image\/svg\+xml,%3Csvg /);
});
