// The page's half of the web backend: draws the cells the program presents,
// hands keys to it (keyboard, paste, a phone's keyboard and input methods,
// the key row), wakes its waits, tells a screen reader what it asks, shows
// the print view and the end of a run. The program calls these through
// window.zantoPage.
'use strict';
(() => {
  const ROWS = 25, COLUMNS = 80, LINE = 1.17, ADVANCE = 0.602;
  // Shares of the window, so that a zoom, which shrinks the window in CSS
  // pixels, leaves the screen as large on the display: the room kept for the
  // focus ring around the screen (at least its own 2 px and 1 px gap, as
  // page.css draws it) and the foot line's room under it. What the foot line
  // holds is made smaller to fit, never the screen.
  const RING = 3, RING_SHARE = 1 / 75, FOOT_SHARE = 0.05;
  // The smallest the foot line's text is made (of its own size) to fit.
  const FOOT_LEAST = 0.3;
  // A paste is typed as keys, as a terminal does; more than four full
  // entries' worth is not meant for the program.
  const PASTE_LIMIT = 1024;
  const CURSOR_SHAPES = ['hidden', 'underline', 'halfBlock'];
  const $ = (id) => document.getElementById(id);
  const frame = $('frame'), screen = $('screen'), cursor = $('cursor');
  const endedText = $('ended-text'), restartButton = $('restart'), keysField = $('keys');
  const keyRow = $('keyrow'), said = $('said'), printView = $('print'), foot = $('foot');

  // One box per row, holding a span for each run of cells of one colour and
  // a line end after every row but the last: the element's text is the 25
  // rows of 80 characters. A row is redrawn only when one of its cells
  // changed, and each row is its own contained box, so that a key costs the
  // layout and paint of one short row, not of the whole screen's cells.
  const rows = [];
  for (let row = 0; row < ROWS; row++) {
    const line = document.createElement('div');
    line.className = 'row';
    line.textContent = ' '.repeat(COLUMNS) + (row < ROWS - 1 ? '\n' : '');
    rows.push(line);
    screen.appendChild(line);
  }
  const shown = new Int32Array(ROWS * COLUMNS).fill(0x0720);
  const rowTops = new Float64Array(ROWS + 1);

  let glyphs = null;
  let wake = null;            // resolves the program's current wait for a key
  let restart = null;         // resolves the wait for a new start after the end
  let keyTime = null;         // when the last key the program took arrived
  let running = false;
  let audio = null;
  let keyName = 0;            // the program's buffer for a key's name
  let composing = false;
  let where = { row: 1, column: 1, shape: 0 };

  const keep = (list, value) => {
    list.push(value);
    if (list.length > 1000) list.shift();
  };

  // After the frame that shows a change has been painted.
  const afterPaint = (then) => requestAnimationFrame(() => setTimeout(then, 0));

  const page = window.zantoPage = {
    // Read by the tests and the benchmark.
    // The key timings hold the last 1000 keys; keysPainted counts them all.
    titleDrawn: null, keyLatencies: [], keyWork: [], keysPainted: 0, presents: 0, prints: 0,
    status: null, waiting: false, cursor: null,

    start(table) {
      glyphs = Array.from(table, (code) => String.fromCodePoint(code));
      keyName = Module._zanto_key_name();
      running = true;
    },

    present(packed, row, column, shape) {
      for (let line = 0; line < ROWS; line++) {
        const first = line * COLUMNS, last = first + COLUMNS;
        let changed = false;
        for (let i = first; i < last && !changed; i++) changed = packed[i] !== shown[i];
        if (changed) drawRow(line, packed.subarray(first, last));
      }
      where = page.cursor = { row, column, shape };
      placeCursor();
      page.presents++;
      if (page.titleDrawn === null) {
        page.titleDrawn = -1;
        afterPaint(() => {
          page.titleDrawn = performance.now();
          // Focusing lays the page out, cheaply once the first frame has.
          // Keys typed before reach the document's handler all the same.
          keysField.focus({ preventScroll: true });
          // A resize before the first fit came before its handler; a font
          // still loading at the first layout left the cells unmeasured.
          if (window.innerWidth !== firstView.width || window.innerHeight !== firstView.height ||
              roundsAdvances(screen.offsetWidth)) fit();
          else fitFoot();
        });
      }
      if (keyTime !== null) {
        // The page's own work for the key, then the wait for the frame that shows it.
        const since = keyTime;
        keyTime = null;
        keep(page.keyWork, performance.now() - since);
        afterPaint(() => {
          keep(page.keyLatencies, performance.now() - since);
          page.keysPainted++;
        });
      }
    },

    waitForKey(timeoutMs) {
      announce(timeoutMs >= 0);
      return new Promise((resolve) => {
        let timer = null;
        page.waiting = timeoutMs < 0;  // idle until a key: the screen is final
        wake = () => { wake = null; page.waiting = false; clearTimeout(timer); resolve(); };
        if (timeoutMs >= 0) timer = setTimeout(wake, timeoutMs);
      });
    },

    ended(status) {
      running = false;
      // The words of the last screen are gone with it; the end bar says itself.
      if (announce(true) === '') say('');
      page.status = status;
      endedText.textContent = endMessage(status) + ' Press Enter or';
      restartButton.hidden = false;
      document.body.classList.add('ended');
      fitFoot();
      // A touch screen's page may be scrolled to a row above it.
      if (touch) $('ended').scrollIntoView({ block: 'nearest' });
      return new Promise((resolve) => {
        restart = () => {
          restart = null;
          document.body.classList.remove('ended');
          fitFoot();
          restartButton.hidden = true;
          endedText.textContent = '';
          page.status = null;
          running = true;
          lastWait = null;
          entryStart = null;
          keysField.focus({ preventScroll: true });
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
      printing = true;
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

  function rowText(row) {
    let text = '';
    for (let i = row * COLUMNS; i < (row + 1) * COLUMNS; i++) text += glyphs[shown[i] & 0xff];
    return text;
  }

  // The cursor, and the edit field under it, at the cursor's cell. While an
  // entry waits the field holds the entry's text with its caret at the edit
  // position, so that a screen reader echoes typing as in any edit field.
  function placeCursor() {
    const { row, column, shape } = where;
    const name = CURSOR_SHAPES[shape];
    const top = rowTops[row - 1], height = rowTops[row] - top;
    cursor.hidden = name === 'hidden';
    if (!cursor.hidden) {
      const at = (row - 1) * COLUMNS + (column - 1);
      const size = name === 'underline' ? 0.16 : LINE / 2;
      // Shown at once where it moves to, then blinking.
      cursor.className = name + ' f' + ((shown[at] >> 8) & 15);
      blinkFrom = performance.now();
      cursor.style.left = (column - 1) + 'ch';
      cursor.style.top = 'calc(' + (top + height) + 'px - ' + size + 'em)';
    }
    if (!keysField.classList.contains('under-pointer')) {
      // In the screen's cells: the field's own ch is that of its 16 px font.
      keysField.style.left = 'calc(' + (column - 1) + ' * var(--cell))';
      keysField.style.top = top + 'px';
    }
    if (!composing) {
      const entry = !cursor.hidden && entryStart && entryStart.row === row ? entryStart : null;
      const text = entry ? rowText(row - 1).slice(entry.column - 1).trimEnd() : '';
      if (keysField.value !== text) keysField.value = text;
      const caret = entry ? Math.max(0, Math.min(column - entry.column, text.length)) : 0;
      if (keysField.selectionStart !== caret || keysField.selectionEnd !== caret) {
        keysField.setSelectionRange(caret, caret);
      }
    }
  }

  // Half a blink period on, half off, from the last time the cursor moved.
  const BLINK_MS = 530;
  let blinkFrom = 0;
  setInterval(() => {
    if (cursor.hidden) return;
    cursor.classList.toggle('off', Math.floor((performance.now() - blinkFrom) / BLINK_MS) % 2 === 1);
  }, BLINK_MS / 4);

  function endMessage(status) {
    if (status === 0) return 'ZANTO Lite has ended.';
    if (status === 255) return 'ZANTO Lite stopped on the Illegal function call shown.';
    return 'ZANTO Lite stopped on an internal error (' + status + ').';
  }

  // --- What a screen reader is told ---------------------------------------
  // When the program starts to wait, the polite live region says briefly
  // what changed: the prompt of an entry that begins (not the keys typed at
  // it, which the edit field echoes) and the headings of a new entry screen,
  // the line of a menu, a finished table, and a message the program shows (a
  // refusal, "Redo from start", a printer's state, *Break*). The rest of the
  // screen is there to be read row by row, and a finished table as a table.
  let lastWait = null;        // { row, entry, cells } of the last wait
  let entryStart = null;      // the cell where the waiting entry's text begins
  let enterSinceWait = false;
  let printing = false;       // the program has handed the page a print since its last wait
  // Words stay in the live region long enough to be taken up, then go:
  // kept, they would be read once more after the screen in browse mode.
  const SAID_MS = 3000;
  let saidTimer = null;

  function say(text) {
    clearTimeout(saidTimer);
    said.textContent = text;
    if (text !== '') saidTimer = setTimeout(() => { said.textContent = ''; }, SAID_MS);
  }

  // Rules, dot leaders, box pieces and the logo's square are not words.
  const speakable = (text) => text.replace(/[.\u2500-\u257f\u25a0]{2,}|[-=]{3,}|[\u2500-\u257f\u25a0]/g, ' ')
    .replace(/\s+/g, ' ').trim();

  // Parts said one after the other, each ended by a stop unless it ends in one
  // (or in a quote after one).
  const endsSentence = (text) => /[.,;:!?]["')\]]*$/.test(text);
  const sentences = (parts) => parts.filter((part) => part !== '')
    .reduce((text, part) => (text === '' ? part : text + (endsSentence(text) ? ' ' : '. ') + part), '');

  // Each row's stretch of cells that changed since the last wait, top to
  // bottom, and its text as a screen reader is to say it.
  function changes(before) {
    const found = [];
    for (let row = 0; row < ROWS; row++) {
      let first = -1, last = -1;
      for (let column = 0; column < COLUMNS; column++) {
        const i = row * COLUMNS + column;
        if ((before[i] & 0xff) !== (shown[i] & 0xff)) {
          if (first < 0) first = column;
          last = column;
        }
      }
      if (first >= 0) found.push({ row: row + 1, first, text: speakable(rowText(row).slice(first, last + 1)) });
    }
    return found;
  }

  // The screen's text as the sentences it holds: the rows of a paragraph
  // (between blank rows and rules) run on as one text.
  function screenText() {
    const paragraphs = [];
    let paragraph = '';
    for (let row = 0; row < ROWS; row++) {
      const line = speakable(rowText(row));
      if (line === '') {
        paragraphs.push(paragraph);
        paragraph = '';
      } else {
        paragraph += (paragraph === '' ? '' : ' ') + line;
      }
    }
    paragraphs.push(paragraph);
    return sentences(paragraphs);
  }

  // --- The table as a table -------------------------------------------------
  // The table on the screen, read from its cells: the rows above the column
  // headings, one row of values a range (a row too wide for its line goes on
  // under it), and the zero-data block under the rule with the " Zero Data "
  // caption. Kept in step with the screen at every wait; empty while the
  // screen shows no table.
  const tableView = $('table-view');
  // Below the screen, the place for what a table brings beside it; shown
  // while a table stands on the screen, and empty it takes no room.
  const pathView = $('path');
  const CAPTION = ' Zero Data ';
  // The fields of a row: whole numbers, then values with 2 and 3 decimals. A
  // value too wide for its field ("%" before it) can meet the next one.
  const FIELDS = [/^%?-?\d+/, /^%?-?\d+/, /^%?-?\d+/, /^%?-?\d+\.\d\d/, /^%?-?\d+\.\d\d/, /^%?-?\d+\.\d\d/, /^%?-?\d+\.\d\d\d/];
  const HEADINGS = ['Range (yards)', 'Velocity (feet per second)', 'Energy (foot-pounds)', 'Max. height (inches)',
    'Drop (inches)', 'Deflection (inches)', 'Time (seconds)'];
  let shownTable = '';        // the last table put in the view, as a key

  function captionRow() {
    for (let row = 1; row < ROWS - 2; row++) {
      let text = '';
      for (let i = row * COLUMNS + 33; i < row * COLUMNS + 44; i++) text += glyphs[shown[i] & 0xff];
      if (text === CAPTION && rowText(row + 1).startsWith('Rg') && rowText(row + 2).startsWith('Tj')) return row;
    }
    return -1;
  }

  function readTable() {
    const rule = captionRow();
    if (rule < 0) return null;
    let headings = -1;
    for (let row = rule - 1; row >= 0 && headings < 0; row--) {
      if (rowText(row).startsWith('        Range  R e m a i n i n g')) headings = row;
    }
    if (headings < 0) return null;
    const about = [];
    for (let row = 0; row < headings - 1; row++) about.push(speakable(rowText(row)));
    const rows = [];
    for (let row = headings + 3; row < rule; row++) {
      const text = rowText(row);
      if (text.slice(0, 13).trim() !== '' || rows.length === 0) rows.push(text);
      else rows[rows.length - 1] += ' ' + text;
    }
    const values = rows.map((text) => {
      const found = [];
      let rest = text.trimStart();
      for (const field of FIELDS) {
        const match = field.exec(rest);
        if (!match) break;
        found.push(match[0]);
        rest = rest.slice(match[0].length).trimStart();
      }
      return found;
    });
    const ranges = rowText(rule + 1).slice(2).match(/%?-?\d+/g) ?? [];
    const paths = rowText(rule + 2).slice(2).match(/%?-?\d+\.\d\d/g) ?? [];
    // The zero range is the one range written bright.
    let zero = null;
    for (let column = 2; column < COLUMNS && zero === null; column++) {
      const cell = shown[(rule + 1) * COLUMNS + column];
      if (((cell >> 8) & 15) === 15 && /\d/.test(glyphs[cell & 0xff])) {
        zero = rowText(rule + 1).slice(column).match(/^\d+/)[0];
      }
    }
    return { about: sentences(about), values, ranges, paths, zero, last: values.length ? values[values.length - 1][0] : '' };
  }

  function showTable(table) {
    const key = table ? JSON.stringify(table) : '';
    if (key === shownTable) return;
    shownTable = key;
    pathView.hidden = !table;
    if (!table) {
      tableView.replaceChildren();
      tableView.hidden = true;
      return;
    }
    const cell = (tag, text, scope) => {
      const element = document.createElement(tag);
      element.textContent = text;
      if (scope) element.scope = scope;
      return element;
    };
    const line = (cells) => {
      const row = document.createElement('tr');
      row.append(...cells);
      return row;
    };
    const element = document.createElement('table');
    const caption = document.createElement('caption');
    caption.textContent = `Table for ${table.last} yards: ${table.about}` +
      (endsSentence(table.about) ? ' ' : '. ') + 'Deflection in a 10 mph crosswind' +
      (table.zero ? `; path relative to the line of sight for a zero at ${table.zero} yards.` : '.');
    const head = document.createElement('thead');
    head.append(line([...HEADINGS, 'Path (inches)'].map((text) => cell('th', text, 'col'))));
    const body = document.createElement('tbody');
    body.append(...table.values.map((values, i) => line([
      cell('th', values[0] ?? '', 'row'), ...values.slice(1).map((value) => cell('td', value)),
      ...Array.from({ length: Math.max(0, 7 - values.length) }, () => cell('td', '')), cell('td', table.paths[i] ?? ''),
    ])));
    element.append(caption, head, body);
    tableView.replaceChildren(element);
    tableView.hidden = false;
  }

  // What a new table or a new zero is said as, or nothing.
  function tableNews(before, table) {
    if (!table) return '';
    if (!before || before.about !== table.about || JSON.stringify(before.values) !== JSON.stringify(table.values)) {
      return `Table for ${table.last} yards ready: ${table.values.length} rows below the screen.`;
    }
    if (before.zero !== table.zero || JSON.stringify(before.paths) !== JSON.stringify(table.paths)) {
      return `Zero at ${table.zero} yards: the path in the table below the screen is new.`;
    }
    return '';
  }
  let lastTable = null;

  function announce(timed) {
    if (!glyphs) return '';
    const { row, column } = where;
    const entry = !timed && CURSOR_SHAPES[where.shape] !== 'hidden';
    const before = lastWait ? lastWait.cells : null;
    const touched = before ? changes(before) : [];
    const changed = touched.filter((change) => change.text !== '');
    const begins = entry && (!lastWait || !lastWait.entry || enterSinceWait);
    // A table is finished when a menu waits under it.
    const table = !timed && !entry ? readTable() : undefined;
    let parts = [];
    if (printing) {
      // The print has been handed to the browser's dialog, which opens next.
      printing = false;
      parts.push('* Printing *');
    } else if (timed) {
      // A pause shows a message; the screen it stands on was announced before.
      parts = changed.map((change) => change.text);
    } else if (begins) {
      if (lastWait && row <= lastWait.row) {
        // A new screen: its headings and notes, once, before its first prompt.
        parts = changed.filter((change) => change.row !== row).map((change) => change.text);
      } else {
        // Rows written between the last entry and this one ("Redo from start").
        parts = changed.filter((change) => lastWait && change.row > lastWait.row && change.row < row)
          .map((change) => change.text);
      }
      // The prompt: what was written on its row before the cursor, or the
      // whole row's start when the same prompt is written again.
      const prompt = changed.find((change) => change.row === row && change.first < column - 1);
      parts.push(prompt ? speakable(rowText(row - 1).slice(prompt.first, column - 1))
        : speakable(rowText(row - 1).slice(0, column - 1)));
    } else if (!entry && (!before || touched.length > 0)) {
      // A menu stands on the cursor's row, under a table that may be new. A
      // screen that waits for any key (the exit screen) leaves the cursor on
      // a blank row: its text is what the visitor is to hear.
      const line = speakable(rowText(row - 1));
      if (line !== '') parts.push(tableNews(lastTable, table), line);
      else parts.push(screenText());
    }
    if (table !== undefined) {
      lastTable = table;
      showTable(table);
    } else if (!timed && touched.length > 0 && captionRow() < 0) {
      lastTable = null;
      showTable(null);
    }
    if (begins) entryStart = { row, column };
    else if (!entry) entryStart = null;
    lastWait = { row, entry, cells: shown.slice() };
    enterSinceWait = false;
    placeCursor();
    const text = sentences(parts);
    if (text !== '') say(text);
    return text;
  }

  // --- Keys ----------------------------------------------------------------
  // The program's key table decides, at once, whether a key event is its own;
  // only then is the event kept from the browser.
  function giveKey(key, shift, ctrl, alt, meta) {
    if (!running || !keyName) return false;
    Module.stringToUTF8(key, keyName, 64);
    const taken = Module._zanto_key(shift, ctrl, alt, meta) !== 0;
    if (taken && key === 'Enter') enterSinceWait = true;
    return taken;
  }
  const wakeProgram = () => { if (wake) wake(); };

  const ownsEnter = (target) => target instanceof HTMLButtonElement || target instanceof HTMLAnchorElement;

  document.addEventListener('keydown', (event) => {
    if (!glyphs || event.isComposing || composing || help.open) return;
    if (!running) {
      if (event.key === 'Enter' && restart && !ownsEnter(event.target)) {
        event.preventDefault();
        restart();
      }
      return;
    }
    if (ownsEnter(event.target) && (event.key === 'Enter' || event.key === ' ')) return;
    // Ctrl-C copies a selection; without one it is the program's *Break*.
    if (event.ctrlKey && event.key.toLowerCase() === 'c' && String(window.getSelection()) !== '') return;
    if (giveKey(event.key, +event.shiftKey, +event.ctrlKey, +event.altKey, +event.metaKey)) {
      event.preventDefault();
      // Measured from the event's own time, which includes any wait to dispatch it.
      keyTime = event.timeStamp;
      wakeProgram();
    }
  }, true);

  // Text typed as keys, as a terminal types it: a line end is Enter.
  function typeText(text) {
    let any = false;
    for (const ch of text.replace(/\r\n?/g, '\n').slice(0, PASTE_LIMIT)) {
      if (ch === '\n') any = giveKey('Enter', 0, 0, 0, 0) || any;
      else if (ch === '\t') any = giveKey('Tab', 0, 0, 0, 0) || any;
      else if (ch >= ' ') any = giveKey(ch, 0, 0, 0, 0) || any;
    }
    if (any) wakeProgram();
    return any;
  }

  // A copy of screen rows without the blanks that fill each row to column 80.
  document.addEventListener('copy', (event) => {
    const selection = window.getSelection();
    if (!event.clipboardData || selection.rangeCount === 0 || !selection.getRangeAt(0).intersectsNode(screen)) return;
    event.preventDefault();
    event.clipboardData.setData('text/plain', String(selection).split('\n').map((line) => line.trimEnd()).join('\n'));
  });

  document.addEventListener('paste', (event) => {
    if (!running || help.open) return;
    event.preventDefault();
    typeText(event.clipboardData ? event.clipboardData.getData('text/plain') : '');
    keysField.classList.remove('under-pointer');
    placeCursor();
  }, true);

  // A phone's keyboard and an input method write into the edit field; what
  // they write is typed and the field shows the entry again. A composition
  // is typed once, when it is committed.
  const EDITS = {
    deleteContentBackward: 'Backspace', deleteContentForward: 'Delete',
    insertLineBreak: 'Enter', insertParagraph: 'Enter',
  };
  function inputKeys(event) {
    if (event.inputType === 'insertText' || event.inputType === 'insertReplacementText') {
      return typeText(event.data ?? '');
    }
    const name = EDITS[event.inputType];
    if (!name) return false;
    const taken = giveKey(name, 0, 0, 0, 0);
    if (taken) wakeProgram();
    return taken;
  }
  // An edit kept from the field has no input event; one that cannot be kept
  // is typed from its input event.
  keysField.addEventListener('beforeinput', (event) => {
    if (event.isComposing || composing || event.inputType === 'insertFromPaste' || !event.cancelable) return;
    event.preventDefault();
    inputKeys(event);
  });
  keysField.addEventListener('input', (event) => {
    if (!event.isComposing && !composing) inputKeys(event);
    if (!composing) placeCursor();
  });
  keysField.addEventListener('compositionstart', () => { composing = true; });
  keysField.addEventListener('compositionend', (event) => {
    composing = false;
    typeText(event.data ?? '');
    placeCursor();
  });

  // The key row of a touch screen: its buttons never take the focus, so the
  // keyboard stays up.
  keyRow.addEventListener('pointerdown', (event) => event.preventDefault());
  keyRow.addEventListener('mousedown', (event) => event.preventDefault());
  keyRow.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (!button) return;
    if (giveKey(button.dataset.key, 0, +(button.dataset.ctrl === '1'), 0, 0)) {
      keyTime = event.timeStamp;
      wakeProgram();
    }
    focusKeys();
  });

  const focusKeys = () => { if (document.activeElement !== keysField) keysField.focus({ preventScroll: true }); };
  // Whenever the page has the focus back (F6 from the address bar, its tab
  // shown again, its window raised) and no control of its own holds it, the
  // keys go to the screen again: the ring shows it, and a screen reader is
  // back at the entry.
  const focusKeysOnReturn = () => {
    const at = document.activeElement;
    if (glyphs && !help.open && (at === null || at === document.body || at === document.documentElement)) focusKeys();
  };
  window.addEventListener('focus', focusKeysOnReturn);
  document.addEventListener('click', () => { if (String(window.getSelection()) === '') focusKeysOnReturn(); });
  document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'visible') focusKeysOnReturn(); });

  // A tap on the screen brings the keyboard up and keeps it: the edit field
  // keeps the focus (a tap would move it to the page). A mouse selects text.
  let lastPointer = 'mouse';
  frame.addEventListener('pointerdown', (event) => { lastPointer = event.pointerType; });
  frame.addEventListener('mousedown', (event) => {
    const touch = lastPointer !== 'mouse' || (event.sourceCapabilities && event.sourceCapabilities.firesTouchEvents);
    if (touch) {
      event.preventDefault();
      focusKeys();
    } else if (event.button === 2 && String(window.getSelection()) === '') {
      // The context menu offers Paste over an edit field: the field is put
      // under the pointer until the menu has done its work.
      const box = frame.getBoundingClientRect();
      keysField.classList.add('under-pointer');
      keysField.style.left = (event.clientX - box.left - 8) + 'px';
      keysField.style.top = (event.clientY - box.top - 8) + 'px';
      focusKeys();
    }
  });
  frame.addEventListener('click', () => {
    if (String(window.getSelection()) === '') focusKeys();
  });
  const pointerBack = () => {
    if (!keysField.classList.contains('under-pointer')) return;
    keysField.classList.remove('under-pointer');
    placeCursor();
  };
  document.addEventListener('pointerdown', (event) => { if (event.button !== 2) pointerBack(); });
  document.addEventListener('keydown', pointerBack);
  restartButton.addEventListener('click', () => { if (restart) restart(); });
  // The Help: keys typed in it are its own, and the keys go back to the screen when it closes.
  const help = $('help');
  $('help-open').addEventListener('click', () => help.showModal());
  help.addEventListener('close', () => focusKeys());
  // The note to turn an upright phone goes for the page's life once closed;
  // closing it keeps the keyboard up, as the key row does.
  const turnAway = $('turn-away');
  turnAway.addEventListener('pointerdown', (event) => event.preventDefault());
  turnAway.addEventListener('mousedown', (event) => event.preventDefault());
  turnAway.addEventListener('click', () => {
    document.body.classList.add('turned-away');
    focusKeys();
  });
  // The dialog does not tell whether it printed; that it has closed, and
  // where the program is, is the print's outcome here.
  window.addEventListener('afterprint', () => {
    if (!document.body.classList.contains('printing')) return;
    document.body.classList.remove('printing');
    say(sentences(['The print dialog has closed', running ? speakable(rowText(where.row - 1)) : '']));
  });

  // --- Size -----------------------------------------------------------------
  // The largest screen that fits the window less the ring's and the foot
  // line's shares. A touch screen's screen takes the whole width at the top,
  // upright or on its side, the key row under it, and the page scrolls; it
  // draws no focus ring. Each row is whole device pixels high.
  const touch = matchMedia('(pointer: coarse)').matches;
  if (touch) document.body.classList.add('touch');
  // Only the window's size is read, the first time as the page's head read
  // it, without a layout; the foot line is fitted once it is laid out.
  const firstView = window.zantoFirstView || { width: window.innerWidth, height: window.innerHeight };
  let font = 16;
  let footRoom = 0;
  // Set once the engine is seen to round each glyph's advance to whole
  // pixels (WebKitGTK does): 80 columns would then be up to 40 px wider than
  // the font's own advance says. From then on the font is one whose advance
  // is a whole number of pixels.
  let wholeCells = false;
  // The width is the window's less a scroll bar (the page scrolls to the plot
  // under the screen).
  function fit(width = document.documentElement.clientWidth, height = window.innerHeight, laidOut = true) {
    const ratio = window.devicePixelRatio || 1;
    const ring = touch ? 0 : Math.max(RING, RING_SHARE * Math.min(width, height));
    const byWidth = (width - 2 * ring) / (COLUMNS * ADVANCE);
    // Rows are rounded to device pixels, the whole by up to half of one.
    const byHeight = (height - 2 * ring - FOOT_SHARE * height - 0.5 / ratio) / (ROWS * LINE);
    // A touch screen scrolls: its keyboard leaves too little height to size by.
    font = Math.max(4, touch ? byWidth : Math.min(byWidth, byHeight));
    if (wholeCells) font = Math.max(3, Math.floor(font * ADVANCE)) / ADVANCE;
    frame.style.setProperty('--font', font + 'px');
    frame.style.setProperty('--ring-room', ring + 'px');
    const line = font * LINE * ratio;
    for (let row = 0; row <= ROWS; row++) rowTops[row] = Math.round(row * line) / ratio;
    for (let row = 0; row < ROWS; row++) {
      const size = (rowTops[row + 1] - rowTops[row]) + 'px';
      rows[row].style.height = size;
      rows[row].style.lineHeight = size;
    }
    if (!touch) {
      footRoom = Math.max(0, height - rowTops[ROWS] - 2 * ring);
      foot.style.height = footRoom + 'px';
      if (laidOut) fitFoot();
    }
    placeCursor();
  }

  // The foot line's text at its own size when that fits its room, else at
  // the largest size that does (found by laying the foot line out).
  let footScale = 1;
  const footFits = () => [...foot.children].every((child) => child.getBoundingClientRect().height <= footRoom);
  function fitFoot() {
    if (touch) return;
    const scale = (value) => {
      footScale = value;
      foot.style.setProperty('--foot-scale', String(value));
    };
    scale(1);
    if (footFits()) return;
    let low = FOOT_LEAST, high = 1;
    for (let step = 0; step < 7; step++) {
      const middle = (low + high) / 2;
      scale(middle);
      if (footFits()) low = middle;
      else high = middle;
    }
    scale(low);
  }
  page.footScale = () => footScale;

  fit(firstView.width, firstView.height, false);
  page.refit = () => fit();
  window.addEventListener('resize', () => fit());
  // A font still loading at the first layout left the cells unmeasured. The
  // width is read anew: the one observed may be that of a font set since.
  const sizes = new ResizeObserver(() => {
    if (roundsAdvances(screen.getBoundingClientRect().width)) fit();
  });
  sizes.observe(screen);
  // Told by the screen's width in its own font: one still loading may be
  // laid out in another font of other widths.
  // Rounded advances make a width of whole pixels a cell; a width that is
  // merely off (a fallback font's, a layout of a font size set since) is not
  // taken for one.
  function roundsAdvances(width) {
    if (wholeCells || document.fonts.status !== 'loaded' || !document.fonts.check('16px ZantoMono')) return false;
    const cell = width / COLUMNS;
    wholeCells = Math.abs(width - COLUMNS * ADVANCE * font) > 1 && Math.abs(cell - Math.round(cell)) < 0.01;
    return wholeCells;
  }

  // A change of zoom changes the device pixel ratio, with or without a resize.
  const watchRatio = () => {
    matchMedia('(resolution: ' + window.devicePixelRatio + 'dppx)')
      .addEventListener('change', () => { fit(); watchRatio(); }, { once: true });
  };
  watchRatio();

  // On a touch screen the row with the cursor stays above the keyboard.
  function keepCursorInView() {
    const view = window.visualViewport;
    if (!touch || !view) return;
    const box = frame.getBoundingClientRect();
    const top = box.top + rowTops[where.row - 1], bottom = box.top + rowTops[where.row];
    const visibleTop = view.offsetTop, visibleBottom = view.offsetTop + view.height - keyRow.offsetHeight;
    // The body scrolls, not the window (whose overflow is hidden, as a
    // phone would widen a window to what overflows it).
    if (bottom > visibleBottom) document.body.scrollBy(0, bottom - visibleBottom);
    else if (top < visibleTop) document.body.scrollBy(0, top - visibleTop);
  }
  if (window.visualViewport) {
    window.visualViewport.addEventListener('resize', () => { fit(); keepCursorInView(); });
    window.visualViewport.addEventListener('scroll', keepCursorInView);
  }
  const presentNow = page.present;
  page.present = (...args) => { presentNow(...args); keepCursorInView(); };

  // Served from a web server the page is an installable app that opens
  // offline: its worker keeps the files. It is registered once the page has
  // loaded, so that its start does not compete with the first screen.
  if (document.querySelector('link[rel=manifest]') && 'serviceWorker' in navigator && window.isSecureContext) {
    window.addEventListener('load', () => navigator.serviceWorker.register('sw.js').catch(() => {}));
  }
})();

// The program's own settings: it prints nothing to the console, its
// runtime errors end the run like the terminal build's internal error, and
// its code is the one compiled since the page's head.
var Module = {
  print() {},
  printErr() {},
  onAbort() { zantoPage.ended(70); },
  instantiateWasm(imports, receive) {
    zantoCode.then((code) => WebAssembly.instantiate(code, imports))
      .then((instance) => receive(instance), () => zantoPage.ended(70));
    return {};
  },
};
