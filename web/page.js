// The page around the program: the canvas it draws on, the keyboard it reads, the files
// it is given and the file it writes. The program calls in through kelvanto_library.js;
// its calls that wait (a key, a slice of the document, a write) return promises here.
var KelvantoPage = (() => {
  'use strict';
  // Keyboard events as the program takes them (page_bridge.h).
  const TIMEOUT = -1, ENTER = -2, BACKSPACE = -3, INPUT_ENDED = -4, ANSWER = -5;
  // The document is read in slices of SLICE_STEP bytes that overlap by more than the
  // program ever reads at once, so that every read lies within one slice. One slice is
  // held and the next is on its way.
  const SLICE_STEP = 4 << 20;
  const SLICE_OVERLAP = 128 << 10;

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const picture = context.createImageData(640, 480);
  const chooser = document.getElementById('chooser');
  const filesBox = document.getElementById('files');
  const heldList = document.getElementById('held');
  const notes = document.getElementById('notes');
  const stderrLines = document.getElementById('stderr');
  const exitLine = document.getElementById('exit');

  const held = new Map();  // name -> { file } or { folder: true }
  const events = [];       // keyboard events the program has not taken yet
  let waiter = null;       // the program's wait for the next event
  let answer = '';
  let documentFile = null;
  let current = null;      // the slice held: { index, bytes }
  let upcoming = null;     // the next slice: { index, promise }
  let output = null;       // { name, writable } or { name, parts, size }
  let lastError = '';
  let running = true;

  function setState(state) { document.body.dataset.state = state; }
  setState('starting');

  // The largest whole factor at which the 640 x 480 screen fits the window, in device
  // pixels, so that every screen pixel is a square of whole device pixels.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const room = canvas.parentElement.clientWidth;
    const factor = Math.max(1, Math.floor(Math.min(room * ratio / 640, (window.innerHeight - 16) * ratio / 480)));
    canvas.style.width = (640 * factor / ratio) + 'px';
    canvas.style.height = (480 * factor / ratio) + 'px';
    canvas.dataset.factor = factor;
  }
  window.addEventListener('resize', fitCanvas);
  fitCanvas();

  function note(text) {
    const line = document.createElement('p');
    line.textContent = text;
    notes.append(line);
    return line;
  }

  function describe(error) {
    if (error && error.name === 'NotReadableError') return 'the file can no longer be read (was it changed or removed?)';
    if (error && error.name === 'QuotaExceededError') return 'No space left on device';
    return (error && error.message) || String(error);
  }

  // Names cross to the program as Latin-1, the characters the console font shows; a
  // character beyond it stands as "?" in the name the page holds, and the list says so.
  function latin1Name(name) { return name.replace(/[^\u0000-\u00ff]/g, '?'); }
  function stringFromMemory(pointer) {
    let text = '';
    for (let at = pointer; HEAPU8[at] !== 0; ++at) text += String.fromCharCode(HEAPU8[at]);
    return text;
  }
  function copyToMemory(text, pointer, capacity) {
    const count = Math.min(text.length, capacity - 1);
    for (let i = 0; i < count; ++i) HEAPU8[pointer + i] = text.charCodeAt(i) & 255;
    HEAPU8[pointer + count] = 0;
  }

  // Keyboard: one event at a time to the program; what is typed while it is busy waits
  // for its next read, as a keyboard's buffer does.
  function push(event) {
    if (waiter) {
      const wake = waiter;
      waiter = null;
      wake(event);
    } else {
      events.push(event);
    }
  }
  function nextEvent(timeout) {
    if (events.length) return Promise.resolve(take(events.shift()));
    return new Promise((resolve) => {
      const timer = setTimeout(() => { waiter = null; resolve(TIMEOUT); }, timeout);
      waiter = (event) => { clearTimeout(timer); resolve(take(event)); };
    });
  }
  function take(event) {
    if (typeof event === 'object') {
      answer = event.answer;
      return ANSWER;
    }
    return event;
  }

  document.addEventListener('keydown', (e) => {
    if (!running || e.isComposing) return;
    if (e.target.closest && e.target.closest('input, a, button, textarea, select')) return;
    let event = null;
    if (e.key === 'Enter') event = ENTER;
    else if (e.key === 'Backspace') event = BACKSPACE;
    else if (e.ctrlKey && !e.altKey && (e.key === 'd' || e.key === 'D')) event = INPUT_ENDED;
    else if (e.key.length === 1 && !(e.ctrlKey && !e.altKey) && !e.metaKey) {
      const code = e.key.charCodeAt(0);
      if (code >= 0x20 && code <= 0xff && code !== 0x7f) event = code;
    }
    if (event === null) return;
    e.preventDefault();
    push(event);
  });

  // Files: every file chosen or dropped is held by its name; while the document has
  // not been opened, a single one answers the question for it.
  function hold(entries) {
    for (const entry of entries) {
      const name = latin1Name(entry.name);
      held.set(name, entry.folder ? { folder: true, original: entry.name } : { file: entry.file, original: entry.name });
    }
    heldList.textContent = held.size === 0 ? '' : 'On this page: ' + [...held].map(([name, entry]) => {
      const what = entry.folder ? 'a folder' : entry.file.size.toLocaleString('en') + ' bytes';
      return (entry.original === name ? name : entry.original + ' (held as ' + name + ')') + ', ' + what;
    }).join('; ');
    if (entries.length === 1 && !documentFile && running) push({ answer: latin1Name(entries[0].name) });
    canvas.focus();
  }
  chooser.addEventListener('change', () => {
    hold([...chooser.files].map((file) => ({ name: file.name, file })));
    chooser.value = '';
  });
  window.addEventListener('dragover', (e) => { e.preventDefault(); filesBox.classList.add('over'); });
  window.addEventListener('dragleave', () => filesBox.classList.remove('over'));
  window.addEventListener('drop', (e) => {
    e.preventDefault();
    filesBox.classList.remove('over');
    const entries = [];
    for (const item of e.dataTransfer.items) {
      if (item.kind !== 'file') continue;
      const entry = item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
      if (entry && entry.isDirectory) {
        entries.push({ name: entry.name, folder: true });
      } else {
        const file = item.getAsFile();
        if (file) entries.push({ name: file.name, file });
      }
    }
    hold(entries);
  });

  function heldKind(name) {
    const entry = held.get(name);
    return entry ? (entry.folder ? 2 : 1) : 0;
  }

  function openDocument(name) {
    const entry = held.get(name);
    if (!entry || !entry.file) {
      lastError = 'No such file or directory';
      return -1;
    }
    documentFile = entry.file;
    current = upcoming = null;
    return documentFile.size;
  }

  function loadSlice(index) {
    const start = index * SLICE_STEP;
    return documentFile.slice(start, start + SLICE_STEP + SLICE_OVERLAP).arrayBuffer()
      .then((buffer) => new Uint8Array(buffer));
  }
  function readHeldSlice(offset, pointer, size) {
    if (offset >= documentFile.size) return 0;
    const index = Math.floor(offset / SLICE_STEP);
    if (!current || current.index !== index || size > SLICE_OVERLAP) return -2;
    const from = offset - index * SLICE_STEP;
    const count = Math.max(0, Math.min(size, current.bytes.length - from));
    HEAPU8.set(current.bytes.subarray(from, from + count), pointer);
    return count;
  }
  async function fetchSlice(offset) {
    const index = Math.floor(offset / SLICE_STEP);
    try {
      const promise = upcoming && upcoming.index === index ? upcoming.promise : loadSlice(index);
      upcoming = null;
      current = null;
      current = { index, bytes: await promise };
      if ((index + 1) * SLICE_STEP < documentFile.size) {
        upcoming = { index: index + 1, promise: loadSlice(index + 1) };
        upcoming.promise.catch(() => {});  // its error counts when it is needed
      }
      return 0;
    } catch (error) {
      lastError = describe(error);
      return -1;
    }
  }

  // The output: streamed to a file the user picks where the browser offers a save
  // picker (the picked file takes the bytes only when the run closes it), otherwise
  // kept here and offered as a download when it is complete.
  async function openOutput(name) {
    output = null;
    if (typeof window.showSaveFilePicker === 'function') {
      try {
        const handle = await window.showSaveFilePicker({ suggestedName: name });
        output = { name, writable: await handle.createWritable(), shown: handle.name, size: 0, pending: 0,
                   writes: Promise.resolve(), failure: '', gathered: [], gatheredSize: 0 };
        output.line = note('The output ' + name + ' goes to the file you picked, ' + handle.name +
                           ', which keeps what it holds until the run completes.');
        return 0;
      } catch (error) {
        // A picker closed without a choice, or one the browser would not show: the
        // output is kept for a download instead.
        if (!['AbortError', 'SecurityError', 'NotAllowedError'].includes(error.name)) {
          lastError = describe(error);
          return -1;
        }
      }
    }
    output = { name, parts: [], size: 0 };
    output.line = note('The output ' + name + ' is kept on this page and offered as a download when the run completes.');
    return 0;
  }
  // Writes to a picked file go on in the background, gathered into writes of
  // GATHER_AT bytes; the program waits for them once DRAIN_AT bytes are on their way,
  // so that they never pile up in memory.
  const DRAIN = 1;
  const GATHER_AT = 4 << 20;
  const DRAIN_AT = 12 << 20;
  function sendGathered(target) {
    if (target.gathered.length === 0) return;
    const blob = new Blob(target.gathered);
    target.gathered = [];
    target.writes = target.writes.then(() => (target.failure ? null : target.writable.write(blob))).then(
      () => { target.pending -= blob.size; },
      (error) => { target.failure = target.failure || describe(error); });
  }
  function writeOutput(pointer, size) {
    const bytes = HEAPU8.slice(pointer, pointer + size);
    output.size += size;
    if (!output.writable) {
      output.parts.push(bytes);
      return 0;
    }
    if (output.failure) {
      lastError = output.failure;
      return -1;
    }
    output.pending += size;
    output.gathered.push(bytes);
    output.gatheredSize += size;
    if (output.gatheredSize >= GATHER_AT) {
      output.gatheredSize = 0;
      sendGathered(output);
    }
    return output.pending >= DRAIN_AT ? DRAIN : 0;
  }
  async function drainOutput() {
    await output.writes;
    if (output.failure) {
      lastError = output.failure;
      return -1;
    }
    return 0;
  }
  async function closeOutput() {
    const finished = output;
    output = null;
    if (finished.writable) {
      try {
        sendGathered(finished);
        await finished.writes;
        if (finished.failure) throw new Error(finished.failure);
        await finished.writable.close();
      } catch (error) {
        lastError = describe(error);
        finished.line.textContent = 'The output ' + finished.name + ' could not be written: ' + lastError + '.';
        return -1;
      }
      finished.line.textContent = 'The output ' + finished.name + ' is complete in the file you picked, ' + finished.shown + '.';
      return 0;
    }
    const url = URL.createObjectURL(new Blob(finished.parts, { type: 'application/octet-stream' }));
    finished.parts = null;
    const link = document.createElement('a');
    link.href = url;
    link.download = finished.name;
    link.id = 'download';
    link.textContent = 'Download ' + finished.name + ' (' + finished.size.toLocaleString('en') + ' bytes)';
    finished.line.textContent = 'The output is complete: ';
    finished.line.append(link);
    link.click();
    return 0;
  }
  function abandonOutput() {
    if (!output) return;
    if (output.writable) output.writable.abort().catch(() => {});
    output.line.textContent = 'The output ' + output.name + ' was not finished: ' +
      (output.writable ? 'the file you picked keeps what it held.' : 'nothing is offered for download.');
    output = null;
  }

  function showPicture(pointer) {
    picture.data.set(HEAPU8.subarray(pointer, pointer + 640 * 480 * 4));
    context.putImageData(picture, 0, 0);
  }

  // A turn for the browser: a message to itself comes back after the browser has
  // handled what is waiting, without the delay of a timer.
  const channel = new MessageChannel();
  const turns = [];
  channel.port1.onmessage = () => turns.shift()();
  function yieldToPage() {
    return new Promise((resolve) => {
      turns.push(resolve);
      channel.port2.postMessage(0);
    });
  }

  function reading(read, waiting) {
    document.body.dataset.reads = read;
    setState(waiting ? 'reading' : 'working');
  }

  const meanings = { 0: 'the conversion is complete', 1: 'the run stopped', 2: 'the run ended with an error' };
  function finished(status, lines) {
    running = false;
    stderrLines.textContent = lines;
    exitLine.textContent = 'Exit status ' + status + (meanings[status] ? ': ' + meanings[status] + '.' : '.');
    document.body.dataset.status = status;
    setState('finished');
  }
  function failed(what) {
    running = false;
    stderrLines.textContent = 'kelvanto: the program failed: ' + what + '\n';
    exitLine.textContent = 'The program failed; reload the page to start again.';
    setState('failed');
  }

  // Closing the tab ends the run; the browser asks first once a document is open.
  window.addEventListener('beforeunload', (e) => {
    if (running && documentFile) {
      e.preventDefault();
      e.returnValue = '';
    }
  });

  canvas.focus();
  return {
    nextEvent, answerText: () => answer, showPicture, yieldToPage, reading, heldKind, openDocument, readHeldSlice,
    fetchSlice, openOutput, writeOutput, drainOutput, closeOutput, abandonOutput, errorText: () => lastError, finished, failed,
    stringFromMemory, copyToMemory,
  };
})();

Module['print'] = (text) => console.log(text);
Module['printErr'] = (text) => console.warn(text);
Module['onAbort'] = (what) => KelvantoPage.failed(what);
