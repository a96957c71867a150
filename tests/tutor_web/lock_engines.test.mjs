// Every npm package pinned in tutor-web/package-lock.json runs on Debian
// 12's own node (18.20.4): a version bump that pulls in a package needing a
// newer node fails here, on any machine, and not only on a fresh Debian 12
// whose test command then breaks. The `engines` ranges are read with the
// semver forms npm packages use (comparators, ^, ~, x, "a - b", ||).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

const DEBIAN_NODE = '18.20.4';
const LOCK = path.join(process.env.PROJECT_SOURCE_ROOT, 'tutor-web', 'package-lock.json');

// "18", "18.2", "18.x.x" -> [major, minor, patch] with null for the parts left open.
function partial(text) {
  const m = /^v?(\d+|[xX*])(?:\.(\d+|[xX*]))?(?:\.(\d+|[xX*]))?(?:-[0-9A-Za-z.-]+)?$/.exec(text);
  if (!m) throw new Error(`cannot read version "${text}"`);
  const parts = [m[1], m[2], m[3]].map((p) => (p === undefined || /^[xX*]$/.test(p) ? null : Number(p)));
  for (let i = 1; i < 3; ++i) if (parts[i - 1] === null) parts[i] = null;
  return parts;
}

function compare(a, b) {
  for (let i = 0; i < 3; ++i) if (a[i] !== b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

const filled = (p) => p.map((n) => n ?? 0);

// The half-open interval [low, high) of versions one comparator allows;
// high null for no upper end.
function interval(op, text) {
  const p = partial(text);
  const low = filled(p);
  const given = p.indexOf(null) === -1 ? 3 : p.indexOf(null);  // how many parts are named
  // The first version above those that agree with `low` in parts 0..i.
  const bump = (i) => low.map((n, k) => (k < i ? n : k === i ? n + 1 : 0));
  const any = [[0, 0, 0], null];
  switch (op) {
    case '':
    case '=': return given === 0 ? any : [low, bump(given - 1)];
    case '>=': return [low, null];
    case '>': return given === 0 ? [[Infinity, 0, 0], null] : [bump(given - 1), null];
    case '<': return [[0, 0, 0], low];
    case '<=': return [[0, 0, 0], given === 0 ? null : bump(given - 1)];
    case '~': return given === 0 ? any : [low, bump(given === 1 ? 0 : 1)];
    case '^': {
      if (given === 0) return any;
      const first = p.slice(0, given).findIndex((n) => n !== 0);
      return [low, bump(first === -1 ? given - 1 : first)];
    }
    default: throw new Error(`cannot read operator "${op}"`);
  }
}

// True when `version` lies in the range.
export function satisfies(version, range) {
  const v = filled(partial(version));
  return range.split('||').some((alternative) => {
    const text = alternative.trim();
    if (text === '' || text === '*') return true;
    const hyphen = /^(\S+)\s+-\s+(\S+)$/.exec(text);
    const comparators = hyphen
      ? [interval('>=', hyphen[1]), interval('<=', hyphen[2])]
      : text.replace(/(>=|<=|>|<|=|\^|~)\s+/g, '$1').split(/\s+/).map((c) => {
        const m = /^(>=|<=|>|<|=|\^|~)?(.*)$/.exec(c);
        return interval(m[1] ?? '', m[2]);
      });
    return comparators.every(([low, high]) => compare(v, low) >= 0 && (high === null || compare(v, high) < 0));
  });
}

test('the range reader', () => {
  const cases = [
    ['>=18', true], ['>=20', false], ['>= 18.0.0', true], ['>=18.21', false], ['>17', true], ['>18', false], ['>18.20.4', false],
    ['<19', true], ['<18.20.4', false], ['<=18.20', true], ['^18.17.0 || >=20.5.0', true], ['^18.21.0', false],
    ['^20 || ^22', false], ['~18.20.0', true], ['~18.19', false], ['18.x', true], ['18', true], ['20.x', false],
    ['16 - 18', true], ['14 - 16', false], ['*', true], ['', true], ['>=14 <18', false], ['>=14.17 <19', true],
    ['^0.2.0', false], ['^0.0', false], ['<=18', true], ['<=17', false], ['=18.20.4', true], ['>18.x', false],
  ];
  for (const [range, expected] of cases) assert.equal(satisfies(DEBIAN_NODE, range), expected, range);
  assert.throws(() => satisfies(DEBIAN_NODE, 'node18'), /cannot read version/);
});

test(`every package in tutor-web/package-lock.json accepts node ${DEBIAN_NODE}`, () => {
  const lock = JSON.parse(fs.readFileSync(LOCK, 'utf8'));
  // Debian 12's npm (9.x) reads lock files of version 2 and 3.
  assert.ok([2, 3].includes(lock.lockfileVersion), `lockfileVersion ${lock.lockfileVersion}`);
  const refused = [];
  for (const [where, pkg] of Object.entries(lock.packages)) {
    const range = pkg.engines && pkg.engines.node;
    if (range !== undefined && !satisfies(DEBIAN_NODE, range)) refused.push(`${where} ${pkg.version}: node ${range}`);
  }
  assert.deepEqual(refused, []);
});
