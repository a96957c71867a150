// The labs in a browser tab, measured (reports only, gates nothing):
// - the web build's files per lab, raw and gzip -9;
// - page load to the first picture (pathlab's first frame; scanlab's first
//   console line, and its first frame after the title key), over HTTP from
//   a local static server;
// - keydown to the changed canvas over a whole exercise, median and worst
//   (keys typed one at a time, each after the lab has taken the last);
// - the tab's memory: the renderer's resident size and the JavaScript heap.
import { createRequire } from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import { reference, typeKeys } from '../../tests/web_labs/web_labs_kit.mjs';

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
  for (const lab of ['pathlab', 'scanlab']) {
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
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
