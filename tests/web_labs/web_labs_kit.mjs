// What the browser test and benchmark of the labs share: the reference run
// of a lab on the headless backend (web_lab_screen), and its keys typed into
// a page as a browser sends them, through the DevTools protocol.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

// The labs of labs.txt at the top of the tree, in its order.
export const LABS = fs.readFileSync(new URL('../../labs.txt', import.meta.url), 'utf8').split('\n')
  .filter((line) => line.trim() !== '' && !line.startsWith('#')).map((line) => line.split(/[ \t]/)[0]);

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
export function browserKey(ch, scan, text, russian) {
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

// The reference run: its clock, its keys, the hash of the screen shown at
// each key read (as the page's labTest.screens) and its final screen.
export function reference(lab, dir, tool = process.env.WEB_LAB_SCREEN) {
  const keysFile = path.join(dir, lab + '.keys'), screenFile = path.join(dir, lab + '.rgba');
  const screensFile = path.join(dir, lab + '.screens');
  const status = Number(execFileSync(tool, [lab, keysFile, screenFile, screensFile]).toString().trim());
  const screens = fs.readFileSync(screensFile, 'utf8').trim().split('\n').map(Number);
  const lines = fs.readFileSync(keysFile, 'utf8').trim().split('\n');
  const clock = lines.shift().split(' ')[1];
  const keys = lines.map((l) => {
    const [ch, scan, hex] = l.split(' ');
    const text = hex === '-' ? '' : Buffer.from(hex, 'hex').toString('utf8');
    return { ch: Number(ch), scan: Number(scan), text };
  });
  return { status, clock, keys, screens, screen: fs.readFileSync(screenFile) };
}

// Types keys into the page; after each, `afterKey(i)` may wait. A letter
// chooses its layout; keys of no layout alternate between the two.
export async function typeKeys(page, keys, afterKey = null) {
  const cdp = await page.context().newCDPSession(page);
  let russian = false;
  for (let i = 0; i < keys.length; ++i) {
    const k = keys[i];
    if (/[а-яё]/i.test(k.text)) russian = true;
    else if (/[a-z]/i.test(k.text)) russian = false;
    else if (!k.text) russian = !russian;
    const e = browserKey(k.ch, k.scan, k.text, russian);
    await cdp.send('Input.dispatchKeyEvent', {
      type: e.text ? 'keyDown' : 'rawKeyDown', code: e.code, key: e.key, text: e.text || undefined,
      modifiers: e.modifiers });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', code: e.code, key: e.key, modifiers: e.modifiers });
    if (afterKey) await afterKey(i);
  }
  await cdp.detach();
}


// The on-screen key for a PC key without a character of its own.
const BUTTON_OF_KEY = { 13: 'Enter', 27: 'Escape', 8: 'Backspace', 9: 'Tab' };
const BUTTON_OF_SCAN = { 0x48: 'ArrowUp', 0x50: 'ArrowDown', 0x4B: 'ArrowLeft', 0x4D: 'ArrowRight', 0x47: 'Home',
  0x4F: 'End', 0x49: 'PageUp', 0x51: 'PageDown', 0x3B: 'F1', 0x3C: 'F2' };
// The lab's answer letters have keys of their own.
const LETTER_KEYS = ['y', 'n', 'д', 'н'];

// One key of a reference run by touch: a tap on its on-screen key (with
// `tap(page, selector)`), or its character through the soft keyboard's
// path (the page's text field must have the focus). Returns the key's
// data-key, or null for text.
export async function touchKey(page, k, tap) {
  const button = k.text ? (LETTER_KEYS.includes(k.text) ? k.text : null) : BUTTON_OF_KEY[k.ch] || BUTTON_OF_SCAN[k.scan];
  if (button) await tap(page, `#lab-keys button[data-key="${button}"]`);
  else if (k.text) await page.keyboard.insertText(k.text);
  else assert.fail(`the key (ch ${k.ch}, scan ${k.scan}) has no on-screen key`);
  return button;
}
