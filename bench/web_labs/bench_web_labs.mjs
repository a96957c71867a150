// The labs in a browser tab, measured (reports only, gates nothing):
// - the web build's files per lab, raw and gzip -9;
// - page load to the first picture (pathlab's first frame; scanlab's first
//   console line, and its first frame after the title key), over HTTP from
//   a local static server;
// - keydown to the changed canvas over a whole exercise, median and worst
//   (keys typed one at a time, each after the lab has taken the last);
// - the tab's memory: the renderer's resident size and the JavaScript heap;
// - per device profile (phones with Chromium's CPU slowed down 4x, a tablet,
//   a laptop's tab), served by tutor-web with its gzip copies: navigation to
//   the first frame, and a whole exercise by touch (the on-screen keys, the
//   soft keyboard's text): tap to the changed canvas, median and worst.
import { createRequire } from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import { LABS, reference, typeKeys, touchKey } from '../../tests/web_labs/web_labs_kit.mjs';

const kit = await import('../../tests/tutor_web/tutor_web_kit.mjs');
const PHONES = ['iPhone 13', 'iPhone 13 landscape', 'Pixel 7', 'Pixel 7 landscape'];

const LABS_DIR = process.env.WEB_LABS_DIR;
const SOURCE_ROOT = process.env.PROJECT_SOURCE_ROOT;
const require = createRequire(path.join(SOURCE_ROOT, 'tutor-web', 'package.json'));
const { chromium } = require('playwright-core');
const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm' };

function serve() {
  const server = http.createServer((req, res) => {
    let p = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (p.endsWith('/')) p += 'index.html';
    const file = path.join(LABS_DIR, path.normalize(p).replace(/^(\.\.[/\\])+/, ''));
    if (!file.startsWith(LABS_DIR) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function kb(n) { return (n / 1024).toFixed(1) + ' kB'; }
function ms(n) { return n.toFixed(2) + ' ms'; }
function median(v) { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; }

async function rendererRss(browser) {
  const cdp = await browser.newBrowserCDPSession();
  const info = await cdp.send('SystemInfo.getProcessInfo');
  await cdp.detach();
  let rss = 0;
  for (const p of info.processInfo)
    if (p.type === 'renderer') {
      const m = /VmRSS:\s+([0-9]+) kB/.exec(fs.readFileSync(`/proc/${p.id}/status`, 'utf8'));
      if (m) rss = Math.max(rss, Number(m[1]) * 1024);
    }
  return rss;
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'bench-web-labs-'));
const server = await serve();
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true,
  chromiumSandbox: process.getuid() !== 0, args: ['--disable-gpu'] });
try {
  for (const lab of LABS) {
    console.log(`${lab}:`);
    for (const f of [`${lab}.wasm`, `${lab}.js`, `${lab}-single.html`]) {
      const bytes = fs.readFileSync(path.join(LABS_DIR, lab, f));
      console.log(`  ${f.padEnd(20)} ${kb(bytes.length).padStart(10)} raw ${kb(zlib.gzipSync(bytes, { level: 9 }).length).padStart(10)} gzip`);
    }
    const ref = reference(lab, work);
    const loads = [], afterWasm = [];
    for (let run = 0; run < 5; ++run) {
      const page = await browser.newPage();
      await page.goto(`${base}${lab}/?test=1&clock=${ref.clock}`);
      const at = await page.waitForFunction(() => {
        const t = window.labTest;
        return t && (t.frames.length ? t.frames[0] : t.firstLineAt);
      });
      const wasmAt = await page.evaluate((name) => {
        const r = performance.getEntriesByType('resource').find((e) => e.name.endsWith(name));
        return r ? r.responseEnd : 0;
      }, `${lab}.wasm`);
      const first = await at.jsonValue();
      loads.push(first);
      afterWasm.push(first - wasmAt);
      await page.close();
    }
    console.log(`  load to first ${lab === 'pathlab' ? 'frame' : 'console line'}: median ${ms(median(loads))} of 5, ` +
      `worst ${ms(Math.max(...loads))} from the navigation's start; ${ms(median(afterWasm))} after the .wasm arrived`);
    const page = await browser.newPage();
    await page.goto(`${base}${lab}/?test=1&clock=${ref.clock}`);
    await page.waitForFunction(() => window.labTest.frames.length > 0 || window.labTest.firstLineAt !== null);
    await typeKeys(page, ref.keys, (i) => page.waitForFunction((n) => window.labTest.keys.length > n ||
      window.labTest.ended !== null, i, { polling: 'raf' }));
    const t = await page.evaluate(() => ({ latencies: window.labTest.latencies, ended: window.labTest.ended }));
    console.log(`  keydown to changed canvas: median ${ms(median(t.latencies))}, worst ` +
      `${ms(Math.max(...t.latencies))} over ${t.latencies.length} keys (${ref.keys.length} typed, end status ${t.ended})`);
    const heap = await page.evaluate(() => performance.memory ? performance.memory.usedJSHeapSize : 0);
    console.log(`  tab memory: renderer resident ${kb(await rendererRss(browser))}, JavaScript heap ${kb(heap)}`);
    await page.close();
  }
  await devicesBench(browser);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}

// The device profiles against tutor-web on the loopback.
async function devicesBench(browser) {
  const course = kit.copyCourse();
  const web = await kit.startServer(course);
  try {
    for (const lab of LABS) {
      const ref = reference(lab, work);
      console.log(`${lab} by touch, served by tutor-web (gzip):`);
      for (const device of kit.DEVICES) {
        const context = await browser.newContext(kit.deviceOptions(device));
        const throttle = PHONES.includes(device) ? 4 : 1;
        const firsts = [];
        for (let run = 0; run < 3; ++run) {
          const page = await context.newPage();
          const cdp = await context.newCDPSession(page);
          await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
          await page.goto(`${web.url}labs/${lab}/?test=1&clock=${ref.clock}`);
          // scanlab's first frame comes after its title key.
          if (lab === 'scanlab') {
            await page.waitForFunction(() => window.labTest.firstLineAt !== null);
            firsts.push(await page.evaluate(() => window.labTest.firstLineAt));
          } else {
            firsts.push(await (await page.waitForFunction(() => window.labTest.frames[0])).jsonValue());
          }
          if (run < 2) await page.close();
          else {
            await kit.tapAt(page, '#lab-type');
            for (let i = 0; i < ref.keys.length; ++i) {
              await touchKey(page, ref.keys[i], kit.tapAt);
              await page.waitForFunction((n) => window.labTest.keys.length > n || window.labTest.ended !== null, i,
                { polling: 5 });
            }
            const t = await page.evaluate(() => ({ latencies: window.labTest.latencies, ended: window.labTest.ended }));
            console.log(`  ${device.padEnd(20)} CPU /${throttle}: first ${lab === 'pathlab' ? 'frame' : 'console line'} ` +
              `${ms(median(firsts))} (median of 3) after navigation; tap to changed canvas median ` +
              `${ms(median(t.latencies))}, worst ${ms(Math.max(...t.latencies))} over ${t.latencies.length} keys ` +
              `(end status ${t.ended})`);
          }
        }
        await context.close();
      }
    }
  } finally {
    await kit.stopServer(web);
    fs.rmSync(course, { recursive: true, force: true });
  }
}
