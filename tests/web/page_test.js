// The web page in headless Chromium against the native binary. For each end-to-end case
// the page can run, the case's files are chosen in the page and its answers typed, one
// line at each console read, then Ctrl+D ends the input as the end of the native run's
// piped answers does. The page must give the native run's exit status and error lines,
// and download the file the native run wrote, byte for byte (and nothing when the
// native run wrote nothing). For the cases of SCREEN_CASES the canvas is compared at
// every read and at the end with the screen of the same run made in-process.
//   node page_test.js SOURCE-DIR WEB-BUILD NATIVE-BINARY NATIVE-SCREENS
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { createRequire } = require('module');
const { serveFolder } = require('./serve_folder');

const [sourceDir, webBuild, nativeBinary, nativeScreens] = process.argv.slice(2);
const puppeteer = createRequire(path.join(webBuild, 'npm', 'package.json'))('puppeteer-core');
const casesDir = path.join(sourceDir, 'tests', 'e2e', 'cases');
const singlePage = path.join(webBuild, 'kelvanto.html');
const servedFolder = path.join(webBuild, 'serve');

// The cases whose canvas is compared at every read: the guide's example, the shipped
// example, and cases that between them show every dialog (header notice and stop,
// renames, label gaps, the overwrite question, the fallback name).
const SCREEN_CASES = ['guide-example', 'example-survey', 'labels-gaps-dialog', 'labels-six-undefined',
  'header-stop', 'rel-eof-overwrite', 'fallback-unit2-refused', 'stop-keeps-existing-output'];
const PARALLEL = 4;
const READ_TIMEOUT_MS = 20000;

let failures = 0;
function fail(name, text) {
  failures += 1;
  console.log(`FAIL ${name}: ${text}`);
}

function scratch(prefix) { return fs.mkdtempSync(path.join(os.tmpdir(), prefix)); }

// Why the page cannot run a case the way the native test does, or null when it can:
// the page takes no command-line arguments, holds no folders or devices (a file chooser
// gives files only), and its keyboard types characters, not bytes.
function unsuitable(caseDir) {
  if (fs.existsSync(path.join(caseDir, 'args'))) return 'command-line arguments';
  const files = path.join(caseDir, 'files');
  if (fs.existsSync(files)) {
    for (const name of fs.readdirSync(files)) {
      if (!fs.statSync(path.join(files, name)).isFile()) return 'a folder among its files';
    }
  }
  const answers = fs.readFileSync(path.join(caseDir, 'answers'));
  for (const byte of answers) {
    if (byte !== 10 && (byte < 0x20 || byte > 0x7e)) return 'answers beyond printable ASCII';
  }
  const text = answers.toString('latin1');
  if (/^\/|\n\//.test(text)) return 'a path of the host (a device) as an answer';
  const names = caseFiles(caseDir).map((file) => path.basename(file));
  if (names.length === 1 && text.split('\n')[0] !== names[0]) return 'its one file is not its first answer';
  return null;
}

function caseFiles(caseDir) {
  const files = path.join(caseDir, 'files');
  return fs.existsSync(files) ? fs.readdirSync(files).sort().map((name) => path.join(files, name)) : [];
}

// The answers as the page types them: the lines, and whether the last one lacks its
// line feed (it is typed, then the input ends).
function answerLines(caseDir) {
  const text = fs.readFileSync(path.join(caseDir, 'answers'), 'latin1');
  const lines = text.split('\n');
  const unfinished = lines.pop();
  return { lines, unfinished };
}

// The native run: status, standard error, and the files it created or changed.
function nativeRun(caseDir, args = []) {
  const work = scratch('kelvanto-native-');
  const before = new Map();
  for (const file of caseFiles(caseDir)) {
    fs.copyFileSync(file, path.join(work, path.basename(file)));
    before.set(path.basename(file), fs.readFileSync(file));
  }
  const run = childProcess.spawnSync(nativeBinary, args, {
    cwd: work, input: fs.readFileSync(path.join(caseDir, 'answers')), timeout: 30000,
    env: { ...process.env, DISPLAY: '', WAYLAND_DISPLAY: '' },
  });
  const written = [];
  for (const name of fs.readdirSync(work)) {
    const bytes = fs.readFileSync(path.join(work, name));
    if (!before.has(name) || !before.get(name).equals(bytes)) written.push({ name, bytes });
  }
  fs.rmSync(work, { recursive: true, force: true });
  return { status: run.status, stderr: run.stderr.toString('latin1'), written, work };
}

// The screens of the same run made in-process, as PNG files by read.
function nativeScreensOf(caseDir) {
  const out = scratch('kelvanto-screens-');
  const run = childProcess.spawnSync(nativeScreens, [path.join(caseDir, 'files'), path.join(caseDir, 'answers'), out]);
  if (run.status !== 0) throw new Error('native screens failed: ' + run.stderr);
  const screens = new Map();
  for (const name of fs.readdirSync(out)) {
    if (name.endsWith('.png')) screens.set(name.slice(0, -4), fs.readFileSync(path.join(out, name)).toString('base64'));
  }
  fs.rmSync(out, { recursive: true, force: true });
  return screens;
}

// Compares the canvas with a native screen (a PNG of 640 x 480, or 640 x 400 in the
// text mode, which the canvas shows between black bands of 40 rows). The bottom two
// rows of one cell may instead be all lit in one colour: the text cursor, which blinks.
// Gives null when they agree, else where they first differ.
async function compareCanvas(page, pngBase64) {
  return page.evaluate(async (png) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + png;
    await image.decode();
    const scratchCanvas = document.createElement('canvas');
    scratchCanvas.width = 640;
    scratchCanvas.height = 480;
    const context = scratchCanvas.getContext('2d');
    context.fillStyle = '#000';
    context.fillRect(0, 0, 640, 480);
    const top = (480 - image.height) / 2;
    context.drawImage(image, 0, top);
    const want = context.getImageData(0, 0, 640, 480).data;
    const shown = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data;
    const differing = [];
    for (let i = 0; i < want.length; i += 4) {
      if (want[i] !== shown[i] || want[i + 1] !== shown[i + 1] || want[i + 2] !== shown[i + 2]) differing.push(i / 4);
    }
    if (differing.length === 0) return null;
    // The cursor: every difference within rows 14 and 15 of one cell, and those 16
    // pixels of the canvas all one colour that is not black.
    const x0 = (differing[0] % 640) & ~7;
    const cellTop = Math.floor((Math.floor(differing[0] / 640) - top) / 16) * 16 + top;
    const inCursor = (p) => {
      const x = p % 640, y = Math.floor(p / 640);
      return x >= x0 && x < x0 + 8 && (y === cellTop + 14 || y === cellTop + 15);
    };
    if (image.height === 400 && differing.every(inCursor)) {
      const colours = new Set();
      for (let y = cellTop + 14; y <= cellTop + 15; ++y) {
        for (let x = x0; x < x0 + 8; ++x) {
          const i = (y * 640 + x) * 4;
          colours.add(shown[i] * 65536 + shown[i + 1] * 256 + shown[i + 2]);
        }
      }
      if (colours.size === 1 && !colours.has(0)) return null;
    }
    const p = differing[0];
    return `${differing.length} pixels differ, the first at x ${p % 640}, y ${Math.floor(p / 640)}`;
  }, pngBase64);
}

async function pageState(page) {
  return page.evaluate(() => ({ state: document.body.dataset.state, reads: Number(document.body.dataset.reads || 0) }));
}

// Waits until the page reads its console line number read, or the run is over.
async function waitForRead(page, read) {
  await page.waitForFunction((n) => {
    const { state, reads } = document.body.dataset;
    return state === 'finished' || state === 'failed' || (state === 'reading' && Number(reads) === n);
  }, { timeout: READ_TIMEOUT_MS, polling: 10 }, read);
  return pageState(page);
}

// The bytes of the file the save picker handed out, from the page's private storage;
// the file is removed.
async function pickedFile(page, name) {
  const text = await page.evaluate(async (pickedName) => {
    const directory = await navigator.storage.getDirectory();
    const bytes = new Uint8Array(await (await (await directory.getFileHandle(pickedName)).getFile()).arrayBuffer());
    await directory.removeEntry(pickedName);
    let binary = '';
    for (const byte of bytes) binary += String.fromCharCode(byte);
    return btoa(binary);
  }, name);
  return Buffer.from(text, 'base64');
}

async function downloaded(folder, name) {
  const file = path.join(folder, name);
  for (let waited = 0; waited < 10000; waited += 50) {
    if (fs.existsSync(file) && !fs.readdirSync(folder).some((n) => n.endsWith('.crdownload'))) return fs.readFileSync(file);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return null;
}

// A page in a browser context of its own, whose downloads land in a folder of its own.
// options.picker: the save picker answers with that file of the page's private storage
// (which holds "old" before the run), or with a file of the suggested name when it is
// true; options.viewport: the window's size; options.plain: as below.
async function openPage(browser, url, options = {}) {
  const downloads = scratch('kelvanto-downloads-');
  const context = await browser.createBrowserContext({ downloadBehavior: { policy: 'allow', downloadPath: downloads } });
  const page = await context.newPage();
  if (options.viewport) await page.setViewport(options.viewport);
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  if (options.picker) {
    // As a person picks a file on the disk.
    await page.evaluateOnNewDocument((name) => {
      window.showSaveFilePicker = async ({ suggestedName }) =>
        (await navigator.storage.getDirectory()).getFileHandle(name === true ? suggestedName : name, { create: name === true });
    }, options.picker);
  } else {
    // No save picker: the output is offered as a download (a picker would wait for a person).
    await page.evaluateOnNewDocument(() => { delete window.showSaveFilePicker; });
  }
  // The plain program, as in a browser without WebAssembly's vector instructions.
  if (options.plain) await page.evaluateOnNewDocument(() => { window.kelvantoPlainProgram = true; });
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(url);
  if (typeof options.picker === 'string') {
    await page.evaluate(async (name) => {
      const writable = await (await (await navigator.storage.getDirectory()).getFileHandle(name, { create: true })).createWritable();
      await writable.write('old');
      await writable.close();
    }, options.picker);
  }
  return { context, page, downloads, requests, errors };
}

// Types the case's answers into the page, one line at each console read, from the page's
// run number run; compares the canvas with options.screens at each read. Gives what
// the page did, once the run is over.
async function converse(opened, caseDir, options = {}) {
  const { page } = opened;
  const run = options.run || 1;
  await page.waitForFunction((n) => Number(document.body.dataset.runs) === n, { timeout: READ_TIMEOUT_MS }, run);
  const files = caseFiles(caseDir);
  const { lines, unfinished } = answerLines(caseDir);
  const mismatches = [];
  let chosen = null;
  let next = 0;  // the answer line typed next
  for (let read = 1; ; ++read) {
    const state = await waitForRead(page, read);
    if (state.state !== 'reading') break;
    if (options.screens && options.screens.has('read-' + read)) {
      const difference = await compareCanvas(page, options.screens.get('read-' + read));
      if (difference) mismatches.push(`read ${read}: ${difference}`);
    }
    if (options.looks && options.looks[read]) await options.looks[read](page);
    if (options.screenshotAt === read) await page.screenshot({ path: options.screenshot, fullPage: true });
    if (read === 1 && options.syntax) {
      await page.click('#want-syntax');
      await page.$eval('#syntax-name', (field, name) => { field.value = name; }, options.syntax);
    }
    if (read === 1 && files.length > 0) {
      // A single chosen file answers the question for the document; with several the
      // page holds them all and the name is typed.
      if (options.drop) {
        // Dropped on the page instead, as a file dragged from the desktop is.
        const dropped = files.map((file) => [path.basename(file), fs.readFileSync(file).toString('base64')]);
        await page.evaluate((entries) => {
          const transfer = new DataTransfer();
          for (const [fileName, text] of entries) {
            transfer.items.add(new File([Uint8Array.from(atob(text), (ch) => ch.charCodeAt(0))], fileName));
          }
          window.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
        }, dropped);
      } else {
        const chooser = await page.$('#chooser');
        await chooser.uploadFile(...files);
      }
      chosen = await page.$eval('#chosen', (line) => line.textContent);
      if (files.length === 1) {
        next = 1;
        continue;
      }
    }
    if (next < lines.length) {
      await page.keyboard.type(lines[next++]);
      await page.keyboard.press('Enter');
      continue;
    }
    if (next === lines.length && unfinished) {
      await page.keyboard.type(unfinished);
      ++next;
    }
    await page.keyboard.down('Control');
    await page.keyboard.press('d');
    await page.keyboard.up('Control');
  }
  await page.waitForFunction(() => ['finished', 'failed'].includes(document.body.dataset.state), { timeout: 60000 });
  if (options.screens && options.screens.has('end')) {
    const difference = await compareCanvas(page, options.screens.get('end'));
    if (difference) mismatches.push(`end: ${difference}`);
  }
  const result = await page.evaluate(() => ({
    state: document.body.dataset.state,
    status: Number(document.body.dataset.status),
    stderr: document.getElementById('stderr').textContent,
    download: document.getElementById('download') ? document.getElementById('download').download : null,
    syntaxDownload: document.getElementById('download-syntax') ? document.getElementById('download-syntax').download : null,
    preview: document.getElementById('made').hidden ? null : document.getElementById('preview').textContent,
    program: document.body.dataset.program,
  }));
  if (typeof options.picker === 'string') result.picked = await pickedFile(page, options.picker);
  result.pickedFiles = {};
  for (const name of options.pickedNames || []) result.pickedFiles[name] = await pickedFile(page, name).catch(() => null);
  result.chosen = chosen;
  result.dropped = Boolean(options.drop);
  result.chosenNames = files.map((file) => path.basename(file)).join(', ');
  result.mismatches = mismatches;
  result.errors = opened.errors;
  result.requests = opened.requests;
  result.bytes = result.download ? await downloaded(opened.downloads, result.download) : null;
  result.syntaxBytes = result.syntaxDownload ? await downloaded(opened.downloads, result.syntaxDownload) : null;
  result.leftInDownloads = fs.readdirSync(opened.downloads);
  return result;
}

async function closePage(opened) {
  await opened.context.close();
  fs.rmSync(opened.downloads, { recursive: true, force: true });
}

// One case in a page of its own.
async function pageRun(browser, url, caseDir, options = {}) {
  const opened = await openPage(browser, url, options);
  try {
    return await converse(opened, caseDir, options);
  } finally {
    await closePage(opened);
  }
}

// What the page's preview shows of an output: its lines up to the begin-data line and
// the first 20 data lines after it, each with its line feed.
function previewOf(bytes) {
  const lines = bytes.toString('latin1').match(/[^\n]*\n|[^\n]+$/g) || [];
  const begins = lines.findIndex((line) => line.replace(/\r?\n$/, '') === 'begin data');
  return (begins < 0 ? lines : lines.slice(0, begins + 21)).join('');
}

function compareWithNative(name, native, web, picker) {
  if (web.state !== 'finished') fail(name, `the page ended as ${web.state}: ${web.stderr} ${web.errors.join('; ')}`);
  if (web.chosen !== null && !web.dropped && web.chosen !== web.chosenNames) fail(name, `beside the chooser the page shows "${web.chosen}", not "${web.chosenNames}"`);
  if (web.status !== native.status) fail(name, `exit status ${web.status} in the page, ${native.status} natively`);
  if (web.stderr !== native.stderr) fail(name, `standard error differs:\npage:   ${JSON.stringify(web.stderr)}\nnative: ${JSON.stringify(native.stderr)}`);
  if (native.written.length > 1) fail(name, `the native run wrote ${native.written.length} files`);
  const output = native.written[0];
  // What was made is shown after a run that completed its output, and only then.
  const preview = output ? previewOf(output.bytes) : null;
  if (web.preview !== preview) fail(name, `the preview shows ${JSON.stringify(web.preview && web.preview.slice(0, 200))}, not ${JSON.stringify(preview && preview.slice(0, 200))}`);
  if (picker) {
    // Streamed to the picked file: no download, and the picked file holds the output,
    // or what it held when there is none.
    if (web.download) fail(name, `the page offered ${web.download} beside the picked file`);
    const want = output ? output.bytes : Buffer.from('old');
    if (!web.picked.equals(want)) fail(name, `the picked file holds ${web.picked.length} bytes that differ from the ${output ? 'native output' : 'old contents'}`);
    for (const mismatch of web.mismatches) fail(name, `the canvas differs from the native screen at ${mismatch}`);
    return;
  }
  if (!output && web.download) fail(name, `the page offered ${web.download}, the native run wrote nothing`);
  if (output && web.download !== output.name) fail(name, `the page offered ${web.download}, the native run wrote ${output.name}`);
  if (output && web.download === output.name) {
    if (!web.bytes) fail(name, `${output.name} was offered but not downloaded`);
    else if (!web.bytes.equals(output.bytes)) fail(name, `the downloaded ${output.name} differs from the native output (${web.bytes.length} bytes, native ${output.bytes.length})`);
  }
  if (web.leftInDownloads.length > (web.bytes ? 1 : 0)) fail(name, `the downloads folder holds ${web.leftInDownloads.join(', ')}`);
  for (const mismatch of web.mismatches) fail(name, `the canvas differs from the native screen at ${mismatch}`);
}

async function runCase(browser, url, name, options = {}) {
  const caseDir = path.join(casesDir, name);
  const native = nativeRun(caseDir);
  const screens = SCREEN_CASES.includes(name) ? nativeScreensOf(caseDir) : null;
  const web = await pageRun(browser, url, caseDir, { ...options, screens });
  compareWithNative(name + (options.label || ''), native, web, options.picker);
  if (web.program !== (options.plain ? 'plain' : 'vector')) fail(name + (options.label || ''), `the page ran the ${web.program} program`);
  if (process.env.KELVANTO_WEB_VERBOSE) console.log(name, JSON.stringify({ ...web, requests: web.requests.length, bytes: web.bytes && web.bytes.length, nativeStatus: native.status, written: native.written.map((w) => w.name) }));
  return web;
}

// A page closed in the middle of the data pass of a long document leaves no download,
// and a picked file keeps what it held.
async function closedDuringDataPass(browser, url, picker) {
  const name = 'closed during the data pass' + (picker ? ' (save picker)' : '');
  const folder = scratch('kelvanto-long-');
  const document = path.join(folder, 'long.txt');
  // Long enough that its data pass lasts seconds in the page: the looks below end as soon
  // as the spinner is seen to turn, and the page is closed right after.
  fs.writeFileSync(document, 'variables\na b c d\nbegin data\n' + '1 22 333 4444\n'.repeat(8000000));
  const downloads = scratch('kelvanto-downloads-');
  const context = await browser.createBrowserContext({ downloadBehavior: { policy: 'allow', downloadPath: downloads } });
  let page = await context.newPage();
  await page.evaluateOnNewDocument((pickedName) => {
    if (pickedName) window.showSaveFilePicker = async () => (await navigator.storage.getDirectory()).getFileHandle(pickedName);
    else delete window.showSaveFilePicker;
  }, picker);
  await page.goto(url);
  if (picker) {
    await page.evaluate(async (pickedName) => {
      const writable = await (await (await navigator.storage.getDirectory()).getFileHandle(pickedName, { create: true })).createWritable();
      await writable.write('old');
      await writable.close();
    }, picker);
  }
  await waitForRead(page, 1);
  await (await page.$('#chooser')).uploadFile(document);
  await waitForRead(page, 2);
  await page.keyboard.type('long.dat');
  await page.keyboard.press('Enter');
  await waitForRead(page, 3);
  await page.keyboard.down('Control');
  await page.keyboard.press('d');
  await page.keyboard.up('Control');
  // Well into the data pass: the output is open and the run goes on.
  await page.waitForFunction(() => document.getElementById('notes').textContent.includes('long.dat'), { timeout: READ_TIMEOUT_MS });
  // The page stays responsive and the spinner turns: the canvas changes between looks
  // a little apart (each shows one of the four shapes) within a few seconds, each look
  // answered within a fraction of a second.
  const canvasHash = () => page.evaluate(() => {
    const data = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data;
    let hash = 0;
    for (let i = 0; i < data.length; i += 4) hash = (hash * 31 + data[i] + data[i + 1] * 3 + data[i + 2] * 7) | 0;
    return hash;
  });
  const seen = new Set();
  let slowest = 0;
  const firstLook = Date.now();
  while (seen.size < 2 && Date.now() - firstLook < 5000) {
    const asked = Date.now();
    seen.add(await canvasHash());
    slowest = Math.max(slowest, Date.now() - asked);
    await new Promise((resolve) => setTimeout(resolve, 40));
  }
  if (slowest > 500) fail(name, `the page took ${slowest} ms to answer during the data pass`);
  if (seen.size < 2) fail(name, 'the canvas did not change during the data pass (no spinner turning)');
  const state = (await pageState(page)).state;
  if (state !== 'working') fail(name, `the run was ${state}, not in its data pass, when the page was to be closed`);
  await page.close();
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const left = fs.readdirSync(downloads);
  if (left.length) fail(name, 'the closed page left ' + left.join(', '));
  if (picker) {
    page = await context.newPage();
    await page.goto(url);
    const held = await pickedFile(page, picker);
    if (!held.equals(Buffer.from('old'))) fail(name, `the picked file holds ${held.length} bytes instead of what it held`);
  }
  await context.close();
  fs.rmSync(folder, { recursive: true, force: true });
  fs.rmSync(downloads, { recursive: true, force: true });
}

// A document changed on the disk while the page reads it: the run ends with the error
// that names it, and offers no download.
async function changedWhileRead(browser, url) {
  const name = 'a document changed while it is read';
  const folder = scratch('kelvanto-changed-');
  const document = path.join(folder, 'changed.txt');
  // Many slices long: those read ahead while the header is read are not all of it.
  fs.writeFileSync(document, 'variables\na b c d\nbegin data\n' + '1 22 333 4444\n'.repeat(2000000));
  const opened = await openPage(browser, url);
  const { page } = opened;
  try {
    await waitForRead(page, 1);
    await (await page.$('#chooser')).uploadFile(document);
    await waitForRead(page, 2);
    await page.keyboard.type('changed.dat');
    await page.keyboard.press('Enter');
    await waitForRead(page, 3);
    fs.appendFileSync(document, '5 6 7 8\n');
    const later = new Date(Date.now() + 10000);
    fs.utimesSync(document, later, later);
    await page.keyboard.down('Control');
    await page.keyboard.press('d');
    await page.keyboard.up('Control');
    await page.waitForFunction(() => ['finished', 'failed'].includes(document.body.dataset.state), { timeout: READ_TIMEOUT_MS });
    const { state, status, stderr } = await page.evaluate(() => ({
      ...document.body.dataset, stderr: document.getElementById('stderr').textContent }));
    if (state !== 'finished' || status !== '2' || !stderr.includes('cannot read changed.txt: the file can no longer be read')) {
      fail(name, `the run ended as ${state}, exit status ${status}: ${JSON.stringify(stderr)}`);
    }
    if (await page.$('#download')) fail(name, 'a download is offered');
  } finally {
    await closePage(opened);
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// A long document converted through the save picker: the picked file, written in many
// pieces as the run goes, ends up with the native output's bytes.
// The page runs the program with WebAssembly's vector instructions where the browser
// has them, and the plain program (plain: true) where it has not: each gives the native
// output.
async function longThroughPicker(browser, url, plain = false) {
  const name = `long document through the save picker (${plain ? 'plain' : 'vector'} program)`;
  const folder = scratch('kelvanto-long-');
  const lines = [];
  for (let i = 0; i < 400000; ++i) lines.push(`${i} ${i % 7} -${i % 1000}.${i % 10} ${i % 3 ? '^' : i % 97}`);
  fs.writeFileSync(path.join(folder, 'long.txt'), 'variables\nid a b c\nbegin data\n' + lines.join('\n') + '\n');
  const run = childProcess.spawnSync(nativeBinary, [], {
    cwd: folder, input: 'long.txt\nlong.dat\n', timeout: 30000, env: { ...process.env, DISPLAY: '', WAYLAND_DISPLAY: '' },
  });
  const native = fs.readFileSync(path.join(folder, 'long.dat'));
  const want = require('crypto').createHash('sha256').update(native).digest('hex');
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument((plainProgram) => {
    window.showSaveFilePicker = async () => (await navigator.storage.getDirectory()).getFileHandle('picked-long.dat', { create: true });
    if (plainProgram) window.kelvantoPlainProgram = true;
  }, plain);
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  await page.goto(url);
  await waitForRead(page, 1);
  const program = await page.evaluate(() => document.body.dataset.program);
  if (program !== (plain ? 'plain' : 'vector')) fail(name, `the page ran the ${program} program`);
  // The served page fetches the plain program only for a browser that needs it.
  if (requests.some((request) => request.endsWith('/kelvanto_plain.js')) !== plain) fail(name, `the page fetched ${requests.join(', ')}`);
  await (await page.$('#chooser')).uploadFile(path.join(folder, 'long.txt'));
  await waitForRead(page, 2);
  await page.keyboard.type('long.dat');
  await page.keyboard.press('Enter');
  await waitForRead(page, 3);
  await page.keyboard.down('Control');
  await page.keyboard.press('d');
  await page.keyboard.up('Control');
  await page.waitForFunction(() => ['finished', 'failed'].includes(document.body.dataset.state), { timeout: 60000 });
  const preview = await page.$eval('#preview', (box) => box.textContent);
  // The dictionary ends at the begin-data line; 20 data lines follow it.
  const dictionary = native.subarray(0, native.indexOf('\nbegin data\r\n') + 14).toString('latin1');
  if (!preview.startsWith(dictionary) || preview.slice(dictionary.length).split('\r\n').length !== 21) fail(name, 'the preview is not the dictionary and 20 data lines');
  if (preview !== previewOf(native)) fail(name, `the preview shows ${JSON.stringify(preview.slice(-300))}, not the dictionary and the first 20 data lines`);
  const [status, got, size] = await page.evaluate(async () => {
    const directory = await navigator.storage.getDirectory();
    const file = await (await directory.getFileHandle('picked-long.dat')).getFile();
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', await file.arrayBuffer()));
    await directory.removeEntry('picked-long.dat');
    return [Number(document.body.dataset.status), [...digest].map((b) => b.toString(16).padStart(2, '0')).join(''), file.size];
  });
  if (status !== run.status) fail(name, `exit status ${status} in the page, ${run.status} natively`);
  if (got !== want) fail(name, `the picked file (${size} bytes) differs from the native output (${native.length} bytes)`);
  await context.close();
  fs.rmSync(folder, { recursive: true, force: true });
}

// Compares a screenshot of the window with a native screen (a PNG of 640 x 480, or of
// 640 x 400 shown between black bands of 40 rows) scaled to the canvas: every pixel of
// the screenshot within the canvas must have the colour of one of the native pixels it
// covers (one at a whole factor; at a fraction, one of those it covers or their
// neighbours, as the browser rounds its sampling), never a blend.
// Gives null when they agree, else how many differ and where the first one is.
async function compareScreenshot(page, pngBase64) {
  const shot = await page.screenshot({ encoding: 'base64' });
  return page.evaluate(async (shotPng, nativePng) => {
    const load = async (png) => {
      const image = new Image();
      image.src = 'data:image/png;base64,' + png;
      await image.decode();
      const scratchCanvas = document.createElement('canvas');
      scratchCanvas.width = image.width;
      scratchCanvas.height = image.height;
      const context = scratchCanvas.getContext('2d');
      context.drawImage(image, 0, 0);
      return { width: image.width, height: image.height, data: context.getImageData(0, 0, image.width, image.height).data };
    };
    const window = await load(shotPng);
    const native = await load(nativePng);
    const box = document.getElementById('screen').getBoundingClientRect();
    const top = (480 - native.height) / 2;
    const nativeColour = (x, y) => {
      if (y < top || y >= top + native.height) return 0;
      const i = ((y - top) * 640 + x) * 4;
      return native.data[i] * 65536 + native.data[i + 1] * 256 + native.data[i + 2];
    };
    const whole = Number.isInteger(box.width / 640);
    const covered = (from, size, at, count) => {
      const first = Math.floor((at - from) * count / size) - (whole ? 0 : 1);
      const last = Math.ceil((at + 1 - from) * count / size) - (whole ? 1 : 0);
      return [Math.max(0, first), Math.min(count - 1, last)];
    };
    let differing = 0;
    let checked = 0;
    let where = '';
    for (let y = Math.ceil(box.top); y < Math.floor(box.bottom); ++y) {
      const [y0, y1] = covered(box.top, box.height, y, 480);
      for (let x = Math.ceil(box.left); x < Math.floor(box.right); ++x) {
        const [x0, x1] = covered(box.left, box.width, x, 640);
        const i = (y * window.width + x) * 4;
        const shown = window.data[i] * 65536 + window.data[i + 1] * 256 + window.data[i + 2];
        let found = false;
        for (let ny = y0; ny <= y1 && !found; ++ny) {
          for (let nx = x0; nx <= x1 && !found; ++nx) found = nativeColour(nx, ny) === shown;
        }
        ++checked;
        if (!found && differing++ === 0) where = `x ${x}, y ${y} (native ${x0}-${x1}, ${y0}-${y1})`;
      }
    }
    if (checked < box.width * box.height * 0.9) return `only ${checked} pixels of the canvas were inside the window`;
    return differing === 0 ? null : `${differing} of ${checked} pixels differ, the first at ${where}`;
  }, shot, pngBase64);
}

// The screen in windows of every width: the page does not scroll on load, nothing is
// wider than the window, the canvas lies inside it, scaled by the largest whole factor
// that fits where the window allows, else by the fraction that fits its width, and a
// screenshot shows the native screen scaled.
async function screenFits(browser, url) {
  const caseDir = path.join(casesDir, 'guide-example');
  const screens = nativeScreensOf(caseDir);
  // Below 680 pixels the page's margins are 4 pixels each side.
  for (const [width, height, factor] of [[360, 740, 352 / 640], [560, 800, 552 / 640], [800, 600, 1], [1280, 900, 1],
    [1500, 1300, 2], [2100, 1500, 2], [2100, 1600, 3], [2560, 1440, 2]]) {
    const name = `the screen at ${width} x ${height}`;
    const looks = {
      1: async (page) => {
        const shown = await page.evaluate(() => {
          const box = document.getElementById('screen').getBoundingClientRect();
          return { scrollX, scrollY, wide: document.documentElement.scrollWidth, box: [box.left, box.top, box.right, box.bottom] };
        });
        if (shown.scrollX !== 0 || shown.scrollY !== 0) fail(name, `the page scrolled to ${shown.scrollX}, ${shown.scrollY} on load`);
        if (shown.wide > width) fail(name, `the page is ${shown.wide} pixels wide`);
        const [left, top, right, bottom] = shown.box;
        if (left < 0 || top < 0 || right > width || bottom > height) fail(name, `the canvas lies at ${shown.box.join(', ')}`);
        const want = [640 * factor, 480 * factor];
        if (Math.abs(right - left - want[0]) > 0.01 || Math.abs(bottom - top - want[1]) > 0.01) {
          fail(name, `the canvas is ${right - left} x ${bottom - top}, not ${want.join(' x ')}`);
        }
      },
      3: async (page) => {
        const difference = await compareScreenshot(page, screens.get('read-3'));
        if (difference) fail(name, 'the screenshot differs from the native screen scaled: ' + difference);
      },
    };
    const web = await pageRun(browser, url, caseDir, { viewport: { width, height }, looks });
    if (web.state !== 'finished') fail(name, `the page ended as ${web.state}`);
  }
}

// A name typed for the document while the page holds no file: the program says it is
// not found, and a line under the screen says to choose or drop the document; it goes
// when a file is given. Keys typed after a click on the guide are the page's.
async function typedNameHint(browser, url) {
  const name = 'a typed name without files';
  const opened = await openPage(browser, url);
  const { page } = opened;
  const hint = () => page.$eval('#hint', (line) => {
    const box = line.getBoundingClientRect();
    const screen = document.getElementById('screen').getBoundingClientRect();
    return line.hidden || box.height === 0 ? null : { text: line.textContent, below: box.top >= screen.bottom };
  });
  await waitForRead(page, 1);
  // A click on the guide leaves the keys to the page: Space scrolls it, and what is typed
  // then does not reach the program, until the screen is clicked.
  await page.click('#guide p');
  const top = await page.evaluate(() => window.scrollY);
  await page.keyboard.press('Space');
  await page.waitForFunction((y) => window.scrollY > y, { timeout: 5000 }, top)
    .catch(() => fail(name, 'Space on the guide did not scroll the page'));
  await page.keyboard.type('x');
  await page.keyboard.press('Enter');
  await page.click('#screen');
  if ((await pageState(page)).reads !== 1) fail(name, 'keys typed on the guide reached the program');
  if (await hint()) fail(name, 'the hint shows before anything was typed');
  await page.keyboard.type('survey.txt');
  await page.keyboard.press('Enter');
  await waitForRead(page, 2);
  const shown = await hint();
  if (!shown) fail(name, 'no hint after the typed name');
  else if (!/choose/i.test(shown.text) || !/drop/i.test(shown.text) || !shown.below) fail(name, `the hint ${JSON.stringify(shown)}`);
  await (await page.$('#chooser')).uploadFile(path.join(sourceDir, 'examples', 'survey.txt'));
  await waitForRead(page, 3);
  if (await hint()) fail(name, 'the hint stays after a file was chosen');
  await closePage(opened);
}

// After a run, "Convert another document" starts a new run in the same page, which
// converts as the native program does.
async function secondConversion(browser, url) {
  const opened = await openPage(browser, url);
  try {
    for (const [run, caseName] of [[1, 'example-survey'], [2, 'labels-example'], [3, 'guide-example']]) {
      if (run > 1) {
        const button = await opened.page.$eval('#again', (again) => (again.hidden ? null : again.textContent));
        if (button !== 'Convert another document') fail('second conversion', `after run ${run - 1} the page offers ${JSON.stringify(button)}`);
        await opened.page.click('#again');
      }
      const caseDir = path.join(casesDir, caseName);
      const web = await converse(opened, caseDir, { run });
      compareWithNative(`${caseName} (run ${run} in one page)`, nativeRun(caseDir), web, false);
      for (const file of fs.readdirSync(opened.downloads)) fs.rmSync(path.join(opened.downloads, file));
    }
  } finally {
    await closePage(opened);
  }
}

// The check box "also write a PSPP syntax file" gives the file that the native
// program's --syntax writes, as a download or through the save picker. The native file
// names the output by its absolute path; the page, which knows no folders, by its name.
async function syntaxFile(browser, url, picker) {
  const caseName = 'example-survey';
  const name = `the syntax file (${picker ? 'save picker' : 'download'})`;
  const caseDir = path.join(casesDir, caseName);
  const native = nativeRun(caseDir, ['--syntax', 'made.sps']);
  const syntax = native.written.find((file) => file.name === 'made.sps');
  const output = native.written.find((file) => file.name !== 'made.sps');
  if (!syntax || !output) {
    fail(name, 'the native run wrote ' + native.written.map((file) => file.name).join(', '));
    return;
  }
  const want = Buffer.from(syntax.bytes.toString('latin1').split(native.work + '/').join(''), 'latin1');
  const web = await pageRun(browser, url, caseDir, { syntax: 'made.sps', picker, pickedNames: picker ? ['made.sps', output.name] : [] });
  compareWithNative(`${caseName} with the syntax file`, { ...native, written: [output] },
    { ...web, picked: web.pickedFiles[output.name], leftInDownloads: web.leftInDownloads.filter((file) => file !== 'made.sps') }, picker);
  const got = picker ? web.pickedFiles['made.sps'] : web.syntaxBytes;
  if (!picker && web.syntaxDownload !== 'made.sps') fail(name, `the page offered ${web.syntaxDownload}`);
  if (!got || !got.equals(want)) fail(name, `the page's syntax file differs from the native one:\n${got}\n---\n${want}`);
}

// The single file alone in a folder, opened from disk: the guide is inside it, every
// link within the page leads to a part of it, its pictures show, and it asks for no
// other file.
async function guideAlone(browser) {
  const name = 'the guide in the single file';
  const folder = scratch('kelvanto-alone-');
  fs.copyFileSync(singlePage, path.join(folder, 'kelvanto.html'));
  const opened = await openPage(browser, 'file://' + path.join(folder, 'kelvanto.html'));
  const { page } = opened;
  await waitForRead(page, 1);
  const found = await page.evaluate(() => {
    const links = [...document.querySelectorAll('a[href]')].map((link) => link.getAttribute('href'));
    const guideLink = [...document.querySelectorAll('a')].find((link) => link.textContent.trim() === 'user guide');
    return {
      links,
      dead: links.filter((href) => !href.startsWith('#') ? !/^(https?|mailto):/.test(href) : !document.getElementById(decodeURIComponent(href.slice(1)))),
      guideLink: guideLink && guideLink.getAttribute('href'),
      sections: [...document.querySelectorAll('#guide h2')].map((heading) => heading.id),
      pictures: [...document.querySelectorAll('#guide img')].map((image) => ({ data: image.src.startsWith('data:'), shown: image.complete && image.naturalWidth > 0 })),
    };
  });
  if (found.guideLink !== '#guide') fail(name, `the guide's link points at ${found.guideLink}`);
  if (found.dead.length) fail(name, 'links that lead nowhere: ' + found.dead.join(', '));
  if (!found.sections.includes('11-in-a-web-browser') || found.sections.length < 10) fail(name, 'the guide\'s sections: ' + found.sections.join(', '));
  if (found.pictures.length === 0 || !found.pictures.every((picture) => picture.data && picture.shown)) fail(name, 'its pictures: ' + JSON.stringify(found.pictures));
  await page.click('a[href="#guide"]');
  const top = await page.$eval('#guide', (guide) => guide.getBoundingClientRect().top);
  if (Math.abs(top) > 2) fail(name, `the guide's link leaves the guide at ${top}`);
  const pageUrl = page.url().replace(/#.*/, '');
  const others = opened.requests.filter((url) => url !== pageUrl && !url.startsWith('data:') && !url.startsWith('blob:'));
  if (others.length) fail(name, 'the page asked for ' + others.join(', '));
  await closePage(opened);
  fs.rmSync(folder, { recursive: true, force: true });
}

// Asyncify keeps the stacks only of what may wait for the browser: of the page's calls
// only the six that wait, and none of the scans of a block's text, the passes' inner
// loops (as the linker names what it instruments, in the served page's build).
function asyncifiedOnlyWhereWaiting() {
  const name = 'asyncify';
  const advice = path.join(webBuild, 'asyncify-advice.txt');
  if (!fs.existsSync(advice)) {
    fail(name, `no ${advice}`);
    return;
  }
  const lines = fs.readFileSync(advice, 'utf8').split('\n')
    .map((line) => line.replace(/\\([0-9a-f]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16))));
  const imports = lines.map((line) => /^\[asyncify\] (page_\w+) is an import that can change the state$/.exec(line))
    .filter(Boolean).map((match) => match[1]).sort();
  const waiting = ['page_close_output', 'page_drain_output', 'page_fetch_slice', 'page_next_event', 'page_open_output', 'page_yield'];
  if (imports.join() !== waiting.join()) fail(name, 'the page\'s calls that may wait: ' + imports.join(', '));
  const instrumented = lines.filter((line) => / can change the state due to /.test(line));
  for (const scan of ['census_lines(', 'data_lines(', '::classify(']) {
    const found = instrumented.find((line) => line.includes(scan));
    if (found) fail(name, 'a block\'s scan is instrumented: ' + found);
  }
  for (const waits of ['kelvanto::WebFrontend::read_line(', 'SliceSource::read_at(', 'PageSink::write(']) {
    if (!instrumented.some((line) => line.includes(waits))) fail(name, `${waits} is not instrumented, but waits`);
  }
}

async function main() {
  const started = Date.now();
  const browser = await puppeteer.launch({
    executablePath: process.env.KELVANTO_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
  });
  const singleUrl = 'file://' + singlePage;
  asyncifiedOnlyWhereWaiting();
  try {
    // The shipped example first, with a screenshot of the page in the middle of it.
    const screenshot = path.join(webBuild, 'page-mid-run.png');
    let ran = 0;
    const example = await runCase(browser, singleUrl, 'guide-example', { screenshotAt: 4, screenshot });
    const foreign = example.requests.filter((url) => !url.startsWith('file:') && !url.startsWith('data:') && !url.startsWith('blob:'));
    if (foreign.length) fail('guide-example', 'the single-file page made requests: ' + foreign.join(', '));
    if (!fs.existsSync(screenshot)) fail('guide-example', 'no screenshot at ' + screenshot);
    ++ran;

    const server = await serveFolder(servedFolder);
    const servedUrl = `http://127.0.0.1:${server.address().port}/kelvanto.html`;
    await runCase(browser, servedUrl, 'example-survey', { label: ' (served files, save picker)', picker: 'picked.dat' });
    await runCase(browser, servedUrl, 'stop-keeps-existing-output', { label: ' (served files, save picker)', picker: 'picked.dat' });
    await runCase(browser, singleUrl, 'labels-example', { label: ' (dropped)', drop: true });
    await closedDuringDataPass(browser, singleUrl, null);
    await closedDuringDataPass(browser, servedUrl, 'picked.dat');
    await changedWhileRead(browser, singleUrl);
    await longThroughPicker(browser, servedUrl);
    await longThroughPicker(browser, servedUrl, true);
    await runCase(browser, singleUrl, 'guide-example', { label: ' (plain program)', plain: true });
    ran += 6;
    await syntaxFile(browser, servedUrl, true);
    server.close();
    await syntaxFile(browser, singleUrl, false);
    await screenFits(browser, singleUrl);
    await typedNameHint(browser, singleUrl);
    await secondConversion(browser, singleUrl);
    await guideAlone(browser);

    const names = fs.readdirSync(casesDir).filter((name) => fs.statSync(path.join(casesDir, name)).isDirectory()).sort();
    const queue = [];
    let skipped = 0;
    // KELVANTO_WEB_CASES (names, blank-separated) runs only those, while working on one.
    const only = (process.env.KELVANTO_WEB_CASES || '').split(/\s+/).filter(Boolean);
    for (const name of names) {
      if (name === 'guide-example' || (only.length && !only.includes(name))) continue;
      const reason = unsuitable(path.join(casesDir, name));
      if (reason) {
        console.log(`not in the page: ${name} (${reason})`);
        ++skipped;
      } else {
        queue.push(name);
      }
    }
    const workers = Array.from({ length: PARALLEL }, async () => {
      while (queue.length) {
        const name = queue.shift();
        try {
          await runCase(browser, singleUrl, name);
        } catch (error) {
          fail(name, String(error && error.stack || error));
        }
        ++ran;
      }
    });
    await Promise.all(workers);
    console.log(`${ran} runs in the page (${skipped} cases it cannot run) in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  } finally {
    await browser.close();
  }
  console.log(failures === 0 ? 'web page: every case as natively' : `web page: ${failures} failures`);
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((error) => {
  console.log('FAIL: ' + (error && error.stack || error));
  process.exit(1);
});
