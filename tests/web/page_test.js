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
function nativeRun(caseDir) {
  const work = scratch('kelvanto-native-');
  const before = new Map();
  for (const file of caseFiles(caseDir)) {
    fs.copyFileSync(file, path.join(work, path.basename(file)));
    before.set(path.basename(file), fs.readFileSync(file));
  }
  const run = childProcess.spawnSync(nativeBinary, [], {
    cwd: work, input: fs.readFileSync(path.join(caseDir, 'answers')), timeout: 30000,
    env: { ...process.env, DISPLAY: '', WAYLAND_DISPLAY: '' },
  });
  const written = [];
  for (const name of fs.readdirSync(work)) {
    const bytes = fs.readFileSync(path.join(work, name));
    if (!before.has(name) || !before.get(name).equals(bytes)) written.push({ name, bytes });
  }
  fs.rmSync(work, { recursive: true, force: true });
  return { status: run.status, stderr: run.stderr.toString('latin1'), written };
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

// One case in a browser context of its own, whose downloads land in a folder of its
// own. Returns what the page did.
async function pageRun(browser, url, caseDir, options = {}) {
  const downloads = scratch('kelvanto-downloads-');
  const context = await browser.createBrowserContext({ downloadBehavior: { policy: 'allow', downloadPath: downloads } });
  const page = await context.newPage();
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  if (options.picker) {
    // The save picker answered with a file of the page's private storage, as a person
    // picks a file on the disk; the file holds "old" before the run.
    await page.evaluateOnNewDocument((name) => {
      window.showSaveFilePicker = async () => (await navigator.storage.getDirectory()).getFileHandle(name);
    }, options.picker);
  } else {
    // No save picker: the output is offered as a download (a picker would wait for a person).
    await page.evaluateOnNewDocument(() => { delete window.showSaveFilePicker; });
  }
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(url);
  if (options.picker) {
    await page.evaluate(async (name) => {
      const writable = await (await (await navigator.storage.getDirectory()).getFileHandle(name, { create: true })).createWritable();
      await writable.write('old');
      await writable.close();
    }, options.picker);
  }
  const files = caseFiles(caseDir);
  const { lines, unfinished } = answerLines(caseDir);
  const mismatches = [];
  let next = 0;  // the answer line typed next
  for (let read = 1; ; ++read) {
    const state = await waitForRead(page, read);
    if (state.state !== 'reading') break;
    if (options.screens && options.screens.has('read-' + read)) {
      const difference = await compareCanvas(page, options.screens.get('read-' + read));
      if (difference) mismatches.push(`read ${read}: ${difference}`);
    }
    if (options.screenshotAt === read) await page.screenshot({ path: options.screenshot, fullPage: true });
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
  }));
  if (options.picker) result.picked = await pickedFile(page, options.picker);
  result.mismatches = mismatches;
  result.errors = errors;
  result.requests = requests;
  result.bytes = result.download ? await downloaded(downloads, result.download) : null;
  result.leftInDownloads = fs.readdirSync(downloads);
  await context.close();
  fs.rmSync(downloads, { recursive: true, force: true });
  return result;
}

function compareWithNative(name, native, web, picker) {
  if (web.state !== 'finished') fail(name, `the page ended as ${web.state}: ${web.stderr} ${web.errors.join('; ')}`);
  if (web.status !== native.status) fail(name, `exit status ${web.status} in the page, ${native.status} natively`);
  if (web.stderr !== native.stderr) fail(name, `standard error differs:\npage:   ${JSON.stringify(web.stderr)}\nnative: ${JSON.stringify(native.stderr)}`);
  if (native.written.length > 1) fail(name, `the native run wrote ${native.written.length} files`);
  const output = native.written[0];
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

// A long document converted through the save picker: the picked file, written in many
// pieces as the run goes, ends up with the native output's bytes.
async function longThroughPicker(browser, url) {
  const name = 'long document through the save picker';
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
  await page.evaluateOnNewDocument(() => {
    window.showSaveFilePicker = async () => (await navigator.storage.getDirectory()).getFileHandle('picked-long.dat', { create: true });
  });
  await page.goto(url);
  await waitForRead(page, 1);
  await (await page.$('#chooser')).uploadFile(path.join(folder, 'long.txt'));
  await waitForRead(page, 2);
  await page.keyboard.type('long.dat');
  await page.keyboard.press('Enter');
  await waitForRead(page, 3);
  await page.keyboard.down('Control');
  await page.keyboard.press('d');
  await page.keyboard.up('Control');
  await page.waitForFunction(() => ['finished', 'failed'].includes(document.body.dataset.state), { timeout: 60000 });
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

// The canvas is scaled by the largest whole factor that fits the window.
async function scaledCanvas(browser, url) {
  const page = await browser.newPage();
  for (const [width, height, factor] of [[800, 600, 1], [1500, 1300, 2], [2100, 1500, 3]]) {
    await page.setViewport({ width, height });
    await page.goto(url);
    const shown = await page.evaluate(() => {
      const box = document.getElementById('screen').getBoundingClientRect();
      return [box.width, box.height];
    });
    if (shown[0] !== 640 * factor || shown[1] !== 480 * factor) {
      fail('canvas scale', `in a window of ${width} x ${height} the canvas is ${shown.join(' x ')}, not ${640 * factor} x ${480 * factor}`);
    }
  }
  await page.close();
}


async function main() {
  const started = Date.now();
  const browser = await puppeteer.launch({
    executablePath: process.env.KELVANTO_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
  });
  const singleUrl = 'file://' + singlePage;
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
    await longThroughPicker(browser, servedUrl);
    ran += 6;
    server.close();
    await scaledCanvas(browser, singleUrl);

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
