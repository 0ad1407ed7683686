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

  // One span per cell, a line end after each row but the last: the element's
  // text is the 25 rows of 80 characters.
  const cells = [];
  for (let row = 0; row < ROWS; row++) {
    for (let col = 0; col < COLUMNS; col++) {
      const span = document.createElement('span');
      span.textContent = ' ';
      span.className = 'f7 b0';
      cells.push(span);
      screen.appendChild(span);
    }
    if (row < ROWS - 1) screen.appendChild(document.createTextNode('\n'));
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
      for (let i = 0; i < packed.length; i++) {
        const value = packed[i];
        if (value === shown[i]) continue;
        shown[i] = value;
        const span = cells[i];
        span.textContent = glyphs[value & 0xff];
        span.className = 'f' + ((value >> 8) & 15) + ' b' + ((value >> 12) & 7) + (value & 0x8000 ? ' k' : '');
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
    const at = performance.now();
    if (giveKey(event.key, +event.shiftKey, +event.ctrlKey, +event.altKey, +event.metaKey)) {
      event.preventDefault();
      keyTime = at;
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
