// The page around the program: the canvas it draws on, the keyboard it reads, the files
// it is given and the files it writes. The program calls in through kelvanto_library.js;
// its calls that wait (a key, a slice of the document, a write) return promises here.
// Each run is a fresh instance of the program (createKelvanto); the page stays.
var KelvantoPage = (() => {
  'use strict';
  // Keyboard events as the program takes them (page_bridge.h).
  const TIMEOUT = -1, ENTER = -2, BACKSPACE = -3, INPUT_ENDED = -4, ANSWER = -5;
  // The document is read in slices of SLICE_STEP bytes that overlap by more than the
  // program ever reads at once, so that every read lies within one slice. One slice is
  // held and the next SLICES_AHEAD are on their way.
  const SLICE_STEP = 4 << 20;
  const SLICE_OVERLAP = 128 << 10;
  const SLICES_AHEAD = 2;
  // The preview shows the output's dictionary and this many data lines after it, from
  // at most PREVIEW_BYTES of the output's beginning.
  const PREVIEW_DATA_LINES = 20;
  const PREVIEW_BYTES = 256 << 10;
  const DATA_BEGINS = 'begin data';
  // A module of one function with a vector instruction: valid where the browser has them.
  const SIMD_PROBE = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0,
    65, 0, 253, 15, 253, 98, 11]);

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const picture = context.createImageData(640, 480);
  const chooser = document.getElementById('chooser');
  const chosen = document.getElementById('chosen');
  const filesBox = document.getElementById('files');
  const heldList = document.getElementById('held');
  const hint = document.getElementById('hint');
  const wantSyntax = document.getElementById('want-syntax');
  const syntaxField = document.getElementById('syntax-name');
  const notes = document.getElementById('notes');
  const made = document.getElementById('made');
  const preview = document.getElementById('preview');
  const stderrLines = document.getElementById('stderr');
  const exitLine = document.getElementById('exit');
  const again = document.getElementById('again');

  let heap = null;         // the running instance's memory, as a function of nothing
  let held;                // name -> { file } or { folder: true }
  let events;              // keyboard events the program has not taken yet
  let waiter;              // the program's wait for the next event
  let typed;               // characters typed since the last Enter
  let answer;
  let documentFile;
  let current;             // the slice held: { index, bytes }
  let upcoming;            // the next slices: [{ index, promise }]
  let spareSlices = [];    // buffers for slices, read into again
  let outputs;             // by number: { name, writable } or { name, parts, size }
  let lastError;
  let running;
  let runs = 0;

  function setState(state) { document.body.dataset.state = state; }

  // The screen is scaled to the width of the window: by the largest whole factor (in
  // device pixels) that fits the width and the height below the screen's top, so that
  // every screen pixel is a square of whole device pixels; where not even the factor 1
  // fits the width, by the fraction that fits it, each device pixel taking the colour
  // of the screen pixel it falls on (never a blend).
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const room = canvas.parentElement.clientWidth * ratio;
    const below = (window.innerHeight - canvas.parentElement.getBoundingClientRect().top - window.scrollY - 8) * ratio;
    const factor = room >= 640 ? Math.max(1, Math.floor(Math.min(room / 640, below / 480))) : room / 640;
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

  // A count with its thousands set apart by commas, as "51,618,218" (the browser's own
  // formatting costs a first call of many milliseconds, just as the run starts).
  function groupedDigits(count) { return String(count).replace(/\B(?=(\d{3})+$)/g, ','); }

  // Names cross to the program as Latin-1, the characters the console font shows; a
  // character beyond it stands as "?" in the name the page holds, and the list says so.
  function latin1Name(name) { return name.replace(/[^\u0000-\u00ff]/g, '?'); }
  function latin1Text(bytes) {
    let text = '';
    for (let at = 0; at < bytes.length; at += 8192) text += String.fromCharCode(...bytes.subarray(at, at + 8192));
    return text;
  }
  function stringFromMemory(pointer) {
    const memory = heap();
    let end = pointer;
    while (memory[end] !== 0) ++end;
    return latin1Text(memory.subarray(pointer, end));
  }
  function copyToMemory(text, pointer, capacity) {
    const memory = heap();
    const count = Math.min(text.length, capacity - 1);
    for (let i = 0; i < count; ++i) memory[pointer + i] = text.charCodeAt(i) & 255;
    memory[pointer + count] = 0;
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

  // A name typed for the document when the page holds no file at all cannot be found:
  // the page reads only the files it is given, and the line under the screen says so.
  function typedWithoutFiles() {
    if (documentFile || held.size > 0 || typed === 0) return;
    hint.hidden = false;
  }

  // Keys go to the program while the screen has the focus, or while nothing has it and
  // the page was last clicked on the screen (or not at all); a click elsewhere on the
  // page (the guide, say) leaves the keys to the page, so that Space scrolls it, until
  // the screen is clicked or a file is given.
  let keysToPage = false;
  document.addEventListener('pointerdown', (e) => { keysToPage = e.target !== canvas; }, true);
  canvas.addEventListener('focus', () => { keysToPage = false; });
  document.addEventListener('keydown', (e) => {
    if (!running || e.isComposing) return;
    if (e.target !== canvas && (keysToPage || e.target !== document.body)) return;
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
    if (event >= 0) typed += 1;
    else if (event === BACKSPACE) typed = Math.max(0, typed - 1);
    else if (event === ENTER) {
      typedWithoutFiles();
      typed = 0;
    }
    push(event);
  });

  // Files: every file chosen or dropped is held by its name; while the document has
  // not been opened, a single one answers the question for it.
  function hold(entries) {
    if (!running) return;
    for (const entry of entries) {
      const name = latin1Name(entry.name);
      held.set(name, entry.folder ? { folder: true, original: entry.name } : { file: entry.file, original: entry.name });
    }
    if (entries.length > 0) {
      chosen.textContent = entries.map((entry) => entry.name).join(', ');
      hint.hidden = true;
    }
    showHeld();
    if (entries.length === 1 && !documentFile) push({ answer: latin1Name(entries[0].name) });
    canvas.focus();
  }
  function showHeld() {
    heldList.textContent = held.size === 0 ? '' : 'On this page: ' + [...held].map(([name, entry]) => {
      const what = entry.folder ? 'a folder' : groupedDigits(entry.file.size) + ' bytes';
      return (entry.original === name ? name : entry.original + ' (held as ' + name + ')') + ', ' + what;
    }).join('; ');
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

  // The syntax file is asked for before the document is given; from then on the run
  // keeps what the check box said.
  wantSyntax.addEventListener('change', () => { syntaxField.disabled = !wantSyntax.checked; });
  function syntaxName() { return wantSyntax.checked ? latin1Name(syntaxField.value.trim()) : ''; }

  function openDocument(name) {
    const entry = held.get(name);
    if (!entry || !entry.file) {
      lastError = 'No such file or directory';
      return -1;
    }
    documentFile = entry.file;
    current = null;
    upcoming = [];
    wantSyntax.disabled = syntaxField.disabled = true;
    return documentFile.size;
  }

  // A slice of the file read into buffer (an ArrayBuffer of at least end - start
  // bytes): the buffer (the same memory, handed back by the stream) and the bytes read,
  // fewer than asked for where the file ends sooner. It reads straight into the buffer
  // where the browser's streams allow it, so that reading makes nothing to collect and
  // the page holds the same few slices whatever the document's size; else it takes the
  // slice as a buffer of its own. The page reads the slices itself, between the program's
  // turns: a Worker reading them meanwhile is a little faster, but its memory grows with
  // the document's size.
  async function readSliceInto(file, start, end, buffer) {
    const blob = file.slice(start, end);
    let reader = null;
    try {
      reader = blob.stream().getReader({ mode: 'byob' });
    } catch (error) {
      const whole = await blob.arrayBuffer();
      return { buffer: whole, length: whole.byteLength };
    }
    let length = 0;
    try {
      while (length < end - start) {
        const { value, done } = await reader.read(new Uint8Array(buffer, length, end - start - length));
        if (value) buffer = value.buffer;
        if (done) break;
        length += value.length;
      }
    } catch (error) {
      // A stream says no more than that it failed: the slice is read again whole, which
      // fails with the reason (the file was changed, say) or gives the bytes after all.
      const whole = await blob.arrayBuffer();
      return { buffer: whole, length: whole.byteLength };
    }
    reader.releaseLock();
    return { buffer, length };
  }

  // The slice of that number, read into a spare buffer; its buffer is spare again once
  // the program has moved on from it.
  const SLICE_BYTES = SLICE_STEP + SLICE_OVERLAP;
  function loadSlice(index) {
    const start = index * SLICE_STEP;
    const end = Math.min(documentFile.size, start + SLICE_BYTES);
    const buffer = spareSlices.pop() || new ArrayBuffer(SLICE_BYTES);
    return readSliceInto(documentFile, start, end, buffer)
      .then(({ buffer, length }) => new Uint8Array(buffer, 0, length));
  }
  function spareSlice(bytes) {
    if (bytes && bytes.buffer.byteLength === SLICE_BYTES && spareSlices.length < SLICES_AHEAD) spareSlices.push(bytes.buffer);
  }
  function readHeldSlice(offset, pointer, size) {
    if (offset >= documentFile.size) return 0;
    const index = Math.floor(offset / SLICE_STEP);
    if (!current || current.index !== index || size > SLICE_OVERLAP) return -2;
    const from = offset - index * SLICE_STEP;
    const count = Math.max(0, Math.min(size, current.bytes.length - from));
    heap().set(current.bytes.subarray(from, from + count), pointer);
    return count;
  }
  async function fetchSlice(offset) {
    const index = Math.floor(offset / SLICE_STEP);
    try {
      while (upcoming.length && upcoming[0].index < index) upcoming.shift();
      const promise = upcoming.length && upcoming[0].index === index ? upcoming.shift().promise : loadSlice(index);
      if (current) spareSlice(current.bytes);
      current = null;
      current = { index, bytes: await promise };
      // The slices after it are read meanwhile.
      for (let next = upcoming.length ? upcoming[upcoming.length - 1].index + 1 : index + 1;
        upcoming.length < SLICES_AHEAD && next * SLICE_STEP < documentFile.size; ++next) {
        const slice = { index: next, promise: loadSlice(next) };
        slice.promise.catch(() => {});  // its error counts when it is needed
        upcoming.push(slice);
      }
      return 0;
    } catch (error) {
      lastError = describe(error);
      return -1;
    }
  }

  // An output (the output file, or the syntax file): streamed to a file the user picks
  // where the browser offers a save picker (the picked file takes the bytes only when
  // the run closes it), otherwise kept as parts of a download offered when it is
  // complete. Either way its bytes are copied from the program's memory into a piece of
  // GATHER_AT bytes, and each full piece is one write to the picked file (the browser
  // takes a write of plain bytes as it is: a Blob made of each would cost a copy more) or
  // one Blob of the download (which the browser keeps outside the page).
  // The program waits for the writes to a picked file once DRAIN_AT bytes are on their
  // way, so that they never pile up in memory.
  const DRAIN = 1;
  const GATHER_AT = 4 << 20;
  const DRAIN_AT = 8 << 20;
  async function openOutput(name) {
    const output = { name, size: 0, piece: null, pieceSize: 0, spare: [], isSyntax: name === syntaxName(),
                     start: [], startSize: 0 };
    if (typeof window.showSaveFilePicker === 'function') {
      try {
        const handle = await window.showSaveFilePicker({ suggestedName: name });
        Object.assign(output, { writable: await handle.createWritable(), shown: handle.name, pending: 0,
                                writes: Promise.resolve(), inFlight: [], failure: '' });
        output.line = note('The ' + (output.isSyntax ? 'syntax file ' : 'output ') + name +
                           ' goes to the file you picked, ' + handle.name + ', which keeps what it holds until the run completes.');
      } catch (error) {
        // A picker closed without a choice, or one the browser would not show: the
        // output is kept for a download instead.
        if (!['AbortError', 'SecurityError', 'NotAllowedError'].includes(error.name)) {
          lastError = describe(error);
          return -1;
        }
      }
    }
    if (!output.writable) {
      output.parts = [];
      output.line = note('The ' + (output.isSyntax ? 'syntax file ' : 'output ') + name +
                         ' is kept on this page and offered as a download when the run completes.');
    }
    outputs.push(output);
    return outputs.length - 1;
  }
  function sendPiece(output) {
    if (output.pieceSize === 0) return;
    const bytes = output.piece.subarray(0, output.pieceSize);
    output.pieceSize = 0;
    if (!output.writable) {
      output.parts.push(new Blob([bytes]));  // a copy: the piece is filled again
      return;
    }
    // The stream takes its writes in turn, each piece its own until written (then it
    // is filled again); the program goes on meanwhile.
    const piece = output.piece;
    output.piece = null;
    const write = output.writable.write(bytes).then(
      () => {
        output.pending -= bytes.length;
        output.spare.push(piece);
      },
      (error) => { output.failure = output.failure || describe(error); });
    output.inFlight.push(write);
    write.then(() => output.inFlight.shift());
    output.writes = write;
  }
  function writeOutput(number, pointer, size) {
    const output = outputs[number];
    const memory = heap();
    output.size += size;
    if (output.startSize < PREVIEW_BYTES) {
      output.start.push(memory.slice(pointer, pointer + Math.min(size, PREVIEW_BYTES - output.startSize)));
      output.startSize += output.start[output.start.length - 1].length;
    }
    if (output.failure) {
      lastError = output.failure;
      return -1;
    }
    if (output.writable) output.pending += size;
    for (let done = 0; done < size;) {
      if (!output.piece) output.piece = output.spare.pop() || new Uint8Array(GATHER_AT);
      const count = Math.min(size - done, GATHER_AT - output.pieceSize);
      output.piece.set(memory.subarray(pointer + done, pointer + done + count), output.pieceSize);
      output.pieceSize += count;
      done += count;
      if (output.pieceSize === GATHER_AT) sendPiece(output);
    }
    return output.writable && output.pending >= DRAIN_AT ? DRAIN : 0;
  }
  // The program waits until the writes on their way are down to half of DRAIN_AT, so
  // that the stream never runs dry while it waits.
  async function drainOutput(number) {
    const output = outputs[number];
    while (output.pending >= DRAIN_AT / 2 && output.inFlight.length && !output.failure) await output.inFlight[0];
    if (output.failure) {
      lastError = output.failure;
      return -1;
    }
    return 0;
  }
  async function closeOutput(number) {
    const output = outputs[number];
    outputs[number] = null;
    const what = output.isSyntax ? 'syntax file ' : 'output ';
    sendPiece(output);
    output.piece = null;
    if (output.writable) {
      try {
        await output.writes;
        if (output.failure) throw new Error(output.failure);
        await output.writable.close();
      } catch (error) {
        lastError = describe(error);
        output.line.textContent = 'The ' + what + output.name + ' could not be written: ' + lastError + '.';
        return -1;
      }
      output.line.textContent = 'The ' + what + output.name + ' is complete in the file you picked, ' + output.shown + '.';
    } else {
      const url = URL.createObjectURL(new Blob(output.parts, { type: 'application/octet-stream' }));
      output.parts = null;
      const link = document.createElement('a');
      link.href = url;
      link.download = output.name;
      link.id = output.isSyntax ? 'download-syntax' : 'download';
      link.textContent = 'Download ' + output.name + ' (' + groupedDigits(output.size) + ' bytes)';
      output.line.textContent = 'The ' + what + 'is complete: ';
      output.line.append(link);
      link.click();
    }
    if (!output.isSyntax) showPreview(output);
    return 0;
  }
  function abandonOutput(number) {
    const output = outputs[number];
    if (!output) return;
    outputs[number] = null;
    if (output.writable) output.writable.abort().catch(() => {});
    output.line.textContent = 'The ' + (output.isSyntax ? 'syntax file ' : 'output ') + output.name + ' was not finished: ' +
      (output.writable ? 'the file you picked keeps what it held.' : 'nothing is offered for download.');
  }

  // What was made: the output's dictionary (its lines up to the begin-data line) and
  // the data lines after it, as many as PREVIEW_DATA_LINES, each with its line feed as
  // the output holds it.
  function showPreview(output) {
    const start = new Uint8Array(output.startSize);
    let at = 0;
    for (const part of output.start) {
      start.set(part, at);
      at += part.length;
    }
    output.start = null;
    let text = latin1Text(start);
    if (output.size > output.startSize) text = text.slice(0, text.lastIndexOf('\n') + 1);  // no line cut off
    const lines = text.match(/[^\n]*\n|[^\n]+$/g) || [];
    const begins = lines.findIndex((line) => line.replace(/\r?\n$/, '') === DATA_BEGINS);
    const shown = begins < 0 ? lines : lines.slice(0, begins + 1 + PREVIEW_DATA_LINES);
    preview.textContent = shown.join('');
    document.getElementById('preview-title').textContent = shown.length === lines.length && output.size === output.startSize
      ? 'What ' + output.name + ' holds:'
      : 'The beginning of ' + output.name + (begins < 0 ? ':' : ': its dictionary and first data lines');
    made.hidden = false;
  }

  function showPicture(pointer) {
    picture.data.set(heap().subarray(pointer, pointer + 640 * 480 * 4));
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
    again.hidden = false;
  }
  function failed(what) {
    running = false;
    stderrLines.textContent = 'kelvanto: the program failed: ' + what + '\n';
    exitLine.textContent = 'The program failed.';
    setState('failed');
    again.hidden = false;
  }

  // Closing the tab ends the run; the browser asks first once a document is open.
  window.addEventListener('beforeunload', (e) => {
    if (running && documentFile) {
      e.preventDefault();
      e.returnValue = '';
    }
  });

  // A run: a fresh instance of the program, and the page as it was when loaded (the
  // files given for the last run are let go; the syntax file's check box stays).
  function start() {
    held = new Map();
    events = [];
    waiter = null;
    typed = 0;
    answer = '';
    documentFile = current = null;
    upcoming = [];
    spareSlices = [];
    outputs = [];
    lastError = '';
    running = true;
    heap = null;
    runs += 1;
    document.body.dataset.runs = runs;
    delete document.body.dataset.status;
    delete document.body.dataset.reads;
    setState('starting');
    chosen.textContent = 'No file chosen';
    showHeld();
    hint.hidden = true;
    made.hidden = true;
    preview.textContent = '';
    notes.textContent = stderrLines.textContent = exitLine.textContent = '';
    again.hidden = true;
    wantSyntax.disabled = false;
    syntaxField.disabled = !wantSyntax.checked;
    // The program with vector instructions where the browser has them, else the plain
    // one (which a test may ask for).
    const plain = window.kelvantoPlainProgram === true || !WebAssembly.validate(SIMD_PROBE);
    document.body.dataset.program = plain ? 'plain' : 'vector';
    (plain ? plainProgram() : Promise.resolve(createKelvanto)).then((create) => create({
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onAbort: (what) => failed(what),
    })).catch((error) => failed(describe(error)));
    canvas.focus({ preventScroll: true });
  }
  // The plain program: in the single file, or (served) a script beside the page that is
  // fetched only for a browser that needs it.
  function plainProgram() {
    if (typeof createKelvantoPlain === 'function') return Promise.resolve(createKelvantoPlain);
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = window.kelvantoPlainScript;
      script.onload = () => resolve(createKelvantoPlain);
      script.onerror = () => reject(new Error('the program ' + window.kelvantoPlainScript + ' could not be loaded'));
      document.head.append(script);
    });
  }
  again.addEventListener('click', () => {
    if (!running) start();
  });
  return {
    start, attach: (memory) => { heap = memory; },
    // The size of the last run's memory, for the benchmark.
    memoryBytes: () => (heap ? heap().length : 0),
    nextEvent, answerText: () => answer, showPicture, yieldToPage, reading, heldKind, openDocument, readHeldSlice,
    fetchSlice, openOutput, writeOutput, drainOutput, closeOutput, abandonOutput, syntaxName,
    errorText: () => lastError, finished, failed, stringFromMemory, copyToMemory,
  };
})();

// The program's script may still be on its way (the served page loads it apart).
const kelvantoPlainAtHand = typeof createKelvantoPlain === 'function' || window.kelvantoPlainScript;
if (typeof createKelvanto === 'function' && kelvantoPlainAtHand) KelvantoPage.start();
else window.addEventListener('load', KelvantoPage.start);
