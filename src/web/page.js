// The page's half of the web backend: draws the cells the program presents,
// hands keyboard events to it, wakes its waits, shows the print view and the
// end of a run. The program calls these through window.zantoPage.
'use strict';
(() => {
  const ROWS = 25, COLUMNS = 80, LINE = 1.17;
  const CURSOR_SHAPES = ['hidden', 'underline', 'halfBlock'];
  const screen = document.getElementById('screen');
  const cursor = document.getElementById('cursor');
  const endedBar = document.getElementById('ended');
  const endedText = document.getElementById('ended-text');
  const restartButton = document.getElementById('restart');
  const hiddenInput = document.getElementById('keys');
  const printView = document.getElementById('print');

  // One box per row, holding a span for each run of cells of one colour and
  // a line end after every row but the last: the element's text is the 25
  // rows of 80 characters. A row is redrawn only when one of its cells
  // changed, and each row is its own contained box, so that a key costs the
  // layout and paint of one short row, not of the whole screen's cells
  // (about 2 ms a frame against 20 in software rendering).
  const rows = [];
  for (let row = 0; row < ROWS; row++) {
    const line = document.createElement('div');
    line.className = 'row';
    line.textContent = ' '.repeat(COLUMNS) + (row < ROWS - 1 ? '\n' : '');
    rows.push(line);
    screen.appendChild(line);
  }
  const shown = new Int32Array(ROWS * COLUMNS).fill(0x0720);

  let glyphs = null;
  let wake = null;            // resolves the program's current wait for a key
  let restart = null;         // resolves the wait for a new start after the end
  let keyTime = null;         // when the last key the program took arrived
  let running = false;
  let audio = null;

  // After the frame that shows a change has been painted.
  const afterPaint = (then) => requestAnimationFrame(() => setTimeout(then, 0));

  const page = window.zantoPage = {
    // Read by the tests and the benchmark.
    titleDrawn: null, keyLatencies: [], presents: 0, prints: 0, status: null, waiting: false,

    start(table) {
      glyphs = Array.from(table, (code) => String.fromCodePoint(code));
      running = true;
    },

    present(packed, row, column, shape) {
      for (let line = 0; line < ROWS; line++) {
        const first = line * COLUMNS, last = first + COLUMNS;
        let changed = false;
        for (let i = first; i < last && !changed; i++) changed = packed[i] !== shown[i];
        if (changed) drawRow(line, packed.subarray(first, last));
      }
      const name = CURSOR_SHAPES[shape];
      cursor.hidden = name === 'hidden';
      if (!cursor.hidden) {
        const at = (row - 1) * COLUMNS + (column - 1);
        cursor.className = name + ' f' + ((shown[at] >> 8) & 15);
        cursor.style.left = (column - 1) + 'ch';
        const height = name === 'underline' ? 0.16 : LINE / 2;
        cursor.style.top = (row * LINE - height) + 'em';
      }
      page.presents++;
      if (page.titleDrawn === null) {
        page.titleDrawn = -1;
        afterPaint(() => { page.titleDrawn = performance.now(); });
      }
      if (keyTime !== null) {
        const since = keyTime;
        keyTime = null;
        afterPaint(() => page.keyLatencies.push(performance.now() - since));
      }
    },

    waitForKey(timeoutMs) {
      return new Promise((resolve) => {
        let timer = null;
        page.waiting = timeoutMs < 0;  // idle until a key: the screen is final
        wake = () => { wake = null; page.waiting = false; clearTimeout(timer); resolve(); };
        if (timeoutMs >= 0) timer = setTimeout(wake, timeoutMs);
      });
    },

    ended(status) {
      running = false;
      page.status = status;
      endedText.textContent = endMessage(status) + ' Press Enter or';
      endedBar.hidden = false;
      return new Promise((resolve) => {
        restart = () => {
          restart = null;
          endedBar.hidden = true;
          page.status = null;
          running = true;
          resolve();
        };
      });
    },

    beep() {
      try {
        audio = audio || new AudioContext();
        const tone = audio.createOscillator();
        const level = audio.createGain();
        tone.type = 'square';
        tone.frequency.value = 800;
        level.gain.value = 0.05;
        tone.connect(level).connect(audio.destination);
        tone.start();
        tone.stop(audio.currentTime + 0.15);
      } catch (e) {
        // A page without sound still runs.
      }
    },

    // The printer's lines, a form feed between pages. A page of blank lines
    // after the last form feed is the paper's end and is not printed.
    print(text) {
      const pages = text.split('\f');
      if (pages.length > 1 && pages[pages.length - 1].trim() === '') pages.pop();
      printView.replaceChildren(...pages.map((lines) => {
        const pre = document.createElement('pre');
        pre.textContent = lines;
        return pre;
      }));
      page.prints++;
      document.body.classList.add('printing');
      // After the program has gone back to its menu and waits.
      setTimeout(() => window.print(), 0);
    },
  };

  function drawRow(row, values) {
    shown.set(values, row * COLUMNS);
    const runs = [];
    for (let start = 0; start < COLUMNS;) {
      const look = values[start] >> 8;
      let text = '';
      let end = start;
      for (; end < COLUMNS && values[end] >> 8 === look; end++) text += glyphs[values[end] & 0xff];
      const span = document.createElement('span');
      span.className = 'f' + (look & 15) + ' b' + ((look >> 4) & 7) + (look & 0x80 ? ' k' : '');
      span.textContent = text;
      runs.push(span);
      start = end;
    }
    if (row < ROWS - 1) runs.push('\n');
    rows[row].replaceChildren(...runs);
  }

  function endMessage(status) {
    if (status === 0) return 'ZANTO Lite has ended.';
    if (status === 255) return 'ZANTO Lite stopped on the Illegal function call shown.';
    return 'ZANTO Lite stopped on an internal error (' + status + ').';
  }

  function giveKey(key, shift, ctrl, alt, meta) {
    const taken = Module.ccall('zanto_key', 'number',
      ['string', 'number', 'number', 'number', 'number'], [key, shift, ctrl, alt, meta]);
    if (taken && wake) wake();
    return taken !== 0;
  }

  document.addEventListener('keydown', (event) => {
    if (!glyphs || event.isComposing) return;
    if (!running) {
      if (event.key === 'Enter' && restart) {
        event.preventDefault();
        restart();
      }
      return;
    }
    // Ctrl-C copies a selection; without one it is the program's *Break*.
    if (event.ctrlKey && event.key.toLowerCase() === 'c' && String(window.getSelection()) !== '') return;
    if (giveKey(event.key, +event.shiftKey, +event.ctrlKey, +event.altKey, +event.metaKey)) {
      event.preventDefault();
      // Measured from the event's own time, which includes any wait to dispatch it.
      keyTime = event.timeStamp;
    }
  }, true);

  // On-screen keyboards often send characters only as input, not as key events.
  hiddenInput.addEventListener('input', () => {
    if (running) for (const ch of hiddenInput.value) giveKey(ch, 0, 0, 0, 0);
    hiddenInput.value = '';
  });
  const showKeyboard = () => hiddenInput.focus({ preventScroll: true });
  document.getElementById('keyboard').addEventListener('click', showKeyboard);
  screen.addEventListener('pointerup', (event) => {
    if (event.pointerType === 'touch' && String(window.getSelection()) === '') showKeyboard();
  });
  restartButton.addEventListener('click', () => { if (restart) restart(); });
  window.addEventListener('afterprint', () => document.body.classList.remove('printing'));
})();

// The program's own settings: it prints nothing to the console, and its
// runtime errors end the run like the terminal build's internal error.
var Module = {
  print() {},
  printErr() {},
  onAbort() { zantoPage.ended(70); },
};
