// The page in the three browser engines a visitor meets, behind one small
// surface: Chromium (playwright), Firefox ESR over WebDriver BiDi
// (puppeteer-core) and WebKitGTK over classic WebDriver (WebKitWebDriver,
// in a virtual X display of its own). Each is the Debian build on the PATH;
// nothing is downloaded.
//   ZANTO_ENGINES="chromium firefox webkit"   the engines to run (default: all three)
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { launch as launchChromium, pageUrl, sandboxAllowed } from './support.mjs';

export const engineNames = (process.env.ZANTO_ENGINES ?? 'chromium firefox webkit').split(/\s+/).filter(Boolean);

function onPath(names, variable) {
  if (process.env[variable]) return process.env[variable];
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    for (const name of names) {
      const candidate = path.join(dir, name);
      if (existsSync(candidate)) return candidate;
    }
  }
  throw new Error(`${names[0]} is not on the PATH (set ${variable} to its path)`);
}

// The page's own print dialog would stop an automated browser: a counter
// stands in for it, as in the Chromium tests.
const noPrintDialog = () => { window.print = () => { window.printDialogs = (window.printDialogs ?? 0) + 1; }; };

// A key by its browser name, with modifiers before it: "Control+Shift+I".
const splitCombo = (combo) => {
  const parts = combo === '+' ? ['+'] : combo.split(/\+(?!$)/);
  return { modifiers: parts.slice(0, -1), key: parts.at(-1) };
};

// Polls in the page, so that a wait costs one round trip to the browser.
const waitSource = (fn, arg, timeoutMs) => `new Promise((resolve, reject) => {
  const test = ${fn}, until = performance.now() + ${timeoutMs};
  const poll = () => {
    let value;
    try { value = test(${JSON.stringify(arg ?? null)}); } catch (error) { reject(error); return; }
    if (value) resolve(true);
    else if (performance.now() > until) reject(new Error('timed out: ' + ${JSON.stringify(String(fn))}));
    else setTimeout(poll, 5);
  };
  poll();
})`;

// --- Chromium and Firefox: their drivers' pages, nearly alike --------------

class DriverPage {
  constructor(engine, page, { press, resize, screenshot, away }) {
    Object.assign(this, { engine, page, pressOne: press, resizeTo: resize, shoot: screenshot, away });
    // The page as the browser prints it, as PDF.
    this.pdf = async (options) => Buffer.from(await page.pdf(options));
    this.problems = [];
    page.on('pageerror', (error) => this.problems.push(String(error.message ?? error)));
    page.on('console', (message) => {
      if (message.type() === 'error' || message.type() === 'warn' || message.type() === 'warning') {
        this.problems.push(message.text());
      }
    });
  }

  async goto(url) { await this.page.goto(url); }
  evaluate(fn, arg) { return this.page.evaluate(fn, arg); }
  waitFor(fn, arg, timeoutMs = 20000) { return this.page.evaluate(waitSource(fn, arg, timeoutMs)); }
  press(combo) { return this.pressOne(combo); }
  tap(selector) { return this.page.tap(selector); }
  click(selector) { return this.page.click(selector); }
  // Another tab brought to the front, then this one again.
  async leaveAndReturn() {
    const other = await this.away();
    await other.bringToFront();
    await this.page.bringToFront();
    await other.close();
  }
  resize(width, height) { return this.resizeTo(width, height); }
  screenshot(file) { return this.shoot(file); }
  close() { return this.page.close(); }
}

// A touch screen: Chromium's phone emulation; Firefox with a coarse pointer.
async function chromiumEngine({ touch = false } = {}) {
  const browser = await launchChromium();
  // The pages of one visitor share a profile: the worker and cache a visit leaves.
  let visitor = null;
  return {
    name: 'chromium',
    version: browser.version(),
    async newPage({ width, height, scale = 1, returning = false }) {
      const options = { viewport: { width, height }, deviceScaleFactor: scale, hasTouch: touch, isMobile: touch };
      if (returning) visitor ??= await browser.newContext(options);
      const page = returning ? await visitor.newPage() : await browser.newPage(options);
      await page.addInitScript(noPrintDialog);
      await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
      return new DriverPage('chromium', page, {
        press: (combo) => page.keyboard.press(combo),
        resize: (w, h) => page.setViewportSize({ width: w, height: h }),
        screenshot: (file) => page.screenshot({ path: file }),
        // Playwright tells every page it has the focus unless asked not to;
        // a context of one page (a page not returning) takes no other.
        async away() {
          const session = await page.context().newCDPSession(page);
          await session.send('Emulation.setFocusEmulationEnabled', { enabled: false });
          return page.context().newPage();
        },
      });
    },
    close: () => browser.close(),
  };
}

// Puppeteer's setViewport sends WebDriver BiDi's
// emulation.setScreenOrientationOverride beside the viewport, a command that
// Firefox ESR 140 (Debian 12's main archive) does not have. The page needs no
// orientation of the screen (its upright layout follows the viewport's own
// shape), so where the command is missing the viewport is set by the BiDi
// command alone, and one line on standard error says so.
const missingCommand = (error, command) =>
  String(error?.message ?? error).includes(command) && /unknown command|unsupported operation/.test(String(error?.message ?? error));
const withoutOrientation = new WeakSet();
let toldNoOrientation = false;
async function setFirefoxViewport(browser, page, { width, height, deviceScaleFactor }) {
  if (!withoutOrientation.has(browser)) {
    try {
      await page.setViewport({ width, height, deviceScaleFactor });
      return;
    } catch (error) {
      if (!missingCommand(error, 'emulation.setScreenOrientationOverride')) throw error;
      withoutOrientation.add(browser);
      if (!toldNoOrientation) {
        toldNoOrientation = true;
        process.stderr.write(`firefox (${await browser.version()}) has no WebDriver BiDi command emulation.setScreenOrientationOverride: its pages are sized without it\n`);
      }
    }
  }
  await page.mainFrame().browsingContext.setViewport({ viewport: { width, height }, devicePixelRatio: deviceScaleFactor });
}

async function firefoxEngine({ touch = false } = {}) {
  const { default: puppeteer } = await import('puppeteer-core');
  const coarse = touch ? { 'ui.primaryPointerCapabilities': 1, 'ui.allPointerCapabilities': 1 } : {};
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: onPath(['firefox-esr', 'firefox'], 'FIREFOX'), headless: true,
    // No update checks, telemetry or first-run pages: the tests need no network.
    extraPrefsFirefox: {
      'app.update.enabled': false, 'toolkit.telemetry.enabled': false, 'browser.shell.checkDefaultBrowser': false, ...coarse,
    },
  });
  return {
    name: 'firefox',
    version: await browser.version(),
    async newPage({ width, height, scale = 1 }) {
      const page = await browser.newPage();
      await setFirefoxViewport(browser, page, { width, height, deviceScaleFactor: scale });
      await page.evaluateOnNewDocument(noPrintDialog);
      return new DriverPage('firefox', page, {
        async press(combo) {
          const { modifiers, key } = splitCombo(combo);
          for (const modifier of modifiers) await page.keyboard.down(modifier);
          await page.keyboard.press(key);
          for (const modifier of modifiers.reverse()) await page.keyboard.up(modifier);
        },
        resize: (w, h) => setFirefoxViewport(browser, page, { width: w, height: h, deviceScaleFactor: scale }),
        screenshot: (file) => page.screenshot({ path: file }),
        away: () => browser.newPage(),
      });
    },
    close: () => browser.close(),
  };
}

// --- WebKitGTK: classic WebDriver over HTTP ---------------------------------

// The WebDriver key codes of the named keys the tests press.
const WEBDRIVER_KEYS = {
  Backspace: '\uE003', Tab: '\uE004', Enter: '\uE007', Shift: '\uE008', Control: '\uE009', Alt: '\uE00A',
  Escape: '\uE00C', PageUp: '\uE00E', PageDown: '\uE00F', End: '\uE010', Home: '\uE011', ArrowLeft: '\uE012',
  ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015', Insert: '\uE016', Delete: '\uE017',
  F5: '\uE035', F6: '\uE036', F11: '\uE03B', F12: '\uE03C', Meta: '\uE03D', Minus: '-', Equal: '=',
};
const webdriverKey = (name) => WEBDRIVER_KEYS[name] ?? name;

const freePort = () => new Promise((resolve, reject) => {
  const server = net.createServer();
  server.listen(0, '127.0.0.1', () => {
    const { port } = server.address();
    server.close(() => resolve(port));
  });
  server.on('error', reject);
});

async function webkitEngine({ touch = false } = {}) {
  if (touch) throw new Error('WebKitWebDriver has no touch screen');
  const driver = onPath(['WebKitWebDriver'], 'WEBKIT_WEBDRIVER');
  const miniBrowser = process.env.WEBKIT_BROWSER ??
    ['x86_64-linux-gnu', 'aarch64-linux-gnu', 'i386-linux-gnu'].map((arch) => `/usr/lib/${arch}/webkit2gtk-4.1/MiniBrowser`)
      .find((candidate) => existsSync(candidate));
  if (!miniBrowser) throw new Error('MiniBrowser of webkit2gtk-4.1 not found (set WEBKIT_BROWSER to its path)');
  const port = await freePort();
  // Its own process group, so that closing ends the display with the driver.
  const child = spawn(onPath(['xvfb-run'], 'XVFB_RUN'), ['-a', '-s', '-screen 0 2600x1800x24', driver, `--port=${port}`],
    { stdio: 'ignore', detached: true });
  const base = `http://127.0.0.1:${port}`;
  async function call(method, route, body) {
    const response = await fetch(base + route, {
      method, headers: { 'content-type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body),
    });
    const { value } = await response.json();
    if (value && value.error) throw new Error(`${route}: ${value.error}: ${value.message}`);
    return value;
  }
  const stop = () => process.kill(-child.pid, 'SIGTERM');
  let session;
  try {
    for (let tries = 0; ; tries++) {
      try {
        await call('GET', '/status');
        break;
      } catch (error) {
        if (tries > 200) throw error;
        await new Promise((resolve) => setTimeout(resolve, 25));
      }
    }
    // The web process in bubblewrap's sandbox, as in a visitor's WebKitGTK
    // browser; MiniBrowser leaves it off unless asked.
    const args = ['--automation', ...(sandboxAllowed('WebKitGTK') ? ['--enable-sandbox'] : [])];
    session = await call('POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: miniBrowser, args } } },
    });
  } catch (error) {
    // A driver left running would hold the test file open for good.
    stop();
    throw error;
  }
  const id = session.sessionId;
  const at = (route) => `/session/${id}${route}`;
  await call('POST', at('/timeouts'), { script: 60000, pageLoad: 60000 });
  const start = await call('GET', at('/window'));
  // The window's chrome takes part of its size: the page's own size is set
  // by the difference, measured once.
  let chrome = null;
  let open = false;

  class WebKitPage {
    constructor() { this.engine = 'webkit'; this.problems = []; this.scale = 1; }
    async goto(url) {
      await call('POST', at('/url'), { url });
      await this.evaluate(noPrintDialog);
      await this.evaluate(() => {
        window.zantoProblems = [];
        window.addEventListener('error', (event) => window.zantoProblems.push(String(event.message)));
        window.addEventListener('unhandledrejection', (event) => window.zantoProblems.push(String(event.reason)));
      });
    }
    async evaluate(fn, arg) {
      const result = await call('POST', at('/execute/async'), {
        script: `const done = arguments[1];
          Promise.resolve().then(() => (${fn})(arguments[0]))
            .then((value) => done({ value: value === undefined ? null : value }), (error) => done({ error: String(error) }));`,
        args: [arg === undefined ? null : arg],
      });
      if (result.error) throw new Error(result.error);
      return result.value;
    }
    waitFor(fn, arg, timeoutMs = 20000) {
      return this.evaluate(new Function(`return ${waitSource(fn, arg, timeoutMs)};`));
    }
    async press(combo) {
      const { modifiers, key } = splitCombo(combo);
      const actions = [...modifiers.map((m) => ({ type: 'keyDown', value: webdriverKey(m) })),
        { type: 'keyDown', value: webdriverKey(key) }, { type: 'keyUp', value: webdriverKey(key) },
        ...modifiers.reverse().map((m) => ({ type: 'keyUp', value: webdriverKey(m) }))];
      await call('POST', at('/actions'), { actions: [{ type: 'key', id: 'keyboard', actions }] });
      await call('DELETE', at('/actions'));
    }
    async resize(width, height) {
      if (!chrome) {
        const rect = await call('GET', at('/window/rect'));
        const inner = await this.evaluate(() => [innerWidth, innerHeight]);
        chrome = { width: rect.width - inner[0], height: rect.height - inner[1] };
      }
      await call('POST', at('/window/rect'), { width: width + chrome.width, height: height + chrome.height });
      await this.evaluate(() => new Promise(requestAnimationFrame));
    }
    async click(selector) {
      const element = await call('POST', at('/element'), { using: 'css selector', value: selector });
      await call('POST', at(`/element/${Object.values(element)[0]}/click`), {});
    }
    async leaveAndReturn() {
      const { handle } = await call('POST', at('/window/new'), { type: 'tab' });
      await call('POST', at('/window'), { handle });
      await call('DELETE', at('/window'));
      await call('POST', at('/window'), { handle: start });
    }
    async screenshot(file) {
      const { writeFileSync } = await import('node:fs');
      writeFileSync(file, Buffer.from(await call('GET', at('/screenshot')), 'base64'));
    }
    async close() {
      this.problems.push(...(await this.evaluate(() => window.zantoProblems ?? [])));
      await call('POST', at('/url'), { url: 'about:blank' });
      open = false;
    }
  }

  return {
    name: 'webkit',
    version: session.capabilities.browserVersion,
    // One window: a page of its own for each test, one at a time.
    async newPage({ width, height, scale = 1 }) {
      if (open) throw new Error('WebKit runs one page at a time');
      if (scale !== 1) throw new Error('WebKitWebDriver sets no device pixel ratio');
      open = true;
      const page = new WebKitPage();
      await call('POST', at('/window'), { handle: start });
      await page.goto('about:blank');
      await page.resize(width, height);
      return page;
    },
    async close() {
      try {
        await call('DELETE', at(''));
      } finally {
        stop();
      }
    },
  };
}

const starters = { chromium: chromiumEngine, firefox: firefoxEngine, webkit: webkitEngine };

// options: { touch } for a touch screen (not in WebKit).
export function startEngine(name, options = {}) {
  if (!starters[name]) throw new Error(`no engine ${name}: one of ${Object.keys(starters).join(', ')}`);
  return starters[name](options);
}

// A fresh page of the engine with the program waiting at its first prompt.
// returning: in the profile of the engine's earlier returning pages (Firefox
// and WebKit have one profile for all their pages).
export async function openEnginePage(engine, { url = pageUrl, width = 1040, height = 700, scale = 1, returning = false } = {}) {
  const page = await engine.newPage({ width, height, scale, returning });
  await page.goto(url);
  await engineIdle(page);
  return page;
}

// Runs body on a new page of the engine, closes it, and then asks that
// nothing reached the browser's console.
export async function withEnginePage(engine, options, body) {
  const page = await openEnginePage(engine, options);
  try {
    await body(page);
  } finally {
    await page.close();
  }
  assert.deepEqual(page.problems, [], 'nothing reaches the browser console');
}

export const engineIdle = (page) =>
  page.waitFor(() => window.zantoPage && (zantoPage.waiting || zantoPage.status !== null));

// Keys as the support module's items: a string typed character by
// character ("\r" is Enter, "\x1b" Esc), { press } one named key.
export async function engineType(page, items) {
  for (const item of items) {
    if (typeof item === 'string') {
      for (const ch of item) await page.press(ch === '\r' ? 'Enter' : ch === '\x1b' ? 'Escape' : ch);
    } else {
      await page.press(item.press);
    }
  }
  await engineIdle(page);
}

export const engineRows = async (page) =>
  (await page.evaluate(() => document.getElementById('screen').textContent)).split('\n');
