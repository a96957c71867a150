// pathlab and scanlab on the devices students carry (playwright's profiles
// of two phones in both orientations, a tablet, and a laptop's tab), by
// touch only: the on-screen keys tapped, the text typed through the soft
// keyboard's path (input events, no keydown). At every key the lab reads,
// the canvas lies wholly inside the viewport and shows what the headless
// backend's run showed at the same key; the run ends on the same screen.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';

import { skipUnlessLabsBuilt } from './labs_built.mjs';

skipUnlessLabsBuilt('web_labs_devices');

const kit = await import('../tutor_web/tutor_web_kit.mjs');
const { LABS, reference, touchKey } = await import('./web_labs_kit.mjs');

// After the i-th key: the lab has read it (or ended), and where the canvas is.
async function afterKey(page, i) {
  const h = await page.waitForFunction((n) => {
    const t = window.labTest;
    if (t.keys.length <= n && t.ended === null) return null;
    const r = document.getElementById('lab-screen').getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, w: innerWidth, h: innerHeight };
  }, i, { timeout: 10000, polling: 5 });  // animation frames may stall in a tab at rest
  return h.jsonValue();
}

function inside(r) {
  return r.left >= 0 && r.top >= 0 && r.right <= r.w + 0.5 && r.bottom <= r.h + 0.5 && r.right - r.left > 0;
}

let server, browser, work;
const refs = {};

before(async () => {
  work = kit.tempDir('web-labs-devices-');
  for (const lab of LABS) refs[lab] = reference(lab, work);
  server = await kit.startServer(kit.copyCourse());
  browser = await kit.launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  await kit.stopServer(server);
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

async function touchExercise(device, lab) {
  const ref = refs[lab];
  const context = await browser.newContext(kit.deviceOptions(device));
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${server.url}labs/${lab}/?test=1&screens=1&clock=${ref.clock}`);
  await page.waitForFunction(() => window.labTest &&
    (window.labTest.frames.length > 0 || document.getElementById('lab-console').textContent !== ''));
  // Without a keyboard seen the keys are there at once; the soft keyboard
  // opens on its button.
  assert.equal(await page.evaluate(() => document.getElementById('lab-keys').hidden), false, 'keys shown');
  await kit.tapAt(page, '#lab-type');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'lab-text');
  const outside = [];
  for (let i = 0; i < ref.keys.length; ++i) {
    const k = ref.keys[i];
    const button = await touchKey(page, k, kit.tapAt);
    const r = await afterKey(page, i).catch(async (e) => {
      const state = await page.evaluate(() => ({ read: window.labTest.keys.length, focus: document.activeElement.id }));
      throw new Error(`key ${i} ${JSON.stringify(k)} by ${button || 'text'}: ${JSON.stringify(state)}: ${e.message}`);
    });
    if (!inside(r) && outside.length < 3) outside.push(`key ${i}: ${JSON.stringify(r)}`);
  }
  await page.waitForFunction(() => window.labTest.ended !== null, null, { timeout: 10000 });
  const t = await page.evaluate(() => ({ keys: window.labTest.keys, screens: window.labTest.screens,
    ended: window.labTest.ended }));
  assert.deepEqual(outside, [], 'the canvas left the viewport');
  const want = ref.keys.map((k) => [k.ch, k.scan]);
  const first = want.findIndex((k, i) => !t.keys[i] || t.keys[i][0] !== k[0] || t.keys[i][1] !== k[1]);
  assert.equal(first, -1, `key ${first}: the lab read ${JSON.stringify(t.keys[first])}, a keyboard gives ${want[first]}`);
  assert.equal(t.keys.length, want.length, 'no key twice');
  const differ = ref.screens.findIndex((h, i) => t.screens[i] !== h);
  assert.equal(differ, -1, `at key ${differ} the canvas differs from the headless run's screen`);
  assert.equal(t.ended, ref.status);
  // The end as well: the pixels of the canvas, the scale aside.
  const pixels = Buffer.from(await page.evaluate(() => {
    const c = document.getElementById('lab-screen');
    return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data);
  }));
  assert.ok(pixels.equals(ref.screen), 'the last screen differs from the headless run');
  const end = await page.evaluate(() => ({ starts: window.labTest.starts, ended: window.labTest.ended,
    focus: document.activeElement.id }));
  assert.deepEqual(end, { starts: 1, ended: ref.status, focus: 'lab-restart' }, 'the end stays');
  assert.ok(inside(await afterKey(page, 0)), 'the canvas at the end');
  assert.equal(await page.evaluate(() => !document.getElementById('lab-ended').hidden), true);
  assert.deepEqual(errors, []);
  await context.close();
}

// Four tabs at a time keep the whole under a minute on a busy machine.
describe('a whole exercise by touch', { concurrency: 4 }, () => {
  for (const lab of LABS)
    for (const device of kit.DEVICES) test(`${lab} on ${device}`, () => touchExercise(device, lab));
});

test('a tablet with a keyboard of its own: the keys go once it types, and come back on the toggle', async () => {
  const context = await browser.newContext(kit.deviceOptions('iPad (gen 7)'));
  const page = await context.newPage();
  await page.goto(`${server.url}labs/pathlab/?test=1`);
  await page.waitForFunction(() => window.labTest.frames.length > 1);
  const keysShown = () => page.evaluate(() => !document.getElementById('lab-keys').hidden);
  assert.equal(await keysShown(), true);
  // The soft keyboard's letters and Enter in its own field are no keyboard.
  await kit.tapAt(page, '#lab-type');
  await page.keyboard.press('a');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.labTest.keys.length === 2);
  assert.equal(await keysShown(), true);
  // An arrow comes only from a keyboard.
  await page.keyboard.press('ArrowDown');
  await page.waitForFunction(() => window.labTest.keys.length === 3);
  assert.equal(await keysShown(), false);
  assert.deepEqual(await page.evaluate(() => window.labTest.keys), [[0x61, 0x1E], [13, 0x1C], [0, 0x50]]);
  await kit.tapAt(page, '#lab-keys-toggle');
  assert.equal(await keysShown(), true);
  await context.close();
});

test("an Android soft keyboard's keys: no value on the keydown, the text as input, Backspace and Enter as edits", async () => {
  const context = await browser.newContext(kit.deviceOptions('Pixel 7 landscape'));
  const page = await context.newPage();
  await page.goto(`${server.url}labs/pathlab/?test=1`);
  await page.waitForFunction(() => window.labTest.frames.length > 1);
  await kit.tapAt(page, '#lab-type');
  const cdp = await context.newCDPSession(page);
  // The keydown says only "a key" (229); the letter comes as text: one key.
  await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'Unidentified', code: '',
    windowsVirtualKeyCode: 229 });
  await page.keyboard.insertText('ж');
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Unidentified', code: '', windowsVirtualKeyCode: 229 });
  // Backspace on the empty field and Enter come as edits of the field.
  await page.evaluate(() => {
    const field = document.getElementById('lab-text');
    for (const inputType of ['deleteContentBackward', 'insertLineBreak'])
      field.dispatchEvent(new InputEvent('beforeinput', { inputType, bubbles: true, cancelable: true }));
  });
  await page.waitForFunction(() => window.labTest.keys.length >= 3);
  assert.deepEqual(await page.evaluate(() => window.labTest.keys), [[0xA6, 0x27], [8, 0x0E], [13, 0x1C]]);
  assert.equal(await page.evaluate(() => document.getElementById('lab-text').value), '');
  assert.equal(await page.evaluate(() => !document.getElementById('lab-keys').hidden), true, 'no keyboard seen');
  await context.close();
});
