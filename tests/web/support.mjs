// What the browser tests and the benchmark share: the page in headless
// Chromium, keys typed as real key events, and the terminal build's answer.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const webBuild = path.resolve(root, process.env.ZANTO_WEB_BUILD ?? 'build-web');
export const nativeBuild = path.resolve(root, process.env.ZANTO_BUILD ?? 'build');
export const pagePath = path.join(webBuild, 'zanto-lite.html');
export const pageUrl = pathToFileURL(pagePath).href;

// Chromium from the PATH, or where CHROMIUM says.
function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      if (existsSync(candidate)) return candidate;
    }
  }
  throw new Error('chromium is not on the PATH (set CHROMIUM to its path)');
}

// The engines' sandboxes shut their page processes into user namespaces of
// their own, which a process in a chroot, or in a container that forbids
// them, may not make: there the sandbox cannot start and the engine fails.
// Tried once, with the namespaces those sandboxes take; without unshare
// nothing is known, and each engine tries its own.
let namespacesRefused;
function userNamespacesRefused() {
  namespacesRefused ??= (() => {
    const tried = spawnSync('unshare', ['--user', '--map-root-user', '--pid', '--net', '--fork', 'true'], { stdio: 'ignore' });
    return !tried.error && tried.status !== 0;
  })();
  return namespacesRefused;
}

// Whether the engine may start its sandbox here; where not, one line on
// stderr says so. The browsers only ever open the project's own page, from
// file:// or a loopback server, so running one without its sandbox there
// beats not testing the page at all. noRoot: an engine whose sandbox
// refuses to run as root (Chromium's).
const toldUnsandboxed = new Set();
export function sandboxAllowed(engine, { noRoot = false } = {}) {
  const why = noRoot && process.getuid?.() === 0 ? 'its sandbox does not run as root'
    : userNamespacesRefused() ? 'this process may not make user namespaces (a chroot, or a container that forbids them)'
      : null;
  if (why && !toldUnsandboxed.has(engine)) {
    toldUnsandboxed.add(engine);
    process.stderr.write(`${engine} runs without its sandbox: ${why}\n`);
  }
  return !why;
}

// Headless, in a new empty profile (playwright makes one per launch), with no
// background connections: the tests need no network and must not wait on one.
const launchOptions = () => ({
  executablePath: findChromium(),
  headless: true,
  chromiumSandbox: sandboxAllowed('Chromium', { noRoot: true }),
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
});

export async function launch() {
  return chromium.launch(launchOptions());
}

// A browser with a profile in the folder given, as a visitor's is: a page
// can be installed from it (never from a passing, private context).
export async function launchWithProfile(folder, options = {}) {
  return chromium.launchPersistentContext(folder, { ...launchOptions(), ...options });
}

// A fresh page with the program waiting at its first prompt. The browser's
// print dialog is replaced by a counter; every page error is collected.
// Other options are the browser context's (a phone: hasTouch, isMobile); the
// page's context closes with it.
export async function openPage(browser, { url = pageUrl, viewport = { width: 1040, height: 700 }, ...options } = {}) {
  const page = await browser.newPage({ viewport, ...options });
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warning') page.problems.push(message.text());
  });
  await page.addInitScript(() => { window.print = () => { window.printDialogs = (window.printDialogs ?? 0) + 1; }; });
  await page.goto(url);
  await idle(page);
  return page;
}

// Runs a test's body on a fresh page, which must leave nothing in the console.
export async function usePage(browser, options, body) {
  const page = await openPage(browser, options);
  try {
    await body(page);
    assert.deepEqual(page.problems, [], 'nothing reaches the browser console');
  } finally {
    await page.close();
  }
}

export async function idle(page) {
  await page.waitForFunction(() => window.zantoPage && (zantoPage.waiting || zantoPage.status !== null));
}

// Keys as a list of items: a string is typed character by character ("\r"
// is Enter); { press, native } is one key by its browser name and the bytes
// scripted_run takes for it.
export async function type(page, items) {
  for (const item of items) {
    if (typeof item === 'string') {
      for (const ch of item) await page.keyboard.press(ch === '\r' ? 'Enter' : ch === '\x1b' ? 'Escape' : ch);
    } else {
      await page.keyboard.press(item.press);
    }
  }
  await idle(page);
}

export function nativeKeys(items) {
  return items.map((item) => (typeof item === 'string' ? item : item.native)).join('');
}

export async function screenRows(page) {
  return (await page.textContent('#screen')).split('\n');
}

// The terminal build, run on the scripted backend with the same keys.
export function terminalRun(items) {
  const tool = path.join(nativeBuild, 'tests/web/scripted_run');
  return JSON.parse(execFileSync(tool, { input: Buffer.from(nativeKeys(items), 'latin1') }).toString('utf8'));
}

// The keys of one load at the program's prompts.
export function loadKeys(load) {
  const keys = [`${load.name}\r`, `${load.coefficient}\r`, `${load.grains}\r`];
  if (load.metro) keys.push('N', `${load.metro.temperature}\r`, `${load.metro.pressure}\r`, `${load.metro.altitude}\r`);
  else keys.push('Y');
  keys.push(`${load.range}\r`, `${load.velocity}\r`);
  return keys;
}

// Reproducible pseudo-random loads within every entry's bounds.
export function randomLoads(count, seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const between = (low, high) => low + Math.floor(next() * (high - low + 1));
  const loads = [];
  for (let i = 0; i < count; i++) {
    loads.push({
      name: 'Load ' + String.fromCharCode(65 + between(0, 25)) + between(1, 99),
      coefficient: '.' + String(between(50, 950)).padStart(3, '0'),
      grains: between(40, 300),
      metro: next() < 0.5 ? null : {
        temperature: between(-20, 110), pressure: (between(280, 310) / 10).toFixed(1),
        altitude: between(0, 5000),
      },
      range: next() < 0.5 ? 500 : 1000,
      velocity: between(900, 4000),
    });
  }
  return loads;
}

// The site folder on a loopback server, as any static server gives it.
export async function serveSite() {
  const folder = path.join(webBuild, 'site');
  const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.png': 'image/png',
    '.webmanifest': 'application/manifest+json' };
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://x').pathname.replace(/\/$/, '/index.html');
    try {
      const body = readFileSync(path.join(folder, path.normalize(name)));
      response.writeHead(200, { 'content-type': types[path.extname(name)] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r)) };
}

// Builds of the site folder on a loopback server whose answers a browser may
// keep for ten minutes (as a static server's often may), so that only a
// worker that goes past the HTTP cache sees a new build. serve(build) puts a
// build in place: a map of file names to their bodies.
export async function serveBuilds(first) {
  let files = first;
  const requests = [];
  const stale = new Date(Date.now() - 2 * 86400e3).toUTCString();
  const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.png': 'image/png',
    '.webmanifest': 'application/manifest+json' };
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://x').pathname.replace(/^\//, '') || 'index.html';
    requests.push(name);
    if (!(name in files)) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'content-type': types[path.extname(name)] ?? 'application/octet-stream',
      'cache-control': 'max-age=600', 'last-modified': stale });
    response.end(files[name]);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`, requests,
    serve(build) { files = build; },
    close: () => new Promise((r) => { server.closeAllConnections?.(); server.close(r); }),
  };
}

// The site folder's files, and a next build of them: its page marked by the
// title given and its worker by a new cache name, as a new build's are.
export function siteBuilds(nextTitle) {
  const folder = path.join(webBuild, 'site');
  const first = Object.fromEntries(readdirSync(folder).map((name) => [name, readFileSync(path.join(folder, name))]));
  const next = { ...first };
  next['index.html'] = Buffer.from(first['index.html'].toString('utf8').replace('<title>ZANTO Lite</title>', `<title>${nextTitle}</title>`));
  const worker = first['sw.js'].toString('utf8');
  assert.match(worker, /const CACHE = 'zanto-lite-[0-9a-f]+'/);
  next['sw.js'] = Buffer.from(worker.replace(/(const CACHE = 'zanto-lite-[0-9a-f]+)'/, '$1-next\''));
  return { first, next };
}

// Whether the page kept each key event from the browser, read by a listener
// after the page's own. press(key) presses one key by its browser name.
export async function pressed(page, press, keys) {
  await page.evaluate(() => {
    if (window.prevented) return;
    window.prevented = [];
    window.addEventListener('keydown', (event) => window.prevented.push(event.defaultPrevented));
  });
  const found = {};
  for (const key of keys) {
    const count = await page.evaluate(() => window.prevented.length);
    await press(key);
    found[key] = await page.evaluate((n) => window.prevented.slice(n), count);
  }
  return found;
}

// Every announcement of the live region, in order (emptied, it says nothing).
export const listen = (page) => page.evaluate(() => {
  window.announced = [];
  new MutationObserver(() => {
    const text = document.getElementById('said').textContent;
    if (text !== '') window.announced.push(text);
  })
    .observe(document.getElementById('said'), { childList: true, characterData: true, subtree: true });
});
export const announced = (page) => page.evaluate(() => window.announced.splice(0));
// The worked example's keys, from the first entry to the Next menu.
export const workedExample = ['\r', '.5\r', '150\r', 'Y', '\r', '2800\r'];
// The worked example typed, with a refused weight on the way, and what the
// live region says after each step, up to the Next menu.
export const saidUpToTheMenu = [
  ['\r', ['Ballistic coefficient']],
  ['.5\r', ['Bullet weight, grains']],
  ['0\r', ['oops!', 'Bullet weight, grains']],
  ['150\r', ['Standard metro conditions? [Y]/N']],
  ['Y', ['Maximum range in yards, 1000 or [500]']],
  ['\r', ['Muzzle velocity, feet per second']],
  ['2800\r', ['Table for 500 yards ready: 11 rows below the screen. Next: [C]hange [P]rint [Q]uit']],
];

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
export async function axeViolations(page) {
  if (!(await page.evaluate(() => 'axe' in window))) {
    await page.evaluate((source) => { (0, eval)(source); }, axeSource);
  }
  return page.evaluate(async () => (await axe.run(document)).violations
    .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
}
