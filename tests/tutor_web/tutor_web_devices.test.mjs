// tutor-web on the devices students carry (playwright's profiles of two
// phones in both orientations, a tablet, and a laptop's tab), by touch
// only: the on-screen keys tapped, the text typed through the soft
// keyboard's path (input events, no keydown). A student signs in with a
// Cyrillic surname, chooses the second topic of the catalogue's page,
// answers (one answer wrong, which branches), reaches the grade and leaves
// it, and tutor, with Esc; the terminal keeps its 80x25 wholly inside the viewport at
// every step, and the results file holds the answers in code page 866.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import {
  DEVICES, deviceOptions, launchBrowser, tapAt, startServer, stopServer, copyCourse, resultsFiles, waitScreen,
  TITLE_READY,
} from './tutor_web_kit.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  if (browser) await browser.close();
});

// The terminal's screen: inside the viewport, 80x25, large enough to read.
async function terminalBox(page) {
  return page.evaluate(() => {
    const r = document.querySelector('.xterm-screen').getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, vw: innerWidth, vh: innerHeight,
      size: window.term.cols + 'x' + window.term.rows, font: window.term.options.fontSize };
  });
}

async function lessonByTouch(device) {
  const dir = copyCourse();
  const server = await startServer(dir);
  const context = await browser.newContext(deviceOptions(device));
  try {
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(server.url);
    await waitScreen(page, TITLE_READY);
    assert.equal(await page.evaluate(() => document.getElementById('keys').hidden), false, 'keys shown');
    const boxes = [];
    const key = async (name) => tapAt(page, `#keys button[data-key="${name}"]`);
    const text = async (t) => page.keyboard.insertText(t);
    // Each step: what to do, then what the screen shows after it.
    const steps = [
      [() => key('Enter'), 'Выберите нужный режим работы'],
      [() => key('Enter'), 'введите вашу фамилию:'],
      [() => tapAt(page, '#type'), 'введите вашу фамилию:'],
      [() => text('Иванов'), 'введите вашу фамилию: Иванов'],
      [() => key('Enter'), 'Выбирайте тему занятия'],
      [async () => { await key('ArrowDown'); await key('Enter'); }, 'Как называется программа, которая выполняет этот опрос?'],
      [async () => { await text('ПСК'); await key('Enter'); }, 'ваш счет:  2'],
      [() => key('Enter'), 'Что такое СОС и что такое СПС в программе сканирования?'],
      // Wrong: the lesson branches to its sixth question.
      [async () => { await text('не знаю'); await key('Enter'); await key('Enter'); },
        'Что записывается в буфер заявок БПЗ после первого прогона сканирования?'],
      [async () => { await text('СИ и номер линейки'); await key('Enter'); }, 'в БПЗ заносится слово СИ и'],
      [() => key('Enter'), 'Что означает единица в разряде 2?'],
      [async () => { await text('вызов'); await key('Enter'); }, 'линия перешла из свободного состояния в занятое.'],
      [() => key('Enter'), 'Какой номер АК'],
      [async () => { await text('6'); await key('Enter'); }, 'номер АК = 1*4 + 1 + 1 = 6.'],
      [() => key('Enter'), 'для продолжения работы нажмите любую клавишу'],
    ];
    for (const [i, [act, shows]] of steps.entries()) {
      await act();
      await waitScreen(page, shows).catch(async (e) => {
        const status = await page.evaluate(() => document.getElementById('status').textContent);
        throw new Error(`step ${i} (status "${status}"): ${e.message}`);
      });
      boxes.push(await terminalBox(page));
    }
    // Esc leaves the grade, and tutor with it: the page says so.
    await key('Escape');
    await page.waitForFunction(() => document.body.dataset.state === 'closed');
    assert.match(await page.evaluate(() => document.getElementById('status').textContent),
      /^Работа с обучающей системой завершена\./);
    for (const b of boxes) {
      assert.ok(b.left >= 0 && b.top >= 0 && b.right <= b.vw && b.bottom <= b.vh, `off the tab: ${JSON.stringify(b)}`);
      assert.equal(b.size, '80x25');
      assert.ok(b.font >= 6, `font ${b.font}`);
    }
    const files = Object.values(resultsFiles(dir));
    assert.equal(files.length, 1);
    assert.ok(files[0].startsWith('Фамилия: Иванов\r\nТема занятия: SKAN\r\n'), files[0]);
    for (const answer of ['ПСК', 'не знаю', 'СИ и номер линейки', 'вызов'])
      assert.ok(files[0].includes(`\r\n${answer}\r\n`), `${answer} in ${files[0]}`);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    await stopServer(server);
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

describe('a lesson by touch', { concurrency: 3 }, () => {
  for (const device of DEVICES) test(device, () => lessonByTouch(device));
});

test('a tablet with a keyboard of its own: the keys go at its first key a soft keyboard has not', async () => {
  const dir = copyCourse();
  const server = await startServer(dir);
  const context = await browser.newContext(deviceOptions('iPad (gen 7)'));
  try {
    const page = await context.newPage();
    await page.goto(server.url);
    await waitScreen(page, TITLE_READY);
    const keysShown = () => page.evaluate(() => !document.getElementById('keys').hidden);
    await tapAt(page, '#type');
    await page.keyboard.press('x');  // a letter in the terminal's field: a soft keyboard's too
    await waitScreen(page, 'Выберите нужный режим работы');
    assert.equal(await keysShown(), true);
    await page.keyboard.press('ArrowDown');
    await page.waitForFunction(() => document.getElementById('keys').hidden);
    await tapAt(page, '#keys-toggle');
    assert.equal(await keysShown(), true);
  } finally {
    await context.close();
    await stopServer(server);
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
