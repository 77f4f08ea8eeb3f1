// The web page's benchmark (not a test): the 1,000,000-case benchmark document (a of
// generate_documents.py) converted in the page in headless Chromium, beside the native
// binary's runs of the same document (on every core, and with --jobs 1). For the page:
// the wall time from choosing the document to the end of the run, and the peak resident
// memory of the page's renderer process, sampled every 50 ms, and how far it rose above
// the idle page (the browser's own processes are left out). Two ways of
// writing the output: to a file picked through the save picker (served from the
// loopback interface, the picker answered with a file of the page's private storage),
// and as a download of the single-file page opened from disk. The outputs' checksums
// must equal the native one. Beside them, the time the browser takes to write the
// output's bytes alone through a picked file's stream: no run through the picker is faster.
// Each run is made RUNS times (3, or BENCH_RUNS); the median time and the largest peak
// are shown.
//   node bench/web_bench.js WEB-BUILD NATIVE-BINARY WORK-DIR [SCALE]
'use strict';
const childProcess = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { createRequire } = require('module');
const { serveFolder } = require('../tests/web/serve_folder');

const [webBuild, nativeBinary, work, scaleText] = process.argv.slice(2);
const scale = scaleText || '1';
const puppeteer = createRequire(path.join(webBuild, 'npm', 'package.json'))('puppeteer-core');
const here = __dirname;

function sha256(file) {
  return crypto.createHash('sha256').update(fs.readFileSync(file)).digest('hex');
}

function prepare() {
  fs.mkdirSync(work, { recursive: true });
  const document = path.join(work, 'doc_a.txt');
  const stamp = path.join(work, 'web-bench.stamp');
  if (!fs.existsSync(document) || !fs.existsSync(stamp) || fs.readFileSync(stamp, 'utf8') !== scale) {
    console.log(`generating the document (scale ${scale}) ...`);
    childProcess.execFileSync('python3', [path.join(here, 'generate_documents.py'), work, '--only', 'a', '--scale', scale],
      { stdio: 'inherit' });
    fs.writeFileSync(stamp, scale);
  }
  const helper = path.join(work, 'measure_run');
  if (!fs.existsSync(helper)) childProcess.execFileSync('cc', ['-O2', '-o', helper, path.join(here, 'measure_run.c')]);
  return { document, helper };
}

function nativeRun({ document, helper }, args = []) {
  const output = path.join(work, 'native_a.dat');
  fs.rmSync(output, { force: true });
  const answers = path.join(work, 'web-bench.answers');
  fs.writeFileSync(answers, 'doc_a.txt\nnative_a.dat\n');
  const result = path.join(work, '.measured');
  childProcess.execFileSync('sh', ['-c', 'answers=$1; shift; "$@" < "$answers" > /dev/null', 'sh', answers, helper, result, nativeBinary, ...args],
    { cwd: work, env: { ...process.env, DISPLAY: '', WAYLAND_DISPLAY: '' } });
  const [seconds, peakKb, status] = fs.readFileSync(result, 'utf8').trim().split(/\s+/).map(Number);
  if (status !== 0) throw new Error('the native run exited with ' + status);
  return { seconds, peakMb: peakKb / 1024, sha: sha256(output), bytes: fs.statSync(output).size };
}

// The resident memory of the renderer processes under the browser, in MB.
function rendererMb(browserPid) {
  let total = 0;
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const command = fs.readFileSync(`/proc/${entry}/cmdline`, 'latin1');
      if (!command.includes('--type=renderer')) continue;
      const status = fs.readFileSync(`/proc/${entry}/status`, 'latin1');
      const parent = Number(/PPid:\s+(\d+)/.exec(status)[1]);
      // Renderers are started by the browser's zygote, a child of the browser.
      const grand = Number(/PPid:\s+(\d+)/.exec(fs.readFileSync(`/proc/${parent}/status`, 'latin1'))[1]);
      if (parent !== browserPid && grand !== browserPid) continue;
      total += Number(/RssAnon:\s+(\d+)/.exec(status)[1]) / 1024;
    } catch (error) {
      // A process that ended while it was looked at.
    }
  }
  return total;
}


async function pageRun(browser, url, document, picked) {
  const downloads = path.join(work, 'web-downloads');
  fs.rmSync(downloads, { recursive: true, force: true });
  fs.mkdirSync(downloads);
  // The picked file lies in the storage of the browser's own profile: a context of its
  // own keeps its storage in memory, with a quota far below the output of a large run.
  const context = picked ? browser.defaultBrowserContext()
    : await browser.createBrowserContext({ downloadBehavior: { policy: 'allow', downloadPath: downloads } });
  const page = await context.newPage();
  if (picked) {
    // The save picker answered with a file of the page's private storage.
    await page.evaluateOnNewDocument(() => {
      window.showSaveFilePicker = async ({ suggestedName }) =>
        (await navigator.storage.getDirectory()).getFileHandle(suggestedName, { create: true });
    });
  } else {
    await page.evaluateOnNewDocument(() => { delete window.showSaveFilePicker; });
  }
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.state === 'reading');
  const before = rendererMb(browser.process().pid);
  let peak = before;
  const sampler = setInterval(() => { peak = Math.max(peak, rendererMb(browser.process().pid)); }, 50);
  const started = Date.now();
  await (await page.$('#chooser')).uploadFile(document);
  await page.waitForFunction(() => document.body.dataset.state === 'reading' && document.body.dataset.reads === '2');
  await page.keyboard.type('web_a.dat');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.body.dataset.state === 'reading' && document.body.dataset.reads === '3');
  // The end of the input answers the header's waits, as in the native run.
  await page.keyboard.down('Control');
  await page.keyboard.press('d');
  await page.keyboard.up('Control');
  await page.waitForFunction(() => ['finished', 'failed'].includes(document.body.dataset.state), { timeout: 0, polling: 'mutation' });
  const seconds = (Date.now() - started) / 1000;
  clearInterval(sampler);
  peak = Math.max(peak, rendererMb(browser.process().pid));
  const status = await page.evaluate(() => Number(document.body.dataset.status));
  const errorLines = await page.evaluate(() => document.getElementById('stderr').textContent.trim());
  const heapMb = await page.evaluate(() => KelvantoPage.memoryBytes() / (1 << 20));
  let sha;
  let bytes;
  if (picked) {
    [sha, bytes] = await page.evaluate(async () => {
      const file = await (await (await navigator.storage.getDirectory()).getFileHandle('web_a.dat')).getFile();
      const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', await file.arrayBuffer()));
      return [[...digest].map((b) => b.toString(16).padStart(2, '0')).join(''), file.size];
    });
    await page.evaluate(async () => (await navigator.storage.getDirectory()).removeEntry('web_a.dat'));
  } else {
    const file = path.join(downloads, 'web_a.dat');
    for (let waited = 0; !fs.existsSync(file) && waited < 30000; waited += 100) await new Promise((r) => setTimeout(r, 100));
    sha = sha256(file);
    bytes = fs.statSync(file).size;
  }
  if (picked) await page.close();
  else await context.close();
  fs.rmSync(downloads, { recursive: true, force: true });
  return { seconds, peakMb: peak, startMb: before, heapMb, status, sha, bytes, errorLines };
}

// The browser's own floor for the picker: the output's size written through the stream
// of a picked file (of the page's private storage, as in the runs) in pieces of 4 MB
// with two on their way, and nothing else done meanwhile.
async function streamFloor(browser, url, bytes) {
  const page = await browser.newPage();
  await page.goto(url);
  const seconds = await page.evaluate(async (size) => {
    const directory = await navigator.storage.getDirectory();
    const writable = await (await directory.getFileHandle('floor.dat', { create: true })).createWritable();
    const pieces = [new Uint8Array(4 << 20).fill(32), new Uint8Array(4 << 20).fill(32)];
    const started = performance.now();
    const writes = [];
    for (let at = 0, turn = 0; at < size; at += 4 << 20, ++turn) {
      if (writes.length === 2) await writes.shift();
      writes.push(writable.write(pieces[turn % 2].subarray(0, Math.min(4 << 20, size - at))));
    }
    await Promise.all(writes);
    await writable.close();
    const taken = (performance.now() - started) / 1000;
    await directory.removeEntry('floor.dat');
    return taken;
  }, bytes);
  await page.close();
  return seconds;
}

const RUNS = Number(process.env.BENCH_RUNS || 3);

// The median time and the largest peak of several runs, which must agree on the output.
async function repeated(run) {
  const rows = [];
  for (let i = 0; i < RUNS; ++i) rows.push(await run());
  const times = rows.map((row) => row.seconds).sort((a, b) => a - b);
  const row = { ...rows[0], seconds: times[Math.floor(times.length / 2)], peakMb: Math.max(...rows.map((r) => r.peakMb)) };
  if (rows.some((r) => r.sha !== row.sha || r.status !== row.status)) row.sha = 'runs disagree';
  return row;
}

async function main() {
  const prepared = prepare();
  const native = await repeated(async () => nativeRun(prepared));
  const nativeOne = await repeated(async () => nativeRun(prepared, ['--jobs', '1']));
  const browser = await puppeteer.launch({
    executablePath: process.env.KELVANTO_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
  });
  const server = await serveFolder(path.join(webBuild, 'serve'));
  const rows = [['native binary', native], ['native --jobs 1', nativeOne]];
  let floor = null;
  try {
    // BENCH_WEB_MODES (picker, download or both, blank-separated) picks the ways of
    // writing the output; a download holds the whole output in the page.
    const modes = (process.env.BENCH_WEB_MODES || 'picker download').split(/\s+/);
    const served = `http://127.0.0.1:${server.address().port}/kelvanto.html`;
    if (modes.includes('picker')) {
      rows.push(['page, save picker', await repeated(() => pageRun(browser, served, prepared.document, true))]);
      const floors = [];
      for (let i = 0; i < RUNS; ++i) floors.push(await streamFloor(browser, served, native.bytes));
      floor = floors.sort((a, b) => a - b)[Math.floor(floors.length / 2)];
    }
    const single = 'file://' + path.join(webBuild, 'kelvanto.html');
    if (modes.includes('download')) rows.push(['page, download', await repeated(() => pageRun(browser, single, prepared.document, false))]);
  } finally {
    server.close();
    await browser.close();
  }
  const size = fs.statSync(prepared.document).size;
  const outputMb = native.bytes / (1 << 20);
  console.log(`document a: ${(size / 1e6).toFixed(1)} MB; output ${(native.bytes / 1e6).toFixed(1)} MB; ` +
    `median of ${RUNS} runs; ${os.cpus().length} cores`);
  console.log('run                  seconds  x native  x --jobs 1  peak MB  above idle  (page: renderer at start, wasm memory)  output');
  let ok = true;
  for (const [name, row] of rows) {
    const page = row.startMb !== undefined;
    const extra = page ? `(${row.startMb.toFixed(0)}, ${row.heapMb.toFixed(0)})` : '';
    const above = page ? (row.peakMb - row.startMb).toFixed(0) : '';
    const same = row.sha === native.sha ? 'same bytes'
      : `DIFFERENT BYTES (${row.bytes} bytes, exit status ${row.status}${row.errorLines ? ': ' + row.errorLines : ''})`;
    if (row.sha !== native.sha || (row.status !== undefined && row.status !== 0)) ok = false;
    console.log(`${name.padEnd(20)} ${row.seconds.toFixed(2).padStart(7)}  ${(row.seconds / native.seconds).toFixed(2).padStart(8)}  ` +
      `${(row.seconds / nativeOne.seconds).toFixed(2).padStart(10)}  ${row.peakMb.toFixed(0).padStart(7)}  ${above.padStart(10)}  ${extra.padEnd(40)} ${same}`);
  }
  if (floor !== null) {
    console.log(`the output's bytes alone through a picked file's stream (the browser's floor for the picker): ` +
      `${floor.toFixed(2)} s, ${(floor / nativeOne.seconds).toFixed(2)} x --jobs 1`);
  }
  // The targets: through the picker, on one thread, at most 3 times the native run on
  // one thread; above the idle page at most 64 MB with the picker, and the output's
  // size and 64 MB with the download.
  console.log(`targets: save picker <= 3.00 x --jobs 1 and <= 64 MB above idle; download <= ${(outputMb + 64).toFixed(0)} MB above idle`);
  process.exit(ok ? 0 : 1);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
