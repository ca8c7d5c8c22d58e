// The page around a program: which one runs (?program=tavo or ?program=fontedit), its
// canvas, the "Open file" and "Download" buttons, and what the page says while the program
// loads and once it has ended. The program's script (tavo.js, fontedit.js) carries the rest of
// the web host (web_host.js) and reaches this page through the Module object set up here.
(function () {
  'use strict';

  const programs = {
    tavo: {
      title: 'tavo — HP48 text editor',
      startIn: 'DEMO',
      help: `<table>
        <tr><td>F10</td><td>file menu: L load, S save as, N new</td></tr>
        <tr><td>F1 / F2</td><td>block begin / end</td></tr>
        <tr><td>F4 F5 F6</td><td>copy, paste, cut</td></tr>
        <tr><td>Insert</td><td>insert or overwrite</td></tr>
        <tr><td>Esc</td><td>quit (O = yes, N = no)</td></tr>
        <tr><td>F11</td><td>full screen</td></tr></table>
        <p>The demo texts are in C:\\DEMO: F10, L, then pick one.</p>`,
    },
    fontedit: {
      title: 'fontedit — HP48 font editor',
      startIn: 'HP/KESTRA',
      help: `<table>
        <tr><td>L</td><td>load a font (Tab, arrows, Enter)</td></tr>
        <tr><td>arrows</td><td>move the frame over the glyphs</td></tr>
        <tr><td>E</td><td>edit the glyph: arrows, Space sets a point, Enter keeps, Esc drops</td></tr>
        <tr><td>S</td><td>save: a name, Enter, then O</td></tr>
        <tr><td>Esc</td><td>quit (O = yes)</td></tr>
        <tr><td>F11</td><td>full screen</td></tr></table>
        <p>The fonts are in C:\\HP\\KESTRA; tavo shows HPFONT8.GRB.</p>`,
    },
  };

  const chosen = new URLSearchParams(location.search).get('program');
  const name = Object.prototype.hasOwnProperty.call(programs, chosen) ? chosen : 'tavo';
  const program = programs[name];

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const status = $('status');
  const openButton = $('open');
  const openInput = $('open-input');
  const downloadButton = $('download');
  const output = [];
  let storageKept = true;

  document.title = program.title;
  $('choose-' + name).setAttribute('aria-current', 'page');
  $('help').innerHTML = program.help;

  function say(text) {
    status.textContent = text;
  }

  function baseName(path) {
    return path.split('/').pop();
  }

  function showSaved(hostPath) {
    downloadButton.disabled = hostPath === null;
    downloadButton.textContent = hostPath === null ? 'Download' : 'Download ' + baseName(hostPath);
    downloadButton.title = hostPath === null ? 'Save a file in the program first' : '';
  }

  window.Module = {
    canvas,
    startIn: program.startIn,
    print: (text) => output.push(text),
    printErr: (text) => console.warn(text),
    onFirstFrame: () => {
      openButton.disabled = false;
      say(name + ' is running: click the screen and type.');
      canvas.focus();
    },
    onStorage: (kept) => {
      storageKept = kept;
      if (!kept) say('This browser keeps no files for this page: download what you save.');
    },
    onDirectory: (dosPath) => {
      const where = $('where');
      where.textContent = '';
      if (dosPath === '') return;
      const path = document.createElement('code');
      path.textContent = dosPath;
      where.append('Open file copies into ', path);
    },
    onSaved: showSaved,
    onEnd: (status) => {
      $('ended-message').textContent =
          name + ' has ended' + (status === 0 ? '.' : ' (status ' + status + ').');
      $('output').textContent = output.join('\n');
      $('ended').hidden = false;
      openButton.disabled = true;
      say(storageKept ? 'Your files are kept in this browser.'
                      : 'This browser keeps no files for this page.');
      $('restart').focus();
      releaseDrives();
    },
  };
  showSaved(null);

  $('restart').addEventListener('click', () => location.reload());

  openButton.addEventListener('click', () => openInput.click());
  openInput.addEventListener('change', async () => {
    const file = openInput.files[0];
    openInput.value = '';
    if (file === undefined) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    let result = Module.web.addFile(file.name, bytes, false);
    if (result.exists !== undefined &&
        confirm(result.exists + ' is already there. Replace it?')) {
      result = Module.web.addFile(file.name, bytes, true);
    }
    if (result.dosName !== undefined) say(result.dosName + ' is there for the file selector.');
    else if (result.error !== undefined) say(result.error);
    canvas.focus();
  });

  downloadButton.addEventListener('click', () => {
    const path = Module.web.lastSaved;
    const bytes = Module.web.readFile(path);
    if (bytes === null) {
      say('That file is gone.');
      showSaved(null);
      return;
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = baseName(path);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    canvas.focus();
  });

  // A file still being stored when the page goes would be lost.
  window.addEventListener('beforeunload', (e) => {
    if (Module.web !== undefined && Module.web.storing()) e.preventDefault();
  });

  // Both programs keep C: in the same storage of this browser, each tab from its own copy:
  // a second tab storing its copy would take away what the first saved. So the program runs
  // in one tab at a time.
  let releaseDrives = () => {};

  function start() {
    const script = document.createElement('script');
    script.src = name + '.js';
    script.onerror = () => say(name + ' is not part of this page yet.');
    document.body.appendChild(script);
  }

  function refuse() {
    say('tavo or fontedit is already open in another tab of this browser: ' +
        'end it there, then reload this page.');
  }

  if (navigator.locks !== undefined) {
    navigator.locks.request('tavo-drives', { ifAvailable: true }, (lock) => {
      if (lock === null) {
        refuse();
        return undefined;
      }
      start();
      return new Promise((resolve) => { releaseDrives = resolve; });
    });
  } else {
    // Without locks (a page served over plain HTTP from another host): ask the other tabs.
    const channel = new BroadcastChannel('tavo-drives');
    let running = false, answered = false;
    channel.onmessage = (e) => {
      if (e.data === 'who' && running) channel.postMessage('running');
      if (e.data === 'running') answered = true;
    };
    channel.postMessage('who');
    setTimeout(() => {
      if (answered) {
        refuse();
        return;
      }
      running = true;
      releaseDrives = () => { running = false; };
      start();
    }, 200);
  }
})();
