// The browser build's figures against its goals: the page's size, the time
// from navigation to the title screen drawn, the time from a key event to its
// change painted at an entry and at a menu (headless Chromium), and one table
// as WebAssembly against the native build, both timed by bench/table_time.cpp.
//   make web-bench            (or: node bench/web_bench.mjs, after make web and make)
// Prints the figures and whether each goal is met; exits 1 when one is not.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { idle, launch, nativeBuild, openPage, pagePath, pageUrl, webBuild } from '../tests/web/support.mjs';

const LOADS = 20;
const KEYS = 100;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const quantile = (values, q) => [...values].sort((a, b) => a - b)[Math.ceil(q * values.length) - 1];

function pageSize() {
  const html = readFileSync(pagePath);
  return { bytes: html.length, gzip: gzipSync(html, { level: 9 }).length };
}

// Each load in a new browser context, so that nothing is kept from the one before.
async function titleTimes(browser) {
  const times = [];
  for (let i = 0; i < LOADS; i++) {
    const context = await browser.newContext({ viewport: { width: 1040, height: 700 } });
    const page = await context.newPage();
    await page.goto(pageUrl);
    // performance.now() counts from the navigation's start.
    await page.waitForFunction(() => window.zantoPage?.titleDrawn > 0);
    times.push(await page.evaluate(() => zantoPage.titleDrawn));
    await context.close();
  }
  return times;
}

// One key at a time, each waited for until the program waits again. The
// page measures from the event's time stamp to the end of the frame that
// shows the change.
// Each key comes at a random time within a frame, as a visitor's do (keys
// sent at a fixed pace after the last paint would all meet the display's
// frame clock at one phase), and at least 40 ms after the last paint: fast
// typing is ten keys a second, and a frame just drawn holds the next one
// back to the display's next tick.
async function timeKeys(page, keys) {
  const latencies = [], work = [];
  for (const key of keys) {
    const before = await page.evaluate(() => zantoPage.keysPainted);
    await new Promise((resolve) => setTimeout(resolve, 40 + Math.random() * 17));
    await page.keyboard.press(key);
    await page.waitForFunction((n) => zantoPage.keysPainted > n, before);
    await idle(page);
    latencies.push(await page.evaluate(() => zantoPage.keyLatencies.at(-1)));
    work.push(await page.evaluate(() => zantoPage.keyWork.at(-1)));
  }
  return { latencies, work };
}

// Entry keys: characters typed into the first entry and taken back, each
// painting one cell. Menu keys: Change and Esc at the menus under the
// worked example's table, each drawing the other menu's line.
async function keyTimes(browser) {
  const page = await openPage(browser);
  const entry = await timeKeys(page,
    Array.from({ length: KEYS }, (_, i) => (i % 2 ? 'Backspace' : String.fromCharCode(97 + (i % 26)))));
  for (const key of ['Escape', 'Enter', '.', '5', 'Enter', '1', '5', '0', 'Enter', 'Y', 'Enter', '2', '8', '0', '0', 'Enter']) {
    await page.keyboard.press(key);
  }
  await idle(page);
  const menu = await timeKeys(page, Array.from({ length: KEYS }, (_, i) => (i % 2 ? 'Escape' : 'c')));
  await page.close();
  return { entry, menu };
}

// The two builds in turn, three runs each, the best of each kept: a run that
// another process on the machine slowed down does not decide the ratio.
function tableTimes() {
  const run = (command, args) => JSON.parse(execFileSync(command, args).toString());
  const keepBest = (kept, times) =>
    kept ? Object.fromEntries(Object.keys(times).map((k) => [k, Math.min(kept[k], times[k])])) : times;
  let native = null, wasm = null;
  for (let i = 0; i < 3; i++) {
    native = keepBest(native, run(path.join(nativeBuild, 'bench/table_time'), []));
    wasm = keepBest(wasm, run(process.execPath, [path.join(webBuild, 'bench/table_time.js')]));
  }
  return Object.keys(native).map((load) => ({ load, native: native[load], wasm: wasm[load] }));
}

const browser = await launch();
let size, titles, keys;
try {
  size = pageSize();
  titles = await titleTimes(browser);
  keys = await keyTimes(browser);
} finally {
  await browser.close();
}
const tables = tableTimes();

const goals = [];
const goal = (what, figure, met) => {
  goals.push(met);
  console.log(`${met ? 'meets ' : 'MISSES'}  ${what.padEnd(48)} ${figure}`);
};
const ms = (v) => v.toFixed(1) + ' ms';
console.log(`page ${pagePath}: ${size.bytes} bytes, ${size.gzip} gzip`);
console.log(`title, ${LOADS} loads: median ${ms(median(titles))}, min ${ms(Math.min(...titles))}, max ${ms(Math.max(...titles))}`);
for (const [what, { latencies, work }] of Object.entries(keys)) {
  console.log(`key to paint, ${latencies.length} ${what} keys: median ${ms(median(latencies))}, ` +
    `95 % ${ms(quantile(latencies, 0.95))}, max ${ms(Math.max(...latencies))}; ` +
    `the page's work: median ${ms(median(work))}, 95 % ${ms(quantile(work, 0.95))}`);
}
for (const t of tables)
  console.log(`table ${t.load}: native ${(t.native / 1000).toFixed(2)} us, wasm ${(t.wasm / 1000).toFixed(2)} us, ${(t.wasm / t.native).toFixed(2)} x`);
console.log('');
goal('page <= 125 KB gzip', `${(size.gzip / 1024).toFixed(1)} KB`, size.gzip <= 125 * 1024);
goal('navigation to title <= 100 ms (median)', ms(median(titles)), median(titles) <= 100);
for (const [what, { latencies }] of Object.entries(keys)) {
  const p95 = quantile(latencies, 0.95);
  goal(`${what} key to paint <= 16.7 ms (95th percentile)`, ms(p95), p95 <= 16.7);
}
const worst = Math.max(...tables.map((t) => t.wasm / t.native));
goal('a table in wasm <= 2 x native (worst load)', worst.toFixed(2) + ' x', worst <= 2);
process.exitCode = goals.every(Boolean) ? 0 : 1;
