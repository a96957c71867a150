// The browser tests of the labs need the labs' web build (emscripten) and
// Chromium: without either, a test ends as skipped (status 77) saying which
// is missing and how to install it. Imported before anything that needs them.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

export const LABS_DIR = process.env.WEB_LABS_DIR;

export function skipUnlessLabsBuilt(testName) {
  const skip = (reason) => {
    console.log(`${testName} skipped: ${reason}`);
    process.exit(77);
  };
  if (!LABS_DIR || !fs.existsSync(path.join(LABS_DIR, 'pathlab', 'pathlab.wasm')))
    skip(`no web build of the labs in ${LABS_DIR} (emscripten is not installed: apt-get install emscripten)`);
  try {
    execFileSync('sh', ['-c', 'command -v chromium']);
  } catch (e) {
    skip('chromium is not installed (apt-get install chromium)');
  }
}
