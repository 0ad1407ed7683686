// What must hold in every engine the page meets: the screen equal to the
// terminal build's, the keys taken or left to the browser, paste, copy and
// Ctrl-C, what a screen reader is told and the table it is offered, axe-core,
// the focus coming back, the foot line and the focus ring clear of the screen
// and on the page at any size and zoom, the screen's size under a zoom, a new
// build reaching a returning visitor; from file:// and from the site folder.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { engineIdle, engineRows, engineType, openEnginePage, startEngine, withEnginePage } from './engines.mjs';
import {
  announced, axeViolations, listen, loadKeys, pressed as pressedBy, randomLoads, saidUpToTheMenu, serveBuilds, serveSite,
  siteBuilds, terminalRun, workedExample,
} from './support.mjs';

const pressed = (page, keys) => pressedBy(page, (key) => page.press(key), keys);

// A combination's modifier keys come first, each the browser's.
const taken = (events) => events.at(-1) === true && events.slice(0, -1).every((p) => !p);

// The room between the screen's outline and the foot line's first text, and
// whether screen and foot line lie in the window; empty when all is well.
const footFaults = (page) => page.evaluate(() => {
  const faults = [];
  const frame = document.getElementById('frame'), foot = document.getElementById('foot');
  // Read from the rule: a window the driver has not focused shows no focus.
  const rule = [...document.styleSheets].flatMap((sheet) => [...sheet.cssRules])
    .find((r) => r.selectorText === '#frame:focus-within');
  const outline = parseFloat(rule.style.outlineWidth) + parseFloat(rule.style.outlineOffset);
  if (!(outline >= 2)) faults.push(`an outline of ${outline}`);
  const box = frame.getBoundingClientRect();
  const shown = [...foot.children].filter((child) => getComputedStyle(child).display !== 'none');
  for (const child of shown) {
    const text = document.createRange();
    text.selectNodeContents(child);
    for (const line of text.getClientRects()) {
      if (line.height > 0 && line.top < box.bottom + outline) {
        faults.push(`${child.id}'s line at ${line.top.toFixed(2)}, the outline down to ${(box.bottom + outline).toFixed(2)}`);
      }
    }
  }
  // The focus ring wholly on the page.
  if (box.top - outline < -0.01 || box.left - outline < -0.01 || box.right + outline > innerWidth + 0.01) {
    faults.push(`the ring spans ${box.left - outline} to ${box.right + outline}, from ${box.top - outline} down`);
  }
  const footBox = foot.getBoundingClientRect();
  if (footBox.bottom > innerHeight + 0.5) faults.push(`the foot line ends at ${footBox.bottom}, below ${innerHeight}`);
  if (box.left < -0.5 || box.right > innerWidth + 0.5) faults.push(`the screen spans ${box.left} to ${box.right}`);
  return faults;
});

export function engineSuite(name) {
  describe(`the page in ${name}`, () => {
    let engine;
    before(async () => { engine = await startEngine(name); });
    after(async () => { await engine?.close(); });

    const withPage = (options, body) => withEnginePage(engine, options, body);

    test('the worked example, random loads and their colours are the terminal build\'s, from file://', () =>
      withPage({}, async (page) => {
        const title = await engineRows(page);
        assert.deepEqual(title, terminalRun([]).rows);
        await engineType(page, workedExample);
        assert.deepEqual(await engineRows(page), terminalRun(workedExample).rows);
        const keys = [];
        for (const load of randomLoads(3, 1153)) {
          const more = ['CS', ...loadKeys(load)];
          keys.push(...more);
          await engineType(page, more);
          assert.deepEqual(await engineRows(page), terminalRun([...workedExample, ...keys]).rows, JSON.stringify(load));
        }
        // A refusal is black on light grey beside its entry, for a second.
        await engineType(page, ['CS', '\r']);
        await page.press('0');
        await page.press('Enter');
        await page.waitFor(() => /oops/.test(document.getElementById('screen').textContent));
        const oops = await page.evaluate(() => [...document.querySelectorAll('.row > span')]
          .filter((span) => /oops/.test(span.textContent))
          .map((span) => [getComputedStyle(span).color, getComputedStyle(span).backgroundColor]));
        assert.deepEqual(oops, [['rgb(0, 0, 0)', 'rgb(170, 170, 170)']]);
        // The top rule bright white, the rest light grey, on black.
        const looks = await page.evaluate(() => [0, 8].map((row) => {
          const style = getComputedStyle(document.querySelectorAll('.row')[row].firstElementChild);
          return [style.color, style.backgroundColor];
        }));
        assert.deepEqual(looks, [['rgb(255, 255, 255)', 'rgb(0, 0, 0)'], ['rgb(170, 170, 170)', 'rgb(0, 0, 0)']]);
      }));

    test('from the site folder it runs the same and registers its worker', async () => {
      const site = await serveSite();
      try {
        await withPage({ url: site.url }, async (page) => {
          await engineType(page, workedExample);
          assert.deepEqual(await engineRows(page), terminalRun(workedExample).rows);
          assert.ok(await page.evaluate(async () => (await navigator.serviceWorker.ready).active !== null));
        });
      } finally {
        await site.close();
      }
    });

    // A returning visitor's browser, with the first build's worker, finds a
    // next build on a server whose answers it may keep for ten minutes.
    test('a new build reaches a returning visitor at the next load, and then offline', async () => {
      const { first, next } = siteBuilds('ZANTO Lite, the next build');
      const site = await serveBuilds(first);
      let open = true;
      try {
        await withPage({ url: site.url, returning: true }, async (page) => {
          // Until the worker the browser finds on this visit has installed and taken over.
          const settle = () => page.evaluate(async () => {
            const registration = await navigator.serviceWorker.ready;
            await registration.update().catch(() => {});  // offline: nothing to find
            for (let i = 0; i < 400 && (registration.installing || registration.waiting); i++) {
              await new Promise((resolve) => setTimeout(resolve, 25));
            }
            if (registration.installing || registration.waiting) throw new Error('timed out waiting for the new worker to take over');
          });
          const visit = async () => {
            await page.goto(site.url);
            await engineIdle(page);
            const title = await page.evaluate(() => document.title);
            await settle();
            return title;
          };
          await settle();
          assert.equal(await visit(), 'ZANTO Lite', 'the first build, from its worker');
          const before = site.requests.length;
          site.serve(next);
          const titles = [];
          for (let i = 0; i < 3; i++) titles.push(await visit());
          assert.ok(site.requests.slice(before).includes('index.html'), `the new page fetched: ${site.requests.slice(before)}`);
          assert.deepEqual(titles.slice(1), ['ZANTO Lite, the next build', 'ZANTO Lite, the next build'], JSON.stringify(titles));
          await site.close();
          open = false;
          assert.equal(await visit(), 'ZANTO Lite, the next build', 'offline, the new build');
          await engineType(page, workedExample);
          assert.deepEqual(await engineRows(page), terminalRun(workedExample).rows);
        });
      } finally {
        if (open) await site.close();
      }
    });

    test('the browser keeps its shortcuts; the program takes its own keys', () => withPage({}, async (page) => {
      // Shortcuts that neither leave the page nor open a dialog the driver would wait on.
      const browserKeys = ['Control+Minus', 'Control+Equal', 'Control+0', 'Control+f', 'Control+l', 'F6', 'F11', 'F12',
        'Control+Shift+I', 'Alt+f', 'Meta+c', 'Shift', 'Control', 'Control+PageDown', 'Control+Tab'];
      for (const [key, events] of Object.entries(await pressed(page, browserKeys))) {
        assert.ok(events.length >= 1 && events.every((p) => !p), `${key} is the browser's: ${events}`);
      }
      await page.evaluate(() => document.getElementById('keys').focus());
      // WebKitWebDriver sends Shift+Tab as a key named Unidentified, which no keyboard does.
      const entryKeys = ['a', 'B', '7', 'Backspace', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'Insert', 'Delete',
        'Escape', 'Tab', ...(name === 'webkit' ? [] : ['Shift+Tab']), 'Control+ArrowLeft', 'Control+ArrowRight',
        'Control+End', 'Enter'];
      for (const [key, events] of Object.entries(await pressed(page, entryKeys))) {
        assert.ok(taken(events), `${key} at an entry is the program's: ${events}`);
      }
      await engineType(page, ['.5\r', '150\r', 'Y', '\r', '2800\r']);
      for (const [key, events] of Object.entries(await pressed(page, ['x', 'C', 'Escape', 'Enter']))) {
        assert.ok(taken(events), `${key} at a menu is the program's: ${events}`);
      }
      await engineIdle(page);
      assert.match((await engineRows(page))[22], /^Next: /);
    }));

    // The clipboard is filled by a real copy of a selection, which Ctrl-C
    // leaves to the browser, and emptied into an entry by a real Ctrl+V.
    test('Ctrl-C copies a selection and a paste is typed, a line end as Enter; Ctrl-C alone is *Break*', () =>
      withPage({}, async (page) => {
        const atTemperature = ['\r', '.5\r', '150\r', 'N'];
        await engineType(page, atTemperature);
        const copy = async (text) => {
          await page.evaluate((t) => {
            const clip = document.createElement('pre');
            clip.id = 'clip';
            clip.textContent = t;
            document.body.appendChild(clip);
            // As a selection made with the mouse, which takes the focus from the edit field.
            document.activeElement.blur();
            getSelection().selectAllChildren(clip);
          }, text);
          const events = (await pressed(page, ['Control+c']))['Control+c'];
          assert.ok(events.every((p) => !p), `a copy is the browser's: ${events}`);
          await page.evaluate(() => {
            document.getElementById('clip').remove();
            getSelection().removeAllRanges();
            document.getElementById('keys').focus();
          });
        };
        await copy('72');
        await page.press('Control+v');
        await engineIdle(page);
        assert.deepEqual(await engineRows(page), terminalRun([...atTemperature, '72']).rows);
        await page.press('Escape');
        // A line end that ends the copy is the browser's to keep or drop.
        await copy('65\n29.92\n0');
        await page.press('Control+v');
        await engineIdle(page);
        assert.deepEqual(await engineRows(page), terminalRun([...atTemperature, '72\x1b', '65\r29.92\r0']).rows);
        assert.equal(await page.evaluate(() => zantoPage.status), null, 'still running');
        assert.deepEqual((await pressed(page, ['Control+c']))['Control+c'], [false, true]);
        await engineIdle(page);
        assert.equal(await page.evaluate(() => zantoPage.status), 0);
        assert.match((await engineRows(page)).join('\n'), /\*Break\*/);
      }));

    test('a copy of screen rows has no blanks at the row ends', () => withPage({}, async (page) => {
      await engineType(page, workedExample);
      await page.evaluate(() => {
        window.copied = null;
        // After the page's own handler: what the copy puts on the clipboard.
        window.addEventListener('copy', (event) => { window.copied = event.clipboardData.getData('text/plain'); });
        document.activeElement.blur();
        const rows = document.querySelectorAll('.row');
        const range = document.createRange();
        range.setStart(rows[7].firstChild.firstChild, 0);
        range.setEnd(rows[21].firstChild.firstChild, 0);
        getSelection().removeAllRanges();
        getSelection().addRange(range);
      });
      await page.press('Control+c');
      await page.waitFor(() => window.copied !== null);
      const rows = terminalRun(workedExample).rows.slice(7, 21).map((row) => row.trimEnd());
      assert.equal(await page.evaluate(() => window.copied), rows.join('\n') + '\n');
      assert.equal(await page.evaluate(() => zantoPage.status), null, 'a copy, not *Break*');
    }));

    test('the live region says each prompt, the menus and the exit screen, once', () => withPage({}, async (page) => {
      await listen(page);
      const steps = [
        ...saidUpToTheMenu,
        ['x', []],
        ['C', ['Change: [M]etro [R]ange [Z]ero re[S]tart [ESC]']],
        ['\x1b', ['Next: [C]hange [P]rint [Q]uit']],
      ];
      for (const [keys, expected] of steps) {
        await engineType(page, [keys]);
        assert.deepEqual(await announced(page), expected, JSON.stringify(keys));
      }
      await engineType(page, ['Q']);
      const exit = terminalRun([...workedExample, 'Q']).rows;
      const said = await announced(page);
      assert.equal(said.length, 1, JSON.stringify(said));
      assert.match(said[0], /^Thanks for trying ZANTO LITE! Write for information about ZANTO, ZANTO LITE's "big brother\."/);
      assert.match(said[0], /\bpress any key$/);
      assert.doesNotMatch(said[0], /[\u2500-\u257f]|\.\./, 'no box pieces, no dot leaders');
      // Every row's words are said, in the screen's order.
      const words = exit.join(' ').replace(/[^A-Za-z0-9@]+/g, ' ').trim();
      assert.equal(said[0].replace(/[^A-Za-z0-9@]+/g, ' ').trim(), words);
      await engineType(page, ['x']);
      assert.deepEqual(await announced(page), [], 'the cleared screen says nothing; the end bar is a status');
      assert.match(await page.evaluate(() => document.getElementById('ended').textContent), /ended/);
    }));

    // The table view against the terminal build's screen, read from its text
    // alone: the rows under the column headings, the Rg and Tj lines.
    const tableOnScreen = (rows) => {
      const rule = rows.findIndex((row) => row.includes(' Zero Data '));
      const headings = rows.findIndex((row) => row.startsWith('        Range  R e m a i n i n g'));
      const words = (text) => text.trim().split(/\s+/);
      // Seven columns an entry, which a long path fills to its first.
      const entries = (text) => text.slice(2, 79).match(/.{7}/g).map((entry) => entry.trim());
      const paths = entries(rows[rule + 2]);
      return {
        ranges: entries(rows[rule + 1]),
        rows: rows.slice(headings + 3, rule).map((row, i) => [...words(row), paths[i]]),
      };
    };
    const tableView = (page) => page.evaluate(() => {
      const view = document.getElementById('table-view');
      const table = view.querySelector('table');
      if (view.hidden || !table) return null;
      const style = getComputedStyle(view);
      return {
        unseen: view.getBoundingClientRect().width <= 1 && style.overflow === 'hidden',
        caption: table.caption.textContent,
        head: [...table.tHead.rows[0].cells].map((cell) => [cell.tagName, cell.scope, cell.textContent]),
        rows: [...table.tBodies[0].rows].map((row) => [...row.cells].map((cell) => cell.textContent)),
        rowHeads: [...table.tBodies[0].rows].map((row) => row.cells[0].tagName + ' ' + row.cells[0].scope),
      };
    });

    test('a finished table is said in one sentence and is a table below the screen, in step with it', () =>
      withPage({}, async (page) => {
        await listen(page);
        const thousand = ['\r', '.5\r', '150\r', 'Y', '1000\r', '2800\r'];
        const steps = [
          [workedExample, 'Table for 500 yards ready: 11 rows below the screen. Next: [C]hange [P]rint [Q]uit', '250'],
          [['C', 'Z', '300\r'], 'Zero at 300 yards: the path in the table below the screen is new. Next: [C]hange [P]rint [Q]uit', '300'],
          [['CS', ...thousand], 'Table for 1000 yards ready: 11 rows below the screen. Next: [C]hange [P]rint [Q]uit', '500'],
        ];
        const keys = [];
        for (const [more, sentence, zero] of steps) {
          keys.push(...more);
          await engineType(page, more);
          const said = await announced(page);
          assert.equal(said.at(-1), sentence, JSON.stringify(said));
          const rows = terminalRun(keys).rows;
          assert.deepEqual(await engineRows(page), rows);
          const expected = tableOnScreen(rows);
          const view = await tableView(page);
          assert.ok(view, 'the table view is there');
          assert.ok(view.unseen, 'and hidden from sight');
          assert.deepEqual(view.rows, expected.rows);
          assert.deepEqual(view.rows.map((row) => row[0]), expected.ranges, 'one row for each range of the zero data');
          assert.ok(view.rowHeads.every((head) => head === 'TH row'), 'each range heads its row');
          assert.deepEqual(view.head.map(([tag, scope]) => tag + ' ' + scope), Array(8).fill('TH col'));
          assert.match(view.head.at(-1)[2], /^Path/);
          assert.match(view.caption, new RegExp(`^Table for ${expected.ranges.at(-1)} yards: TYPICAL FIREARM\\. Ballistic coefficient \\.500, 150 grain bullet, Ingalls Tables\\. .*zero at ${zero} yards\\.$`));
        }
        // Another screen, and the table is gone with the one it stood under.
        await engineType(page, ['C', 'M']);
        assert.equal(await tableView(page), null);
      }));

    test('headings of an entry screen, printing and the exit text are said once, as sentences', () =>
      withPage({}, async (page) => {
        await engineType(page, workedExample);
        await listen(page);
        const steps = [
          [['C'], ['Change: [M]etro [R]ange [Z]ero re[S]tart [ESC]']],
          [['M'], ['Input New Metro Information. » Temperature, °F [60]']],
          [['\x1b', '70\r'], ['» Pressure, inches Hg [30]']],
          [['30\r'], ['» Gun altitude, feet ± sea level [0]']],
          [['0\r'], ['Table for 500 yards ready: 11 rows below the screen. Next: [C]hange [P]rint [Q]uit']],
          [['C'], ['Change: [M]etro [R]ange [Z]ero re[S]tart [ESC]']],
          [['R'], ['Input New Range Information. Maximum range in yards, 1000 or [500]']],
          [['\r'], ['Table for 500 yards ready: 11 rows below the screen. Next: [C]hange [P]rint [Q]uit']],
          [['P'], ['* Printing *']],
          [['C'], ['Change: [M]etro [R]ange [Z]ero re[S]tart [ESC]']],
          [['S'], ['Small Arms Exterior Ballistics. RESTART WITH NEW INPUT DATA. (see note below). ' +
            'ZANTO Lite\'s "big brother" lets you change one data item at a time! Identifier [Typical Firearm]']],
        ];
        for (const [keys, expected] of steps) {
          await engineType(page, keys);
          if (keys[0] === 'P') {
            await page.waitFor(() => window.printDialogs === 1);
            assert.deepEqual(await announced(page), expected);
            await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
            assert.deepEqual(await announced(page), ['The print dialog has closed. Next: [C]hange [P]rint [Q]uit']);
            continue;
          }
          assert.deepEqual(await announced(page), expected, JSON.stringify(keys));
        }
        await engineType(page, [...workedExample, 'Q']);
        const said = (await announced(page)).at(-1);
        assert.ok(said.includes('ZANTO LITE\'s "big brother." See this page\'s Help, below the screen, for the keys, the menus ' +
          'and printing. Free to copy and share. press any key'), said);
        assert.doesNotMatch(said, /manual page|README/);
        // The words go from the live region once said, and with the screen they were about.
        await page.waitFor(() => document.getElementById('said').textContent === '', null, 10000);
        await engineType(page, ['x']);
        assert.equal(await page.evaluate(() => document.getElementById('said').textContent), '');
        assert.deepEqual(await announced(page), []);
      }));

    // The focus leaves the key field for the page itself (as after a click
    // on it, or when the address bar had it), and comes back to it.
    test('the keys go to the screen again whenever the page has the focus back', () =>
      withPage({ returning: true }, async (page) => {
        const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.tagName);
        const unfocus = () => page.evaluate(() => document.activeElement.blur());
        // WebKit's window in a display without a window manager never has the
        // focus, and tells the page of no tab shown again.
        if (name !== 'webkit') {
          // The page's own focus of the key field at its first frame comes
          // first, or it could land after the blur below.
          await page.waitFor(() => document.activeElement.id === 'keys', null, 5000).catch(() => {});
          await unfocus();
          assert.equal(await focused(), 'BODY');
          await page.leaveAndReturn();
          await page.waitFor(() => document.activeElement.id === 'keys', null, 5000).catch(() => {});
          assert.equal(await focused(), 'keys', 'its tab shown again');
        }
        await unfocus();
        await page.click('#screen');
        assert.equal(await focused(), 'keys', 'a click on the screen');
        // A control of the page keeps the focus it was given.
        await page.evaluate(() => document.getElementById('help-open').focus());
        await page.leaveAndReturn();
        assert.equal(await focused(), 'help-open');
        await engineType(page, ['\r']);
        assert.equal(await page.evaluate(() => document.getElementById('help').open), true, 'Enter on Help opens it');
        await page.press('Escape');
        await page.waitFor(() => !document.getElementById('help').open);
        // Its close event comes after it has closed.
        await page.waitFor(() => document.activeElement.id === 'keys', null, 5000);
        await engineType(page, ['.5\r']);
        assert.match((await engineRows(page))[8], /Ballistic coefficient/);
      }));

    test('axe finds nothing on any screen', () => withPage({}, async (page) => {
      const check = async (what) => assert.deepEqual(await axeViolations(page), [], what);
      await check('the title');
      await engineType(page, ['\r', '.5']);
      await check('an entry');
      await engineType(page, ['\r150\r', 'Y', '\r', '2800\r']);
      await check('the table');
      await engineType(page, ['C']);
      await check('the Change menu');
      await engineType(page, ['\x1bQ']);
      await check('the exit screen');
      await engineType(page, ['x']);
      await check('the end after Quit');
    }));

    test('upright on a touch screen a note says to turn it, until it is closed', {
      skip: name === 'webkit' && 'WebKitWebDriver has no touch screen',
    }, async () => {
      const phone = await startEngine(name, { touch: true });
      try {
        for (const [width, height] of [[390, 844], [320, 568]]) {
          const page = await openEnginePage(phone, { width, height });
          try {
            const boxes = () => page.evaluate(() => Object.fromEntries(['screen', 'turn', 'keyrow'].map((id) => {
              const element = document.getElementById(id);
              return [id, getComputedStyle(element).display === 'none' ? null : element.getBoundingClientRect().toJSON()];
            })));
            const { screen, turn, keyrow } = await boxes();
            const at = `${width} x ${height}: ${JSON.stringify({ screen, turn, keyrow })}`;
            assert.ok(screen.top <= 1 && screen.width >= width - 2, `the screen at the top, full width: ${at}`);
            assert.ok(turn && turn.top >= screen.bottom && turn.bottom <= keyrow.top + 0.5, `the note under the screen: ${at}`);
            assert.ok(turn.left >= 0 && turn.right <= width, `the note within the width: ${at}`);
            await page.tap('#turn-away');
            assert.equal((await boxes()).turn, null, 'closed');
            assert.equal(await page.evaluate(() => document.activeElement.id), 'keys', 'the keyboard stays up');
          } finally {
            await page.close();
          }
          assert.deepEqual(page.problems, []);
        }
      } finally {
        await phone.close();
      }
    });

    // What a zoom gives the screen on the display: never less than before.
    test('from 100 % to 300 % zoom the screen never gets narrower on the display', {
      skip: name === 'webkit' && 'WebKitWebDriver sets no device pixel ratio',
    }, async () => {
      const faults = [];
      // Windows whose sizes each zoom divides, wider and narrower than the screen's proportions.
      for (const [width, height] of [[1200, 780], [1050, 720], [1380, 660]]) {
        let widest = 0;
        const seen = [];
        for (const zoom of [1, 1.25, 1.5, 2, 2.5, 3]) {
          await withPage({ width: width / zoom, height: height / zoom, scale: zoom }, async (page) => {
            const pixels = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().width * devicePixelRatio);
            seen.push(`${zoom}: ${pixels.toFixed(2)}`);
            // Chromium lays text out in steps of 1/64 px: up to 80 of them in a row.
            if (pixels < widest - (80 / 64) * zoom) faults.push(`${width} x ${height}: ${seen.join(', ')}`);
            widest = Math.max(widest, pixels);
          });
        }
      }
      assert.deepEqual(faults, []);
    });

    test('on a phone after the end the key row goes and the end bar stands under the screen', {
      skip: name === 'webkit' && 'WebKitWebDriver has no touch screen',
    }, async () => {
      const phone = await startEngine(name, { touch: true });
      try {
        for (const [width, height] of [[390, 844], [844, 390]]) {
          const page = await openEnginePage(phone, { width, height });
          try {
            await page.tap('#keyrow [data-key=c]');
            await engineIdle(page);
            const boxes = await page.evaluate(() => Object.fromEntries(['screen', 'keyrow', 'turn', 'ended'].map((id) => {
              const element = document.getElementById(id);
              return [id, getComputedStyle(element).display === 'none' ? null : element.getBoundingClientRect().toJSON()];
            })));
            const at = `${width} x ${height}: ${JSON.stringify(boxes)}`;
            assert.equal(boxes.keyrow, null, `the key row goes: ${at}`);
            assert.equal(boxes.turn, null, `and the note: ${at}`);
            assert.ok(boxes.ended.top >= boxes.screen.bottom - 0.5 && boxes.ended.top <= boxes.screen.bottom + 12, `under the screen: ${at}`);
          } finally {
            await page.close();
          }
          assert.deepEqual(page.problems, []);
        }
      } finally {
        await phone.close();
      }
    });

    // A zoom of z in a window W x H is a page of W/z x H/z CSS pixels at a
    // device pixel ratio of z; WebKitWebDriver sets no ratio, so it has the
    // sizes alone.
    test('the foot line is clear of the screen\'s outline at any width and zoom', async () => {
      const views = [];
      for (const [width, height] of [[320, 568], [390, 844], [480, 320], [640, 400], [800, 600], [950, 700], [1280, 800]]) {
        views.push({ width, height, scale: 1 });
      }
      for (const zoom of [0.5, 0.67, 1.5, 2, 3]) {
        views.push({ width: Math.round(1280 / zoom), height: Math.round(800 / zoom), scale: zoom });
      }
      views.push({ width: 320, height: 568, scale: 3 });
      const twoFrames = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      const faults = [];
      // MiniBrowser's window is at least 447 CSS px wide.
      const narrowest = name === 'webkit' ? 447 : 320;
      for (const view of views.filter((v) => (name !== 'webkit' || v.scale === 1) && v.width >= narrowest)) {
        await withPage(view, async (page) => {
          await twoFrames(page);
          const found = await footFaults(page);
          // The end bar after a run takes the hint's place.
          await page.press('Control+c');
          await engineIdle(page);
          await twoFrames(page);
          found.push(...(await footFaults(page)).map((f) => `at the end: ${f}`));
          faults.push(...found.map((f) => `${view.width} x ${view.height} at ${view.scale}: ${f}`));
        });
      }
      // A window narrowed under a page already shown.
      await withPage({}, async (page) => {
        await page.resize(narrowest + 10, 500);
        await twoFrames(page);
        faults.push(...(await footFaults(page)).map((f) => `narrowed: ${f}`));
      });
      assert.deepEqual(faults, []);
    });
  });
}
