// The page as its visitors meet it: the browser's keys stay theirs, paste,
// a phone's touch screen and input methods, a screen reader, the end of a
// run, and the installed page offline. Real input events in Chromium.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  announced, axeViolations, idle, launch, launchWithProfile, listen, pressed as pressedBy, saidUpToTheMenu,
  screenRows, serveSite, terminalRun, type, usePage, workedExample,
} from './support.mjs';

const expectedTable = readFileSync(new URL('../e2e/worked_example.txt', import.meta.url), 'utf8')
  .replace(/\n$/, '').split('\n');
const phone = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 3 };
// The PC key pairs scripted_run takes for the named keys.
const left = { press: 'ArrowLeft', native: '\0\x4b' };
const del = { press: 'Delete', native: '\0\x53' };

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

const withPage = (options, body) => usePage(browser, options, body);

const pressed = (page, keys) => pressedBy(page, (key) => page.keyboard.press(key), keys);

const runtimeCounters = (page) => page.evaluate(() => ({
  keepalive: runtimeKeepaliveCounter,
  exportCalls: Asyncify.exportCallStack.length,
  sleepCallbacks: Asyncify.sleepCallbacks.length,
}));

function boxesMeet(a, b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

describe('keys', () => {
  test('the browser keeps its shortcuts; the program takes its own keys', () => withPage({}, async (page) => {
    const browserKeys = ['Control+Minus', 'Control+Equal', 'Control+0', 'Control+f', 'Control+l', 'Control+r',
      'Control+p', 'Control+s', 'F5', 'F6', 'F11', 'F12', 'Control+Shift+I', 'Alt+ArrowLeft', 'Alt+f', 'Meta+c',
      'Shift', 'Control', 'Control+PageDown', 'Control+Tab'];
    for (const [key, events] of Object.entries(await pressed(page, browserKeys))) {
      assert.ok(events.length >= 1 && events.every((p) => !p), `${key} is the browser's: ${events}`);
    }
    const entryKeys = ['a', 'B', '7', 'Backspace', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'Insert', 'Delete',
      'Escape', 'Tab', 'Shift+Tab', 'Control+ArrowLeft', 'Control+ArrowRight', 'Control+End', 'Enter'];
    // A combination's modifier keys come first, each the browser's.
    const taken = (events) => events.at(-1) === true && events.slice(0, -1).every((p) => !p);
    for (const [key, events] of Object.entries(await pressed(page, entryKeys))) {
      assert.ok(taken(events), `${key} at an entry is the program's: ${events}`);
    }
    await idle(page);
    await type(page, ['.5\r', '150\r', 'Y', '\r', '2800\r']);
    for (const [key, events] of Object.entries(await pressed(page, ['x', 'C', 'Escape', 'Enter']))) {
      assert.ok(taken(events), `${key} at a menu is the program's: ${events}`);
    }
    await idle(page);
    assert.match((await screenRows(page))[22], /^Next: /);
  }));

  test('Ctrl-C copies a selection and is *Break* without one', () => withPage({}, async (page) => {
    await page.evaluate(() => getSelection().selectAllChildren(document.querySelector('.row')));
    assert.deepEqual((await pressed(page, ['Control+c']))['Control+c'], [false, false]);
    await page.evaluate(() => getSelection().removeAllRanges());
    assert.equal(await page.evaluate(() => zantoPage.status), null, 'still running');
    assert.deepEqual((await pressed(page, ['Control+c']))['Control+c'], [false, true]);
    await idle(page);
    assert.equal(await page.evaluate(() => zantoPage.status), 0);
  }));

  test('2000 keys grow no counter of the runtime', () => withPage({}, async (page) => {
    const start = await runtimeCounters(page);
    for (let i = 0; i < 1000; i++) {
      await page.keyboard.press('x');
      await page.keyboard.press('Backspace');
    }
    await idle(page);
    assert.deepEqual(await runtimeCounters(page), start);
    assert.equal((await screenRows(page))[7].trimEnd(), 'Identifier...........[Typical Firearm]');
  }));

  test('Tab is the program\'s, and the page names the keys that leave it', () => withPage({}, async (page) => {
    const hint = await page.evaluate(() => document.getElementById('keys').getAttribute('aria-describedby'));
    assert.match(await page.textContent('#' + hint), /F6 or Ctrl\+L/);
    assert.ok(await page.isVisible('#' + hint));
  }));
});

describe('paste', () => {
  const atTemperature = ['\r', '.5\r', '150\r', 'N'];
  async function paste(page, text, how = 'Control+v') {
    await page.evaluate((t) => navigator.clipboard.writeText(t), text);
    await page.keyboard.press(how);
    await idle(page);
  }

  test('pasted text is typed as keys, a line end as Enter', () => withPage({}, async (page) => {
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
    await type(page, atTemperature);
    await paste(page, '72');
    assert.deepEqual(await screenRows(page), terminalRun([...atTemperature, '72']).rows);
    await page.keyboard.press('Escape');
    await paste(page, '65\r\n29.92\n', 'Shift+Insert');
    assert.deepEqual(await screenRows(page), terminalRun([...atTemperature, '72\x1b', '65\r29.92\r']).rows);
  }));

  test('a long paste stops at the entry\'s limit with beeps and loses nothing else', () =>
    withPage({}, async (page) => {
      await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
      await type(page, atTemperature);
      await page.evaluate(() => {
        window.beeps = 0;
        const beep = zantoPage.beep;
        zantoPage.beep = () => { window.beeps++; beep(); };
      });
      await paste(page, '1'.repeat(300));
      assert.equal(await page.evaluate(() => window.beeps), 300 - 255);
      assert.deepEqual(await screenRows(page), terminalRun([...atTemperature, '1'.repeat(300)]).rows);
      await type(page, ['\x1b', '72\r']);
      assert.deepEqual(await screenRows(page), terminalRun([...atTemperature, '1'.repeat(300), '\x1b72\r']).rows);
    }));

  test('a right click on the screen opens the menu of an edit field, which has Paste', () =>
    withPage({}, async (page) => {
      const box = await page.locator('#screen').boundingBox();
      const x = box.x + box.width / 2, y = box.y + box.height / 2;
      await page.mouse.move(x, y);
      await page.mouse.down({ button: 'right' });
      assert.equal(await page.evaluate(([px, py]) => document.elementFromPoint(px, py).id, [x, y]), 'keys');
      await page.mouse.up({ button: 'right' });
      await page.mouse.click(x, y);
      assert.notEqual(await page.evaluate(([px, py]) => document.elementFromPoint(px, py).id, [x, y]), 'keys');
    }));
});

describe('touch and input methods', () => {
  test('a tap brings up the keyboard and keeps it; typing goes to the entry', () => withPage(phone, async (page) => {
    await page.tap('#screen');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'keys');
    await page.keyboard.insertText('150');
    await idle(page);
    await page.tap('#screen');
    await page.tap('#keyrow [data-key=ArrowLeft]');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'keys');
    await idle(page);
    assert.deepEqual(await screenRows(page), terminalRun(['150', left]).rows);
  }));

  test('a composition is typed once, when committed; a soft keyboard deletes', () =>
    withPage(phone, async (page) => {
      const keys = ['\r', '.5\r', '150\r', 'N'];
      await type(page, keys);
      const session = await page.context().newCDPSession(page);
      await session.send('Input.imeSetComposition', { text: '6', selectionStart: 1, selectionEnd: 1 });
      await session.send('Input.imeSetComposition', { text: '65', selectionStart: 2, selectionEnd: 2 });
      await session.send('Input.insertText', { text: '65' });
      await idle(page);
      assert.deepEqual(await screenRows(page), terminalRun([...keys, '65']).rows);
      // A soft keyboard's delete comes as an edit of the field, not as a key.
      await page.evaluate(() => {
        const field = document.getElementById('keys');
        field.setSelectionRange(field.value.length, field.value.length);
      });
      await session.send('Input.insertText', { text: '7' });
      await page.evaluate(() => document.execCommand('delete'));
      await idle(page);
      assert.deepEqual(await screenRows(page), terminalRun([...keys, '65', '7', '\b']).rows);
    }));

  test('the key row\'s Esc, Del and arrows edit an entry', () => withPage(phone, async (page) => {
    assert.ok(await page.isVisible('#keyrow'));
    const labels = await page.$$eval('#keyrow button', (buttons) => buttons.map((b) => b.textContent));
    assert.deepEqual(labels, ['Esc', 'Ins', 'Del', 'Home', 'End', '←', '→', 'Ctrl-C']);
    await page.keyboard.insertText('gone');
    await page.tap('#keyrow [data-key=Escape]');
    await page.keyboard.insertText('123');
    await page.tap('#keyrow [data-key=ArrowLeft]');
    await page.tap('#keyrow [data-key=ArrowLeft]');
    await page.tap('#keyrow [data-key=Delete]');
    await idle(page);
    assert.deepEqual(await screenRows(page), terminalRun(['gone\x1b', '123', left, left, del]).rows);
    await page.tap('#keyrow [data-key=c]');
    await idle(page);
    assert.equal(await page.evaluate(() => zantoPage.status), 0);
  }));

  // An input method's window and a phone's caret come up at the edit field,
  // and a phone scrolls the page to it: it must be the cursor's cell.
  test('the edit field stands on the cursor\'s cell at every entry, the screen in its place', async () => {
    for (const options of [{ viewport: { width: 1280, height: 800 } }, phone]) {
      await withPage(options, async (page) => {
        const where = () => page.evaluate(() => {
          const field = document.getElementById('keys').getBoundingClientRect();
          const box = document.getElementById('screen').getBoundingClientRect();
          const { row, column } = zantoPage.cursor;
          const cell = { x: box.x + (column - 1) * box.width / 80, width: box.width / 80 };
          return { field: field.toJSON(), cell, screenX: box.x, row, overflow: document.body.scrollWidth - innerWidth };
        });
        for (const keys of [[], ['\r', '.5\r', '150\r', 'Y', '\r', '2800\r', 'C', 'Z'], ['1234567']]) {
          await type(page, keys);
          const { field, cell, screenX, row, overflow } = await where();
          const at = `${options.viewport.width} wide, row ${row}`;
          assert.ok(Math.abs(field.x - cell.x) < 1 && field.width <= cell.width + 0.5, `${at}: ${JSON.stringify([field, cell])}`);
          assert.ok(screenX > -0.5 && overflow <= 0, `${at}: the screen at ${screenX}, ${overflow} px too wide`);
        }
      });
    }
  });

  test('on its side the page scrolls to the cursor\'s row, above the key row, and to the end bar', () =>
    withPage({ ...phone, viewport: { width: 844, height: 390 } }, async (page) => {
      const inView = () => page.evaluate(() => {
        const row = document.querySelectorAll('.row')[zantoPage.cursor.row - 1].getBoundingClientRect();
        const keys = document.getElementById('keyrow').getBoundingClientRect();
        return row.top >= -0.5 && row.bottom <= keys.top + 0.5 ? '' : `row ${zantoPage.cursor.row} at ${row.top}`;
      });
      for (const keys of ['\r', '.5\r', '150\r', 'Y', '\r', '2800\r', 'C', 'Z']) {
        await type(page, [keys]);
        assert.equal(await inView(), '', JSON.stringify(keys));
      }
      await page.tap('#keyrow [data-key=c]');
      await idle(page);
      const bar = await page.locator('#ended').boundingBox();
      assert.ok(bar.y >= 0 && bar.y + bar.height <= 391, `the end bar at ${bar.y}`);
    }));

  test('each key row label fits its button on one line, on a small phone too', async () => {
    for (const width of [320, 360, 390]) {
      await withPage({ ...phone, viewport: { width, height: 700 } }, async (page) => {
        const faults = await page.$$eval('#keyrow button', (buttons) => buttons.map((button) => {
          const text = document.createRange();
          text.selectNodeContents(button);
          const box = text.getBoundingClientRect(), line = parseFloat(getComputedStyle(button).fontSize) * 1.5;
          return box.width <= button.clientWidth && box.height <= line ? '' : `${button.textContent} ${box.width} x ${box.height}`;
        }).filter((fault) => fault !== ''));
        assert.deepEqual(faults, [], `${width} wide`);
      });
    }
  });

  test('upright the screen stands at the top at full width, the key row under it', () =>
    withPage(phone, async (page) => {
      const screenBox = await page.locator('#screen').boundingBox();
      const rowBox = await page.locator('#keyrow').boundingBox();
      assert.ok(screenBox.y <= 1 && screenBox.width >= 390 - 2, JSON.stringify(screenBox));
      assert.ok(rowBox.y >= screenBox.y + screenBox.height - 0.5, 'the key row is under the screen');
      await page.setViewportSize({ width: 844, height: 390 });
      await page.evaluate(() => new Promise(requestAnimationFrame));
      assert.ok((await page.locator('#screen').boundingBox()).width >= 844 - 2, 'on its side, the whole width');
    }));
});

describe('a phone held upright', () => {
  const noteShown = (page) => page.evaluate(() => getComputedStyle(document.getElementById('turn')).display !== 'none');

  test('a note under the screen says to turn it; Close puts it away and keeps the keyboard', async () => {
    for (const viewport of [{ width: 390, height: 844 }, { width: 320, height: 568 }]) {
      await withPage({ ...phone, viewport }, async (page) => {
        assert.ok(await noteShown(page), `${viewport.width} wide`);
        const screenBox = await page.locator('#screen').boundingBox();
        const noteBox = await page.locator('#turn').boundingBox();
        const rowBox = await page.locator('#keyrow').boundingBox();
        assert.ok(noteBox.y >= screenBox.y + screenBox.height && noteBox.y + noteBox.height <= rowBox.y + 0.5,
          `between the screen and the key row: ${JSON.stringify([screenBox, noteBox, rowBox])}`);
        assert.ok(noteBox.x >= 0 && noteBox.x + noteBox.width <= viewport.width, 'within the width');
        assert.match(await page.textContent('#turn'), /Turn the phone on its side for larger text/);
        await page.tap('#turn-away');
        assert.ok(!(await noteShown(page)), 'closed');
        assert.equal(await page.evaluate(() => document.activeElement.id), 'keys');
        // Closed for the page's life: turning the phone and back does not bring it again.
        await page.setViewportSize({ width: viewport.height, height: viewport.width });
        await page.setViewportSize(viewport);
        assert.ok(!(await noteShown(page)));
      });
    }
  });

  test('on its side, and on a computer, there is no note; pinch zoom is left to the visitor', async () => {
    await withPage({ ...phone, viewport: { width: 844, height: 390 } }, async (page) => {
      assert.ok(!(await noteShown(page)));
      const viewport = await page.getAttribute('meta[name=viewport]', 'content');
      assert.doesNotMatch(viewport, /user-scalable|maximum-scale/);
    });
    await withPage({ viewport: { width: 500, height: 900 } }, async (page) => assert.ok(!(await noteShown(page))));
  });
});

describe('the screen', () => {
  // A seam shows where a run's background stops short of its row's edge, or
  // between rows of a height that ends inside a device pixel.
  test('rows meet, whole device pixels high, and runs fill them, at any size and zoom', async () => {
    for (const [width, height] of [[1280, 800], [1366, 768], [390, 844], [1000, 613]]) {
      for (const deviceScaleFactor of [1, 1.25, 1.5, 2, 2.625]) {
        await withPage({ viewport: { width, height }, deviceScaleFactor }, async (page) => {
          const faults = await page.evaluate(() => {
            const ratio = devicePixelRatio, found = [];
            const boxes = [...document.querySelectorAll('.row')].map((row) => row.getBoundingClientRect());
            boxes.forEach((box, i) => {
              const pixels = box.height * ratio;
              if (Math.abs(pixels - Math.round(pixels)) > 0.05) found.push(`row ${i + 1} is ${pixels} pixels high`);
              if (i > 0 && Math.abs(box.top - boxes[i - 1].bottom) > 0.01) found.push(`gap above row ${i + 1}`);
            });
            for (const span of document.querySelectorAll('.row > span')) {
              const box = span.getBoundingClientRect(), row = span.parentElement.getBoundingClientRect();
              if (Math.abs(box.top - row.top) > 0.01 || Math.abs(box.bottom - row.bottom) > 0.01) {
                found.push(`a run of ${span.textContent.length} short of its row`);
              }
            }
            return found;
          });
          assert.deepEqual(faults, [], `${width} x ${height} at ${deviceScaleFactor}`);
        });
      }
    }
  });
});

describe('the screen, drawn', () => {
  // The brightest pixel of each stretch [left, right] of a pixel row y, from
  // a screenshot drawn into a canvas of the page.
  async function brightness(page, points) {
    const png = (await page.screenshot({ scale: 'device' })).toString('base64');
    return page.evaluate(async ([data, points]) => {
      const image = new Image();
      image.src = 'data:image/png;base64,' + data;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const pixels = context.getImageData(0, 0, image.width, image.height).data;
      const at = (x, y) => pixels[(y * image.width + x) * 4];
      return points.map(([left, right, y]) => {
        let most = 0;
        for (let x = left; x <= right; x++) most = Math.max(most, at(x, y));
        return most;
      });
    }, [png, points]);
  }

  // A box's vertical side is one unbroken line from the row of its top
  // corner through the row of its bottom one, where the rows' heights are
  // rounded to device pixels and its glyphs' ends are not.
  test('a box\'s sides are unbroken lines across rows, at any size and zoom', async () => {
    for (const [width, height, deviceScaleFactor] of [[1366, 768, 1], [1280, 800, 1], [1280, 800, 1.25],
      [1000, 613, 1], [390, 844, 3], [412, 915, 2.625]]) {
      await withPage({ viewport: { width, height }, deviceScaleFactor }, async (page) => {
        await type(page, [...workedExample, 'Q']);
        assert.match((await screenRows(page))[1], /^│ {2}Thanks for trying ZANTO LITE! {3}│/);
        const sides = await page.evaluate(() => {
          const box = document.getElementById('screen').getBoundingClientRect();
          const rows = [...document.querySelectorAll('.row')].map((row) => row.getBoundingClientRect());
          const cell = box.width / 80, ratio = devicePixelRatio;
          return [0, 35].map((column) => {
            // The middle half of the cell, where its vertical line is.
            const left = Math.round((box.x + (column + 0.25) * cell) * ratio);
            const right = Math.round((box.x + (column + 0.75) * cell) * ratio);
            const points = [];
            // Across both meetings of rows, short of the corners' bends.
            const top = Math.ceil((rows[1].top - rows[0].height / 4) * ratio);
            const bottom = Math.floor((rows[2].top + rows[2].height / 4) * ratio);
            for (let y = top; y <= bottom; y++) points.push([left, right, y]);
            return points;
          });
        });
        for (const points of sides) {
          const dark = (await brightness(page, points)).map((value, i) => [points[i][2], value])
            .filter(([, value]) => value < 128);
          assert.deepEqual(dark, [], `${width} x ${height} at ${deviceScaleFactor}, x ${points[0][0]}`);
        }
      });
    }
  });
});

describe('the browser\'s own print', () => {
  // Ctrl+P is the browser's: it prints the page, which is the screen as it
  // stands, on the paper's width and in black on white.
  test('prints the screen whole, on one page, black on white, without the foot line', () =>
    withPage({ viewport: { width: 1280, height: 800 } }, async (page) => {
      await type(page, workedExample);
      await page.emulateMedia({ media: 'print' });
      const faults = await page.evaluate(() => {
        const found = [];
        const screen = document.querySelector('.row').getBoundingClientRect();
        // A4 at 96 px to the inch less a centimetre on each side.
        if (screen.width > 794 - 2 * 38) found.push(`the screen is ${screen.width} px wide`);
        for (const span of document.querySelectorAll('.row > span')) {
          const style = getComputedStyle(span);
          const [r, g, b] = style.color.match(/\d+/g).map(Number);
          if (0.3 * r + 0.59 * g + 0.11 * b > 100) found.push(`"${span.textContent.trim()}" in ${style.color}`);
          if (style.backgroundColor !== 'rgba(0, 0, 0, 0)') found.push(`"${span.textContent.trim()}" on ${style.backgroundColor}`);
        }
        for (const id of ['foot', 'keyrow', 'cursor']) {
          if (getComputedStyle(document.getElementById(id)).display !== 'none') found.push(`#${id} printed`);
        }
        return found;
      });
      assert.deepEqual(faults, []);
      const pdf = (await page.pdf({ format: 'A4' })).toString('latin1');
      assert.equal(pdf.match(/\/Type\s*\/Page\b/g).length, 1, 'one page');
    }));
});

describe('the end of a run and screen readers', () => {
  test('the end bar stands apart from the screen after Quit and after *Break*', () => withPage({}, async (page) => {
    await type(page, [...workedExample, 'Q', 'x']);
    const screenBox = await page.locator('#screen').boundingBox();
    assert.ok(!boxesMeet(await page.locator('#ended').boundingBox(), screenBox));
    await page.keyboard.press('Enter');
    await idle(page);
    // *Break* at the Zero entry.
    await type(page, [...workedExample, 'C', 'Z']);
    await page.keyboard.press('Control+c');
    await idle(page);
    assert.match((await screenRows(page))[22], /Zero @ \*Break\*/);
    assert.ok(!boxesMeet(await page.locator('#ended').boundingBox(), screenBox));
  }));

  test('the live region says each prompt, a refusal and the menu, once', () => withPage({}, async (page) => {
    await listen(page);
    const steps = [
      ...saidUpToTheMenu,
      ['C', ['Change: [M]etro [R]ange [Z]ero re[S]tart [ESC]']],
      ['Z', ['Zero @']],
      ['75\r', ['Use listed Rg', 'Change: [M]etro [R]ange [Z]ero re[S]tart [ESC]']],
      ['Z', ['Zero @']],
    ];
    await page.waitForFunction(() => document.getElementById('said').textContent !== '');
    assert.match(await page.textContent('#said'), /^Identifier \[Typical Firearm\]$/);
    for (const [keys, expected] of steps) {
      await type(page, [keys]);
      assert.deepEqual(await announced(page), expected, JSON.stringify(keys));
    }
    // Typing at an entry is echoed by the edit field, which holds the entry.
    await type(page, ['10']);
    assert.deepEqual(await announced(page), []);
    assert.equal(await page.inputValue('#keys'), '10');
  }));

  test('axe finds nothing on any screen', () => withPage({}, async (page) => {
    const check = async (what) => assert.deepEqual(await axeViolations(page), [], what);
    await check('title');
    await type(page, ['\r', '.5']);
    await check('an entry');
    await type(page, ['\r150\r', 'Y', '\r', '2800\r']);
    await check('the table');
    await type(page, ['P']);
    await page.waitForFunction(() => window.printDialogs === 1);
    await page.emulateMedia({ media: 'print' });
    await check('the print view');
    await page.emulateMedia({ media: 'screen' });
    await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
    await type(page, ['C']);
    await check('the Change menu');
    await type(page, ['Z']);
    await check('the Zero entry');
    await page.keyboard.press('Control+c');
    await idle(page);
    await check('the end after *Break*');
    await page.keyboard.press('Enter');
    await type(page, [...workedExample, 'Q']);
    await check('the exit screen');
    await type(page, ['x']);
    await check('the end after Quit');
  }));

  test('axe finds nothing on a phone either, key row and end bar included', () => withPage(phone, async (page) => {
    assert.deepEqual(await axeViolations(page), [], 'title');
    await page.tap('#keyrow [data-key=c]');
    await idle(page);
    assert.deepEqual(await axeViolations(page), [], 'the end');
  }));
});

describe('installed', () => {
  test('from a web server it installs and, after one visit, runs offline', async () => {
    const site = await serveSite();
    const profile = mkdtempSync(path.join(os.tmpdir(), 'zanto-profile-'));
    const context = await launchWithProfile(profile, { viewport: { width: 1040, height: 700 } });
    let stopped = false;
    try {
      const page = await context.newPage();
      const problems = [];
      page.on('pageerror', (error) => problems.push(error.message));
      await page.goto(site.url);
      await idle(page);
      await page.evaluate(() => navigator.serviceWorker.ready);
      const session = await context.newCDPSession(page);
      assert.deepEqual((await session.send('Page.getInstallabilityErrors')).installabilityErrors, []);
      assert.deepEqual((await session.send('Page.getAppManifest')).errors, []);
      await site.close();
      stopped = true;
      await page.reload();
      await idle(page);
      assert.match((await screenRows(page))[7], /^Identifier/);
      await type(page, workedExample);
      const rows = await screenRows(page);
      expectedTable.forEach((line, i) => assert.equal(rows[i].trimEnd(), line, `row ${i + 1}`));
      assert.deepEqual(problems, []);
    } finally {
      if (!stopped) await site.close();
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    }
  });
});
