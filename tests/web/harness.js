// What the web page's tests share: the built page served on localhost (with the shared corpus,
// read in place, under /corpus/), headless Chromium from PATH driven by playwright-core with a
// fresh profile, and the command line's own output to compare with.
import { execFileSync, spawnSync } from 'node:child_process';
import { createReadStream, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

export const site = process.env.QUARLIN_WEB_SITE;
export const quarlin = process.env.QUARLIN_EXECUTABLE;
export const corpus = process.env.QUARLIN_CORPUS;

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };

// Serves `site` at / and the corpus at /corpus/ on 127.0.0.1; resolves to its address. With
// `server.hanging` set, it takes requests and never answers them, as a network that hangs.
export function serve() {
  const server = createServer((request, response) => {
    if (server.hanging) return;
    const url = new URL(request.url, 'http://localhost');
    const name = decodeURIComponent(url.pathname);
    const file = name.startsWith('/corpus/')
      ? path.join(corpus, path.basename(name))
      : path.join(site, path.normalize(name === '/' ? '/index.html' : name));
    let size = 0;
    try {
      const info = statSync(file);
      if (!info.isFile()) throw new Error('not a file');
      size = info.size;
    } catch {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Content-Length': size,
      'Cache-Control': 'no-store',
    });
    createReadStream(file).pipe(response);
  });
  const close = server.close.bind(server);
  server.close = (done) => {
    close(done);
    server.closeAllConnections();
  };
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({ server, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

// Headless Chromium with a profile of its own, removed at close.
export async function launch() {
  const profile = mkdtempSync(path.join(tmpdir(), 'quarlin-web-profile-'));
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  const context = await chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
    acceptDownloads: true,
    viewport: { width: 1400, height: 860 },
  });
  const close = async () => {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  };
  return { context, close };
}

// The page loaded and its worker ready. `errors` gathers what went wrong in the page: its
// uncaught errors, what its Content-Security-Policy refused, and the files it asked for in vain.
export async function openPage(context, url) {
  const page = context.pages()[0] || (await context.newPage());
  const errors = [];
  page.on('pageerror', (error) => errors.push(error));
  page.on('response', (response) => {
    if (response.status() >= 400) errors.push(`${response.status()} ${response.url()}`);
  });
  page.on('console', (message) => {
    if (/Content Security Policy/i.test(message.text())) errors.push(message.text());
  });
  await page.goto(url);
  await page.evaluate(() => window.quarlin.ready);
  return { page, errors };
}

// A test file's page: served, opened in a browser of its own before the file's tests and closed
// after them. `take({server, url, browser, page, errors})` hears of it once it is open (and is
// waited for, where it sets more up).
export function pageForTests(take) {
  let opened = null;
  before(async () => {
    const { server, url } = await serve();
    const browser = await launch();
    opened = { server, url, browser, ...(await openPage(browser.context, url)) };
    await take(opened);
  });
  after(async () => {
    await opened?.browser.close();
    opened?.server.close();
  });
}

// The command line arguments of a request's options (the page's names), after `convert`.
export function optionArguments(request) {
  const args = [];
  if (request.unit) args.push('--unit');
  if (request.strings && request.strings !== 'include') args.push('--strings', request.strings);
  if (request.binary && request.binary !== 'include') args.push('--binary', request.binary);
  if (request.events === 'assign') args.push('--events', 'assign');
  if (request.textHeight === 'comment') args.push('--textheight', 'comment');
  if (request.showModal === false) args.push('--no-showmodal');
  if (request.freeForm === false) args.push('--no-free');
  if (request.compilable) args.push('--compilable');
  if (request.codePage) args.push('--codepage', request.codePage);
  if (request.label !== undefined) args.push('--label', request.label);
  return args;
}

// The name the page saves a form's code under: NAME_rt.pas for NAME.dfm.
export const savedName = (form) => `${path.basename(form).replace(/\.[^.]*$/, '')}_rt.pas`;

// What `quarlin convert FORM -o OUT` writes with `args`, OUT being the page's name for it unless
// named, and what it prints on standard error, answering its questions from `answers`
// ("y\nn\n..."). Output is null when it failed.
export function commandLine(form, args, answers = "", outputName = savedName(form)) {
  const work = mkdtempSync(path.join(tmpdir(), 'quarlin-web-cli-'));
  try {
    const out = path.join(work, outputName);
    const run = spawnSync(quarlin, ['convert', form, ...args, '-o', out], { input: answers });
    let output = null;
    try {
      output = readFileSync(out);
    } catch {
      output = null;
    }
    return { status: run.status, output, stderr: run.stderr.toString('latin1') };
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

// Bytes from the page (a Uint8Array handed over as base64) as a Buffer.
export const fromBase64 = (text) => Buffer.from(text, 'base64');

// In the page: the result of the worker's run with its output (and the form text's picture) as
// base64, so that it crosses over byte for byte.
export async function runInPage(page, kind, formUrl, request) {
  return page.evaluate(
    async ({ kind, formUrl, request }) => {
      const bytes = new Uint8Array(await (await fetch(formUrl)).arrayBuffer());
      const result = await window.quarlin.run(kind, bytes, request);
      const base64 = (bytes) => {
        if (!bytes) return null;
        let binary = '';
        for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return btoa(binary);
      };
      return { ok: result.ok, error: result.error, question: result.question, stderr: result.stderr, notices: result.notices,
        output: base64(result.output), picture: base64(result.picture), pictureError: result.pictureError };
    },
    { kind, formUrl, request },
  );
}
