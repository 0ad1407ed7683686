// The path beside the screen: after each table the screen shows (and each
// new zero), the program's plot of it, the one zanto-table writes for the
// same answers, and links that save that table as text, CSV and SVG, the
// same bytes as zanto-table's. The program calls these through
// window.zantoPlot.
(() => {
  const $ = (id) => document.getElementById(id);
  const section = $('path');
  section.setAttribute('role', 'region');
  section.setAttribute('aria-labelledby', 'path-title');
  section.innerHTML = '<h2 id="path-title" class="unseen">Path of the latest table</h2><div id="path-plot"></div>' +
    '<p id="path-save">Save table as <a id="save-text" aria-label="Save table as text">text</a> / ' +
    '<a id="save-csv" aria-label="Save table as CSV">CSV</a> / <a id="save-svg" aria-label="Save table as SVG">SVG</a></p>';
  const plot = $('path-plot');
  const links = { text: $('save-text'), csv: $('save-csv'), svg: $('save-svg') };
  const TYPES = { text: 'text/plain;charset=utf-8', csv: 'text/csv;charset=utf-8', svg: 'image/svg+xml' };
  const EXTENSIONS = { text: '.txt', csv: '.csv', svg: '.svg' };
  let asked = false;

  // A file name from the load's name: its letters and digits, the rest one dash.
  const stem = (name, range) => {
    const words = name.normalize('NFKD').replace(/[\u0300-\u036f]/g, '').toLowerCase()
      .replace(/[^a-z0-9]+/g, '-').replace(/^-|-$/g, '');
    return (words || 'zanto-table') + '-' + range + 'yd';
  };

  const drop = () => {
    for (const link of Object.values(links)) {
      if (link.href) URL.revokeObjectURL(link.href);
      link.removeAttribute('href');
      link.removeAttribute('download');
    }
  };

  const showing = (on) => {
    section.hidden = !on;
    // The page scrolls to the plot: the screen's width is what the window
    // leaves beside a scroll bar.
    if (document.documentElement.classList.contains('plotted') === on) return;
    document.documentElement.classList.toggle('plotted', on);
    if (window.zantoPage && zantoPage.refit) zantoPage.refit();
  };

  const plotter = window.zantoPlot = {
    // Read by the tests.
    shown: 0,

    // Asked for once the frame that shows the table is painted, so that the
    // key that made it does not wait for the plot.
    tableShown() {
      if (asked) return;
      asked = true;
      requestAnimationFrame(() => setTimeout(() => {
        asked = false;
        Module._zanto_table_files();
      }, 0));
    },

    show(name, range, svg, text, csv) {
      const image = new DOMParser().parseFromString(new TextDecoder().decode(svg), 'image/svg+xml').documentElement;
      // Its title names it and its description gives the values, under ids of the page's own.
      const title = image.querySelector('title'), desc = image.querySelector('desc');
      if (title) title.id = 'path-plot-title';
      if (desc) desc.id = 'path-plot-desc';
      image.setAttribute('aria-labelledby', 'path-plot-title');
      image.setAttribute('aria-describedby', 'path-plot-desc');
      plot.replaceChildren(document.importNode(image, true));
      drop();
      const files = { text, csv, svg };
      for (const [kind, link] of Object.entries(links)) {
        link.href = URL.createObjectURL(new Blob([files[kind]], { type: TYPES[kind] }));
        link.download = stem(name, range) + EXTENSIONS[kind];
      }
      showing(true);
      plotter.shown++;
    },

    forget() {
      drop();
      plot.replaceChildren();
      showing(false);
    },
  };

  // Tab and Shift+Tab are the program's keys, but on the links they move
  // between them as anywhere else on a page.
  window.addEventListener('keydown', (event) => {
    if (event.key === 'Tab' && section.contains(event.target)) event.stopPropagation();
  }, true);
})();
