// The path beside the screen in every engine: there while a table stands,
// under the screen, never over it; its line through the zero-data
// values of each new table and zero; its saved files zanto-table's own bytes
// for the same answers; only the browser's print prints it.
//   ZANTO_ENGINES=firefox node --test tests/web/plot.test.mjs   one engine
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { engineIdle, engineNames, engineRows, engineType, startEngine, withEnginePage } from './engines.mjs';
import { axeViolations, nativeBuild, workedExample } from './support.mjs';

const zantoTable = (args) => execFileSync(path.join(nativeBuild, 'zanto-table'), args);

// A load typed at the prompts, then Change commands, with zanto-table's
// options for the table each step leaves on the screen.
const WORKED = ['--bc', '.5', '--weight', '150', '--velocity', '2800'];
const VARMINT = ['--name', 'Varmint, 22-250', '--bc', '.221', '--weight', '55.5', '--velocity', '3680',
  '--temperature', '41', '--pressure', '29.1', '--altitude', '500', '--range', '1000'];
const steps = [
  { what: 'the worked example', keys: workedExample, options: WORKED },
  { what: 'a new zero', keys: ['CZ300\r'], options: [...WORKED, '--zero', '300'] },
  { what: 'new conditions', keys: ['CM20\r26\r3000\r'], options: [...WORKED, '--zero', '300', '--temperature', '20', '--pressure', '26', '--altitude', '3000'] },
  { what: 'a 1000-yard load with a comma in its name', keys: ['CSVarmint, 22-250\r.221\r55.5\rN41\r29.1\r500\r1000\r3680\r'], options: VARMINT },
  { what: 'its zero at 700 yards', keys: ['CZ700\r'], options: [...VARMINT, '--zero', '700'] },
];

const shownCount = (page) => page.evaluate(() => zantoPlot.shown);
// Types the keys and waits for the plot the table they end on brings.
async function typeTable(page, keys) {
  const before = await shownCount(page);
  await engineType(page, keys);
  await page.waitFor((n) => zantoPlot.shown > n, before);
}

// The plot's line as yards and inches, read back through its tick labels,
// and the zero mark's range.
const plotted = (page) => page.evaluate(() => {
  const svg = document.querySelector('#path-plot svg');
  const labels = (anchor) => [...svg.querySelectorAll(`text[text-anchor="${anchor}"]`)]
    .filter((t) => /^-?\d+(\.\d+)?$/.test(t.textContent))
    .map((t) => [Number(t.textContent), Number(t.getAttribute(anchor === 'middle' ? 'x' : 'y'))]);
  const line = (pairs) => {
    const [[v0, p0], [v1, p1]] = [pairs[0], pairs.at(-1)];
    return (p) => v0 + (p - p0) * (v1 - v0) / (p1 - p0);
  };
  const yards = line(labels('middle')), inches = line(labels('end').map(([v, y]) => [v, y - 5]));
  const points = svg.querySelector('path.load').getAttribute('d').trim().split(/\s*[ML]\s*/).filter(Boolean)
    .map((pair) => pair.split(',').map(Number)).map(([x, y]) => [yards(x), inches(y)]);
  const zero = yards(Number(svg.querySelector('circle.zero').getAttribute('cx')));
  return { points, zero, inchesPerUnit: Math.abs(inches(1) - inches(0)) };
});

// The screen's zero-data block: each range and its path.
function zeroData(rows) {
  const rg = rows.findIndex((row) => row.startsWith('Rg'));
  const ranges = rows[rg].slice(2).match(/\d+/g).map(Number);
  // A long path meets the one before it: each has two decimals.
  const paths = rows[rg + 1].slice(2).match(/-?\d+\.\d\d/g).map(Number);
  return { ranges, paths };
}

const savedFiles = (page) => page.evaluate(async () => {
  const files = {};
  for (const kind of ['text', 'csv', 'svg']) {
    const link = document.getElementById('save-' + kind);
    const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
    let binary = '';
    for (const byte of bytes) binary += String.fromCharCode(byte);
    files[kind] = { name: link.download, label: link.getAttribute('aria-label'), base64: btoa(binary) };
  }
  return files;
});

const boxes = (page) => page.evaluate(() => Object.fromEntries(['frame', 'foot', 'path'].map((id) => {
  const element = document.getElementById(id);
  return [id, element.hidden || getComputedStyle(element).display === 'none' ? null : element.getBoundingClientRect().toJSON()];
})));

for (const name of engineNames) {
  describe(`the path beside the screen in ${name}`, () => {
    let engine;
    before(async () => { engine = await startEngine(name); });
    after(async () => { await engine?.close(); });

    const withPage = (options, body) => withEnginePage(engine, options, body);

    test('hidden until the first table, then under the screen and its foot line, while a table stands', () =>
      withPage({}, async (page) => {
        assert.equal((await boxes(page)).path, null, 'no plot on the title screen');
        await engineType(page, workedExample.slice(0, -1));
        assert.equal((await boxes(page)).path, null, 'no plot while the entries are typed');
        const before = (await boxes(page)).frame;
        await typeTable(page, workedExample.slice(-1));
        const { frame, foot, path: plot } = await boxes(page);
        assert.ok(plot, 'shown after the table');
        assert.ok(plot.top >= frame.bottom && plot.top >= foot.bottom - 0.5, `under the screen and the foot: ${JSON.stringify({ frame, foot, plot })}`);
        // A scroll bar may take its width from the window, nothing more.
        assert.ok(frame.width >= before.width - 20 && frame.height >= before.height - 20, `the screen kept its size: ${JSON.stringify({ before, frame })}`);
        const onTop = await page.evaluate(() => {
          const box = document.getElementById('frame').getBoundingClientRect();
          const inside = (x, y) => document.getElementById('frame').contains(document.elementFromPoint(x, y));
          return [[0.02, 0.02], [0.98, 0.02], [0.5, 0.5], [0.02, 0.98], [0.98, 0.98]]
            .every(([fx, fy]) => inside(box.left + fx * box.width, box.top + fy * box.height));
        });
        assert.ok(onTop, 'nothing lies over the screen');
        assert.deepEqual(await axeViolations(page), [], 'axe finds nothing with the plot shown');
        const named = await page.evaluate(() => {
          const svg = document.querySelector('#path-plot svg');
          return [svg.getAttribute('role'), document.getElementById(svg.getAttribute('aria-labelledby')).textContent,
            document.getElementById(svg.getAttribute('aria-describedby')).textContent.slice(0, 24),
            document.getElementById('path-save').textContent];
        });
        assert.deepEqual(named, ['img', 'Path of the bullet above the line of sight', 'Inches above (positive) ',
          'Save table as text / CSV / SVG']);
        // Tab and Shift+Tab, elsewhere the program's, move between the links.
        await page.evaluate(() => document.getElementById('save-text').focus());
        const focused = [];
        for (const key of ['Tab', 'Tab', 'Shift+Tab']) {
          await page.press(key);
          focused.push(await page.evaluate(() => document.activeElement.id));
        }
        assert.deepEqual(focused, ['save-csv', 'save-svg', 'save-csv']);
        await page.evaluate(() => document.getElementById('keys').focus());
        // It goes with the table from the screen, and a new run has none.
        await engineType(page, ['CM']);
        assert.equal((await boxes(page)).path, null, 'not while new conditions are typed');
        await typeTable(page, ['60\r30\r0\r']);
        assert.ok((await boxes(page)).path, 'back with the new table');
        await engineType(page, ['Q', 'x']);
        assert.equal((await boxes(page)).path, null, 'not with the exit screen');
        await page.press('Enter');
        await engineIdle(page);
        assert.equal((await boxes(page)).path, null, 'a new run has no table yet');
        assert.equal(await page.evaluate(() => document.querySelector('#path-plot svg')), null, 'nor its plot');
      }));

    test('the plot passes through the zero-data values and the files are zanto-table\'s, for each table and zero', () =>
      withPage({}, async (page) => {
        for (const step of steps) {
          await typeTable(page, step.keys);
          const { ranges, paths } = zeroData(await engineRows(page));
          const { points, zero, inchesPerUnit } = await plotted(page);
          // The screen shows the path to two places; the plot's units to two places as well.
          const near = 0.0051 + 0.006 * inchesPerUnit;
          ranges.forEach((range, i) => {
            const found = points.find(([yd, inch]) => Math.abs(yd - range) < 0.05 && Math.abs(inch - paths[i]) <= near);
            assert.ok(found, `${step.what}: a point at ${range} yards, ${paths[i]} inches, among ${JSON.stringify(points)}`);
          });
          assert.ok(points.every(([yd], i) => i === 0 || yd > points[i - 1][0]), `${step.what}: nearest first`);
          // The middle of the table unless a zero range was given.
          const at = step.options.indexOf('--zero');
          const bright = at >= 0 ? Number(step.options[at + 1]) : step.options.includes('--range') ? 500 : 250;
          assert.ok(Math.abs(zero - bright) < 0.05, `${step.what}: the zero marked at ${bright}, not ${zero}`);

          const files = await savedFiles(page);
          const stem = step.options.includes('--name') ? 'varmint-22-250-1000yd' : 'typical-firearm-500yd';
          for (const [kind, ext, format] of [['text', '.txt', 'text'], ['csv', '.csv', 'csv'], ['svg', '.svg', 'svg']]) {
            const expected = zantoTable([...step.options, '--format', format]);
            assert.equal(Buffer.from(files[kind].base64, 'base64').toString('latin1'), expected.toString('latin1'),
              `${step.what}: the ${kind} file`);
            assert.equal(files[kind].name, stem + ext);
            assert.equal(files[kind].label, `Save table as ${kind === 'text' ? 'text' : kind.toUpperCase()}`);
          }
        }
      }));

    // As the engine prints the page, to PDF, read back as text.
    test('the program\'s Print prints its report alone; the browser\'s print has the plot without the links', {
      skip: name === 'webkit' && 'WebKitWebDriver has no print command',
    }, () => withPage({}, async (page) => {
        await typeTable(page, workedExample);
        const printed = async () => execFileSync('pdftotext', ['-layout', '-', '-'], { input: await page.pdf({ format: 'A4' }) }).toString();
        const pages = execFileSync('pdfinfo', ['-'], { input: await page.pdf({ format: 'A4' }) }).toString().match(/^Pages:\s+(\d+)/m)[1];
        assert.equal(pages, '1', 'the screen and the plot on one page of A4');
        const own = await printed();
        assert.match(own, /Path of the bullet above the line of sight/, 'the browser\'s print: the plot');
        assert.match(own, /Next: \[C\]hange \[P\]rint \[Q\]uit/, 'and the screen');
        assert.doesNotMatch(own, /Save table as/, 'without the links');
        await page.press('P');
        await page.waitFor(() => window.printDialogs === 1);
        const report = await printed();
        assert.match(report, /Tj +0\.00 +2\.51 +3\.85/, 'the program\'s Print: the report');
        assert.doesNotMatch(report, /Path of the bullet|Save table as|Next:/, 'alone');
    }));
  });
}
