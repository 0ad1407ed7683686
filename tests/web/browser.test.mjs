// The browser build in headless Chromium, typed at with real key events.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  idle, launch, loadKeys, pagePath, randomLoads, screenRows, terminalRun, type, usePage, webBuild, workedExample,
} from './support.mjs';

const expectedTable = readFileSync(new URL('../e2e/worked_example.txt', import.meta.url), 'utf8')
  .replace(/\n$/, '').split('\n');

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

const withPage = (options, body) => usePage(browser, options, body);

describe('the page', () => {
  test('the worked example gives the table row by row', () => withPage({}, async (page) => {
    const title = await screenRows(page);
    assert.equal(title.length, 25);
    assert.ok(title.every((row) => row.length === 80), 'every row holds 80 characters');
    assert.match(title[7], /^Identifier\.+\[Typical Firearm\]/);
    await type(page, workedExample);
    const rows = await screenRows(page);
    expectedTable.forEach((line, i) => assert.equal(rows[i].trimEnd(), line, `row ${i + 1}`));
    assert.match(rows[22], /^Next: \[C\]hange \[P\]rint \[Q\]uit/);
    await page.screenshot({ path: path.join(webBuild, 'worked-example.png') });
  }));

  test('random loads give the 25 rows the terminal build gives', () => withPage({}, async (page) => {
    const keys = [];
    for (const [i, load] of randomLoads(6, 2026).entries()) {
      if (i > 0) keys.push('CS');  // Change, reStart
      keys.push(...loadKeys(load));
      await type(page, keys.slice(i > 0 ? keys.length - loadKeys(load).length - 1 : 0));
      assert.deepEqual(await screenRows(page), terminalRun(keys).rows, JSON.stringify(load));
    }
  }));

  test('Ctrl-Left, Ctrl-Right and Esc edit an entry as on the terminal', () => withPage({}, async (page) => {
    const ctrlLeft = { press: 'Control+ArrowLeft', native: '\0\x73' };
    const ctrlRight = { press: 'Control+ArrowRight', native: '\0\x74' };
    const steps = [
      ['one two three', ctrlLeft, ctrlLeft, '<'],
      [ctrlRight, '>'],
      ['\x1b', 'fresh'],
    ];
    const keys = [];
    for (const step of steps) {
      keys.push(...step);
      await type(page, step);
      assert.deepEqual(await screenRows(page), terminalRun(keys).rows);
    }
    assert.match((await screenRows(page))[7], /\]  fresh\s*$/);
  }));

  test('the screen keeps 80 x 25 proportions in any window', () => withPage({}, async (page) => {
    const before = await screenRows(page);
    const presents = await page.evaluate(() => zantoPage.presents);
    const ratios = [];
    for (const viewport of [{ width: 1400, height: 600 }, { width: 500, height: 900 }, { width: 800, height: 500 }]) {
      await page.setViewportSize(viewport);
      // The page sizes the screen on the resize event, before the next frame.
      await page.evaluate(() => new Promise(requestAnimationFrame));
      const box = await page.locator('#screen').boundingBox();
      // The foot line (the hint, or the end bar) stands below the screen,
      // and room for the focus ring around it.
      const room = viewport.height - (await page.locator('#foot').boundingBox()).height;
      const ring = await page.evaluate(() => parseFloat(getComputedStyle(document.getElementById('frame')).marginTop));
      assert.ok(box.width <= viewport.width + 0.5 && box.height <= room + 0.5, 'fits');
      assert.ok(box.width >= viewport.width - 2 * ring - 2 || box.height >= room - 2 * ring - 2, 'fills one side');
      ratios.push(box.width / box.height);
    }
    for (const ratio of ratios) assert.ok(Math.abs(ratio - ratios[0]) < 0.01, `ratio ${ratios}`);
    assert.deepEqual(await screenRows(page), before);
    assert.equal(await page.evaluate(() => zantoPage.presents), presents, 'a resize needs no redraw');
  }));

  test('Print opens the dialog on a view of exactly the printer lines', () => withPage({}, async (page) => {
    const keys = [...workedExample];
    await type(page, keys);
    // Two tables: the second fills the page (25 + 25 lines of 45), so it ends on a form feed.
    for (let n = 1; n <= 2; n++) {
      keys.push('P');
      await type(page, ['P']);
      await page.waitForFunction((count) => window.printDialogs === count, n);
      const printed = terminalRun(keys).printed;
      assert.equal(printed.length, n);
      // A form feed breaks the page; the line end after the last one starts no new sheet.
      const expected = printed[n - 1].split('\f');
      if (expected.length > 1 && expected.at(-1) === '\n') expected.pop();
      assert.equal(expected.length, 1);
      assert.equal(printed[n - 1].endsWith('\f\n'), n === 2);
      const pages = await page.$$eval('#print pre', (pres) => pres.map((pre) => pre.textContent));
      assert.deepEqual(pages, expected);
      assert.ok(pages[0].includes(expectedTable[8]));
    }
    assert.ok(await page.evaluate(() => document.body.classList.contains('printing')));
  }));

  test('Quit shows the exit screen, then keeps the cleared screen and offers a new start', () =>
    withPage({}, async (page) => {
      await type(page, [...workedExample, 'Q']);
      assert.equal((await screenRows(page))[1].trim(), '│  Thanks for trying ZANTO LITE!   │');
      await type(page, ['x']);
      assert.equal(await page.evaluate(() => zantoPage.status), 0);
      assert.ok(await page.isVisible('#ended'));
      assert.match(await page.textContent('#ended'), /ended.*Enter.*Start again/s);
      // The program clears its window before it ends: that is the screen kept.
      assert.ok((await screenRows(page)).every((row) => row.trim() === ''), 'a blank screen');
      assert.deepEqual(await page.evaluate(() => [zantoPage.cursor.row, zantoPage.cursor.column]), [1, 1]);
      await page.click('#restart');
      await idle(page);
      assert.ok(await page.isHidden('#ended'));
      assert.match((await screenRows(page))[7], /^Identifier/);
    }));

  test('*Break* ends the run on its screen; Enter starts again', () => withPage({}, async (page) => {
    await type(page, ['\r', '.5']);
    await page.keyboard.press('Control+c');
    await idle(page);
    assert.equal(await page.evaluate(() => zantoPage.status), 0);
    assert.match((await screenRows(page)).join('\n'), /\*Break\*/);
    await page.keyboard.press('Enter');
    await idle(page);
    assert.match((await screenRows(page))[7], /^Identifier/);
  }));

  test('the same page works from a static server', async () => {
    const html = readFileSync(pagePath);
    const server = http.createServer((request, response) => {
      response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
      response.end(html);
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const requests = [];
    try {
      const url = `http://127.0.0.1:${server.address().port}/zanto-lite.html`;
      await withPage({ url }, async (page) => {
        page.on('request', (request) => requests.push(request.url()));
        await type(page, workedExample);
        assert.equal((await screenRows(page))[7].trimEnd(), expectedTable[7]);
      });
    } finally {
      server.close();
    }
    assert.deepEqual(requests, [], 'nothing is loaded after the page');
  });
});
