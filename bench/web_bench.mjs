// The browser build's figures against its goals: the page's size; in each
// engine (headless Chromium, headless Firefox ESR, WebKitGTK in a virtual X
// display) the time from navigation to the title screen drawn and from a key
// event to its change painted at an entry and at a menu, and the page's time
// for a table's plot and saved files; and one table as WebAssembly against
// the native build, both timed by bench/table_time.cpp.
//   make web-bench            (or: node bench/web_bench.mjs, after make web and make)
//   ZANTO_ENGINES=firefox     one engine only
// Prints the figures and whether each goal is met; exits 1 when one is not.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { engineIdle, engineNames, openEnginePage, startEngine } from '../tests/web/engines.mjs';
import { nativeBuild, pagePath, webBuild } from '../tests/web/support.mjs';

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

// Each load in a new page (in Chromium a new browser context), so that
// little is kept from the one before.
async function titleTimes(engine) {
  const times = [];
  for (let i = 0; i < LOADS; i++) {
    const page = await openEnginePage(engine);
    // performance.now() counts from the navigation's start.
    await page.waitFor(() => window.zantoPage?.titleDrawn > 0);
    times.push(await page.evaluate(() => zantoPage.titleDrawn));
    await page.close();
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
    await page.press(key);
    await page.waitFor((n) => zantoPage.keysPainted > n, before);
    await engineIdle(page);
    const [latency, own] = await page.evaluate(() => [zantoPage.keyLatencies.at(-1), zantoPage.keyWork.at(-1)]);
    latencies.push(latency);
    work.push(own);
  }
  return { latencies, work };
}

// Entry keys: characters typed into the first entry and taken back, each
// painting one cell. Menu keys: Change and Esc at the menus under the
// worked example's table, each drawing the other menu's line.
async function keyTimes(engine) {
  const page = await openEnginePage(engine);
  const entry = await timeKeys(page,
    Array.from({ length: KEYS }, (_, i) => (i % 2 ? 'Backspace' : String.fromCharCode(97 + (i % 26)))));
  for (const key of ['Escape', 'Enter', '.', '5', 'Enter', '1', '5', '0', 'Enter', 'Y', 'Enter', '2', '8', '0', '0', 'Enter']) {
    await page.press(key);
  }
  await engineIdle(page);
  const menu = await timeKeys(page, Array.from({ length: KEYS }, (_, i) => (i % 2 ? 'Escape' : 'c')));
  // The plot and the three files of the table, which the page makes after the
  // frame that shows the table, between keys.
  const plot = await page.evaluate(() => Array.from({ length: 20 }, () => {
    const start = performance.now();
    Module._zanto_table_files();
    return performance.now() - start;
  }));
  await page.close();
  return { entry, menu, plot };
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

const size = pageSize();
const measured = [];
for (const name of engineNames) {
  const engine = await startEngine(name);
  try {
    measured.push({ name, version: engine.version, titles: await titleTimes(engine), keys: await keyTimes(engine) });
  } finally {
    await engine.close();
  }
}
const tables = tableTimes();

const goals = [];
const goal = (what, figure, met) => {
  goals.push(met);
  console.log(`${met ? 'meets ' : 'MISSES'}  ${what.padEnd(58)} ${figure}`);
};
const ms = (v) => v.toFixed(1) + ' ms';
console.log(`page ${pagePath}: ${size.bytes} bytes, ${size.gzip} gzip`);
for (const { name, version, titles, keys } of measured) {
  console.log(`${name} ${version}:`);
  console.log(`  title, ${LOADS} loads: median ${ms(median(titles))}, 95 % ${ms(quantile(titles, 0.95))}, ` +
    `min ${ms(Math.min(...titles))}, max ${ms(Math.max(...titles))}`);
  const { plot, ...keyKinds } = keys;
  console.log(`  the plot and files of a table, 20 times: median ${ms(median(plot))}, max ${ms(Math.max(...plot))}`);
  for (const [what, { latencies, work }] of Object.entries(keyKinds)) {
    console.log(`  key to paint, ${latencies.length} ${what} keys: median ${ms(median(latencies))}, ` +
      `95 % ${ms(quantile(latencies, 0.95))}, max ${ms(Math.max(...latencies))}; ` +
      `the page's work: median ${ms(median(work))}, 95 % ${ms(quantile(work, 0.95))}`);
  }
}
for (const t of tables)
  console.log(`table ${t.load}: native ${(t.native / 1000).toFixed(2)} us, wasm ${(t.wasm / 1000).toFixed(2)} us, ${(t.wasm / t.native).toFixed(2)} x`);
console.log('');
goal('page <= 150 KB gzip', `${(size.gzip / 1024).toFixed(1)} KB`, size.gzip <= 150 * 1024);
for (const { name, titles, keys: { plot, ...keys } } of measured) {
  goal(`${name}: navigation to title <= 100 ms (median)`, ms(median(titles)), median(titles) <= 100);
  for (const [what, { latencies }] of Object.entries(keys)) {
    const p95 = quantile(latencies, 0.95);
    goal(`${name}: ${what} key to paint <= 16.7 ms (95th percentile)`, ms(p95), p95 <= 16.7);
  }
}
const worst = Math.max(...tables.map((t) => t.wasm / t.native));
goal('a table in wasm <= 2 x native (worst load)', worst.toFixed(2) + ' x', worst <= 2);
process.exitCode = goals.every(Boolean) ? 0 : 1;
