// The page as a user drives it: forms dropped and opened, each command with options chosen in
// the Options menu, the questions of Always Prompt, Download, the zip of several forms, a damaged
// file, the page's own words; what it downloads is what `quarlin convert -o` writes, byte for
// byte, under the name NAME_rt.pas; offline, and with a network that hangs.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { commandLine, corpus, fromBase64, launch, openPage, optionArguments, savedName, serve } from './harness.js';
import { unzip } from './zip_reader.js';

let server;
let url;
let browser;
let page;
let errors;
let scratch;

before(async () => {
  ({ server, url } = await serve());
  browser = await launch();
  scratch = mkdtempSync(path.join(tmpdir(), 'quarlin-web-page-'));
});

after(async () => {
  await browser?.close();
  if (server?.listening) server.close();
  rmSync(scratch, { recursive: true, force: true });
});

// Drops files ({name, bytes}) on the page as a file manager would.
async function drop(files) {
  await page.evaluate((files) => {
    const transfer = new DataTransfer();
    for (const { name, data } of files) {
      const binary = atob(data);
      const bytes = new Uint8Array(binary.length);
      for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
      transfer.items.add(new File([bytes], name));
    }
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, files.map(({ name, bytes }) => ({ name, data: Buffer.from(bytes).toString('base64') })));
  await settled();
}

// Waits until the worker has nothing more to do and every open form has been read.
async function settled() {
  await page.waitForFunction(
    () => document.body.dataset.state === 'idle' && window.quarlin.state.forms.every((f) => f.text),
    null,
    { timeout: 20_000 },
  );
}

const corpusForm = (name) => ({ name, bytes: readFileSync(path.join(corpus, name)) });

// Sets the Options menu to `options` (the request's names; unset ones to their defaults), as a
// user clicks them.
async function choose(options) {
  const o = { strings: 'include', binary: 'include', events: 'comment', textHeight: 'omit', showModal: true, freeForm: true,
    compilable: false, codePage: '', ...options };
  await page.click('#options-menu > summary');
  for (const name of ['strings', 'binary', 'textHeight']) await page.check(`#options [name="${name}"][value="${o[name]}"]`);
  await page.check(`#options [name="showModal"][value="${o.showModal ? 'yes' : 'no'}"]`);
  await page.check(`#options [name="freeForm"][value="${o.freeForm ? 'yes' : 'no'}"]`);
  await page.setChecked('#options [name="events"]', o.events === 'comment');
  await page.setChecked('#options [name="compilable"]', o.compilable);
  await page.selectOption('#code-page', o.codePage);
  await page.fill('#label', o.label ?? '');
  await page.click('.brand');
  await settled();
}

// Chooses a command; resolves when its runs have ended.
async function command(which) {
  await page.click(which === 'unit' ? '#to-unit' : '#to-procedure');
  await settled();
}

async function downloaded(selector) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
  return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
}

async function currentCode() {
  return page.evaluate(() => {
    const f = window.quarlin.state.forms[window.quarlin.state.current];
    let binary = '';
    for (const byte of f.code.output) binary += String.fromCharCode(byte);
    return { output: btoa(binary), stderr: f.code.stderr };
  });
}

test('the page and its core load in under a second from localhost', async () => {
  const start = Date.now();
  ({ page, errors } = await openPage(browser.context, url));
  const elapsed = Date.now() - start;
  const wasm = await page.evaluate(() => {
    const entry = performance.getEntriesByType('resource').find((e) => e.name.endsWith('quarlin.wasm'));
    return entry ? Math.round(entry.responseEnd - entry.startTime) : -1;
  });
  console.log(`load time: ${elapsed} ms to a working page (quarlin.wasm fetched in ${wasm} ms)`);
  assert.ok(elapsed < 1000, `the page took ${elapsed} ms`);
  assert.ok(await page.isVisible('text=Your files stay on this machine'));
});

test('a dropped form converts as the command line converts it, under each command and options', async () => {
  const form = corpusForm('q005_U_Logic.dfm');
  await drop([form]);
  const formPane = await page.textContent('#form-lines .rows');
  assert.match(formPane, /object Form1: TForm1/);
  const cases = [
    { unit: false, options: {} },
    { unit: true, options: {} },
    { unit: false, options: { events: 'assign', textHeight: 'comment', showModal: false, freeForm: false } },
    { unit: true, options: { compilable: true, strings: 'omit', binary: 'omit' } },
    { unit: false, options: { compilable: true, codePage: 'windows-1251' } },
    { unit: true, options: { label: 'Main {form}.dfm', binary: 'omit' } },
  ];
  let last = null;
  for (const { unit, options } of cases) {
    await choose(options);
    await command(unit ? 'unit' : 'procedure');
    const file = await downloaded('#download');
    const expected = commandLine(path.join(corpus, form.name), optionArguments({ unit, ...options }));
    assert.equal(expected.status, 0, expected.stderr);
    assert.equal(file.name, 'q005_U_Logic_rt.pas');
    assert.ok(file.bytes.equals(expected.output), `the download differs for ${JSON.stringify({ unit, options })}`);
    last = expected.output;
    const shown = await page.textContent('#code-lines .rows');
    assert.ok(shown.includes(unit ? 'unit q005_U_Logic_rt;' : '{** Runtime Form Creation Procedure - Parsed from q005_U_Logic.dfm **}'));
    if (options.label) assert.ok(file.bytes.includes(`Parsed from ${options.label} **`), 'the label is not in the header comment');
  }
  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: url });
  await page.click('#copy');
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  assert.ok(copied === last.toString('utf8'), 'Copy did not put the code shown on the clipboard');
  assert.deepEqual(errors, []);
});

test('a Windows-1251 form shows its letters in both panes, Copy and the picture, as it was read', async () => {
  // "Привет" and "Да" in Windows-1251; the form text names no code page of its own.
  const bytes = Buffer.from(
    "object Form1: TForm1\r\n  Caption = '\xCF\xF0\xE8\xE2\xE5\xF2'\r\n  object Label1: TLabel\r\n    Caption = '\xC4\xE0'\r\n" +
    '  end\r\nend\r\n', 'latin1');
  await drop([{ name: 'Cyrillic.dfm', bytes }]);
  await choose({ codePage: 'windows-1251' });
  await command('procedure');
  const formPane = await page.textContent('#form-lines .rows');
  assert.ok(formPane.includes("Caption = 'Привет'"), formPane);
  assert.ok(formPane.includes("Caption = 'Да'"), formPane);
  const codePane = await page.textContent('#code-lines .rows');
  assert.ok(codePane.includes("Caption := 'Привет';"), codePane);
  const picture = await page.textContent('#picture-view svg');
  assert.ok(picture.includes('Привет') && picture.includes('Да'), picture);
  assert.ok(!formPane.includes('\uFFFD') && !picture.includes('\uFFFD'));
  await page.click('#copy');
  assert.ok((await page.evaluate(() => navigator.clipboard.readText())).includes("Caption := 'Привет';"));
  // What is downloaded keeps the form's own bytes, as quarlin convert writes them.
  const file = await downloaded('#download');
  assert.ok(file.bytes.includes(Buffer.from("Caption := '\xCF\xF0\xE8\xE2\xE5\xF2';", 'latin1')));
  // Read as Windows-1252, as Automatic does, the same bytes are Western letters.
  await choose({});
  assert.ok((await page.textContent('#form-lines .rows')).includes("Caption = 'Ïðèâåò'"));
  assert.deepEqual(errors, []);
});

test('Always Prompt asks the command line\'s questions in its order, and the answers give its output', async () => {
  const askedOf = (stderr) => [...stderr.matchAll(/(Include the (?:String|Binary) Property of [^?]*\?) \[y\/n\/a\/q\] /g)].map((m) => m[1]);
  const letters = { yes: 'y', no: 'n', all: 'a', none: 'q' };
  for (const { name, options, args, answers } of [
    { name: 'q005_U_Logic.dfm', options: { strings: 'ask' }, args: ['--strings', 'ask'], answers: ['yes', 'no', 'all'] },
    { name: 'q005_U_Logic.dfm', options: { strings: 'ask' }, args: ['--strings', 'ask'], answers: ['no', 'yes', 'none'] },
    { name: 'q005_U_Logic.dfm', options: { strings: 'ask' }, args: ['--strings', 'ask'], answers: ['none'] },
    { name: 'q042_Adrbook1.dfm', options: { binary: 'ask', strings: 'ask' }, args: ['--binary', 'ask', '--strings', 'ask'],
      answers: ['yes', 'no', 'no', 'yes', 'all'] },
  ]) {
    await drop([corpusForm(name)]);
    await choose(options);
    const asked = [];
    const clicking = command('procedure');
    for (const answer of answers) {
      await page.waitForSelector('#question[open]', { timeout: 5000 });
      asked.push(await page.textContent('#question-text'));
      // The question names the line of its property, which is selected in the form text.
      const line = Number((await page.textContent('#question-subject')).match(/, line ([\d,]+) of the form text$/)?.[1].replace(/,/g, ''));
      const selected = await page.evaluate(() => window.quarlin.panes.form.selected);
      assert.deepEqual(selected, { first: line - 1, last: line - 1 }, 'the property\'s line is not selected');
      assert.match(await page.textContent('#form-lines .row.selected .code'), /= *[({]$/);
      await page.click(`#question button[value="${answer}"]`);
    }
    await page.waitForTimeout(50);
    const more = await page.isVisible('#question');
    // Questions beyond the answers are left out, so that the page is free for the next test.
    if (more) await page.click('#question button[value="none"]');
    await clicking;
    assert.equal(more, false, 'a question after the last answer');
    const expected = commandLine(path.join(corpus, name), args, answers.map((a) => `${letters[a]}\n`).join(''));
    assert.deepEqual(asked, askedOf(expected.stderr));
    assert.ok(fromBase64((await currentCode()).output).equals(expected.output), `the output differs for ${answers}`);
  }
  await choose({});
});

// The text the page shows a user: its panes, notices, status line, picture and questions.
const shownText = () => page.evaluate(() => document.body.innerText);

test('a damaged form shows its text to the failing line, marked, its message once in the page\'s words, and no command that cannot run', async () => {
  const good = corpusForm('q007_U_ComboTest.dfm');
  const damaged = [
    // A text form with a fault on its fourth line; a binary one cut short; not a form; nothing.
    { name: 'Broken.dfm', bytes: Buffer.from("object Form1: TForm1\r\n  Caption = 'x'\r\n  Left = 1\r\n  Top = = 2\r\n  Width = 3\r\nend\r\n"),
      marked: { line: 4, text: '  Top = = 2' } },
    { name: 'Cut.dfm', bytes: corpusForm('q005_U_Logic.dfm').bytes.subarray(0, 300), marked: { text: /damaged after the line above/ } },
    { name: 'Words.dfm', bytes: Buffer.from('this is not a form\r\n') },
    { name: 'Empty.lfm', bytes: Buffer.alloc(0) },
  ];
  for (const form of damaged) {
    const file = path.join(scratch, form.name);
    writeFileSync(file, form.bytes);
    const expected = commandLine(file, []);
    assert.notEqual(expected.status, 0);
    await drop([form]);
    // The command line's words stay the command line's.
    const read = await page.evaluate(() => window.quarlin.state.forms[0].text);
    assert.equal(read.stderr, expected.stderr.replace(`${file}: `, `${form.name}: `));
    const told = await page.textContent('#notices .error');
    const reason = expected.stderr.trim().replace(`quarlin: ${file}: `, '');
    assert.equal(told, `${form.name} cannot be read: ${reason}.`);
    const everything = await shownText();
    assert.equal(everything.split(reason).length - 1, 1, `the message stands more than once for ${form.name}`);
    assert.doesNotMatch(everything, /quarlin:/);
    for (const button of ['#to-procedure', '#to-unit', '#download', '#copy']) assert.equal(await page.isDisabled(button), true, button);
    assert.match(await page.textContent('#status'), new RegExp(`${form.name} could not be read`));
    const marked = await page.locator('#form-lines .row.failed').count();
    if (form.marked) {
      assert.equal(marked, 1, `${form.name}: no line is marked`);
      const row = page.locator('#form-lines .row.failed');
      if (form.marked.line) assert.equal(await row.locator('.ln').textContent(), String(form.marked.line));
      const last = await page.locator('#form-lines .row .ln').last().textContent();
      assert.equal(last, await row.locator('.ln').textContent(), 'lines are shown past the failing one');
      if (typeof form.marked.text === 'string') assert.equal(await row.locator('.code').textContent(), form.marked.text);
      else assert.match(await row.locator('.code').textContent(), form.marked.text);
    } else {
      assert.equal(marked, 0);
    }
  }
  await drop([good]);
  await command('procedure');
  const file = await downloaded('#download');
  assert.ok(file.bytes.equals(commandLine(path.join(corpus, good.name), []).output));
  assert.equal(await page.locator('#notices .error').count(), 0);
});

test('the page tells what to do in the page: its menus, never an option of the command line', async () => {
  // A form in Windows-1252 and a unit without its Pascal file.
  const form = { name: 'Latin.dfm', bytes: Buffer.from("object Form1: TForm1\r\n  Caption = 'Caf\xe9'\r\nend\r\n", 'latin1') };
  const file = path.join(scratch, form.name);
  writeFileSync(file, form.bytes);
  await drop([form]);
  await command('unit');
  const notices = await page.$$eval('#notices p', (ps) => ps.map((p) => p.textContent));
  assert.deepEqual(notices, [
    'the form text is not UTF-8; it was read as Windows-1252; if its text looks wrong, choose its code page in Options › Code Page',
    'Latin.pas was not given with the form, so the unit has no uses clause: drop Latin.pas on the page beside the form, or choose it in Options › Files',
  ]);
  // The command line says it in its own words.
  const expected = commandLine(file, ['--unit']);
  assert.match(expected.stderr, /--codepage/);
  assert.ok(fromBase64((await currentCode()).output).equals(expected.output));
  assert.doesNotMatch(await shownText(), /quarlin:|(^|\s|\()--[a-z]/);
});

test('several forms give a zip of their code, each as the command line writes it', async () => {
  const names = ['q007_U_ComboTest.dfm', 'q042_Adrbook1.dfm', 'q196_umain.lfm'];
  await drop(names.map(corpusForm));
  assert.equal(await page.locator('#files button').count(), 3);
  await command('unit');
  const zip = await downloaded('#download-all');
  const entries = unzip(zip.bytes);
  assert.deepEqual(Object.keys(entries), names.map(savedName));
  for (const name of names) {
    const expected = commandLine(path.join(corpus, name), ['--unit']);
    assert.ok(entries[savedName(name)].equals(expected.output), `${name} in the zip`);
  }
  // Each form's own code is shown when it is chosen.
  await page.click('#files button:nth-child(2)');
  assert.match(await page.textContent('#form-caption'), /q042_Adrbook1\.dfm/);
  assert.match(await page.textContent('#code-lines .rows'), /Parsed from q042_Adrbook1\.dfm/);
});

test('a Pascal file given for the uses clause goes into the unit as --uses puts it, and Forget it takes it out again', async () => {
  const form = corpusForm('q007_U_ComboTest.dfm');
  const pas = path.join(scratch, 'Combo.pas');
  writeFileSync(pas, 'unit Combo;\r\n\r\ninterface\r\n\r\nuses\r\n  Windows, Messages, SysUtils,\r\n  Forms, StdCtrls;\r\n\r\nimplementation\r\nend.\r\n');
  await drop([form]);
  await page.click('#options-menu > summary');
  await page.setInputFiles('#uses-file', pas);
  await page.click('.brand');
  await command('unit');
  const expected = commandLine(path.join(corpus, form.name), ['--unit', '--uses', pas]);
  const code = await currentCode();
  assert.ok(fromBase64(code.output).equals(expected.output));
  assert.match(fromBase64(code.output).toString('latin1'), /Forms, StdCtrls;/);
  await page.click('#options-menu > summary');
  await page.click('#uses-clear');
  await page.click('.brand');
  await settled();
  assert.ok(fromBase64((await currentCode()).output).equals(commandLine(path.join(corpus, form.name), ['--unit']).output),
    'the code still has the forgotten file\'s uses clause');
});

test('a classes file given for compilable code counts as --classes does, a bad one is told in the page\'s words, and Forget it converts again', async () => {
  const form = corpusForm('q007_U_ComboTest.dfm');
  await drop([form]);
  await choose({ compilable: true });
  const plain = commandLine(path.join(corpus, form.name), ['--compilable']);
  for (const [name, table] of [['classes.txt', 'TButton component\n'], ['bad.txt', 'TButton bogus\n']]) {
    const file = path.join(scratch, name);
    writeFileSync(file, table);
    await page.click('#options-menu > summary');
    await page.setInputFiles('#classes-file', file);
    await page.click('.brand');
    await command('procedure');
    const expected = commandLine(path.join(corpus, form.name), ['--compilable', '--classes', file]);
    if (expected.status === 0) {
      assert.ok(!plain.output.equals(expected.output), 'the classes file changes nothing: no proof');
      assert.ok(fromBase64((await currentCode()).output).equals(expected.output));
    } else {
      const reason = expected.stderr.trim().replace(`quarlin: ${file}`, name);
      assert.equal(await page.textContent('#notices .error'),
        `The classes file chosen in Options › Files cannot be used: ${reason}. Choose another, or Forget it to use the standard classes.`);
    }
    await page.click('#options-menu > summary');
    await page.click('#classes-clear');
    await page.click('.brand');
    await settled();
    assert.ok(fromBase64((await currentCode()).output).equals(plain.output), `the code of ${name} stays after Forget it`);
  }
  await choose({});
});

test('once loaded, the page works offline', async () => {
  const working = await page.evaluate(() =>
    Promise.race([navigator.serviceWorker.ready.then(() => true), new Promise((resolve) => setTimeout(() => resolve(false), 10_000))]));
  assert.ok(working, 'no service worker took the page');
  // A network that takes every request and never answers: the kept files are taken after a
  // few seconds.
  server.hanging = true;
  const start = Date.now();
  await page.reload({ waitUntil: 'commit' });
  await page.waitForFunction(() => window.quarlin?.ready, null, { timeout: 10_000 });
  await page.evaluate(() => window.quarlin.ready);
  const took = Date.now() - start;
  console.log(`a reload with a network that hangs: the page worked after ${took} ms`);
  assert.ok(took < 5000, `the page took ${took} ms`);
  // No server any more: everything comes from what the service worker kept.
  await new Promise((resolve) => server.close(resolve));
  await page.reload();
  await page.evaluate(() => window.quarlin.ready);
  const form = corpusForm('q007_U_ComboTest.dfm');
  await drop([form]);
  await command('procedure');
  assert.ok(fromBase64((await currentCode()).output).equals(commandLine(path.join(corpus, form.name), []).output));
});
