// A form of 5 MB: the page goes on answering while the worker converts it (a timer keeps
// ticking, a click is taken), the code is what the command line writes, and both panes draw only
// the lines in view however many there are; its picture is put in the page soon, and a click on
// it answers at once.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { commandLine, fromBase64, launch, openPage, serve } from './harness.js';

let server;
let browser;
let page;
let scratch;

before(async () => {
  const served = await serve();
  server = served.server;
  browser = await launch();
  ({ page } = await openPage(browser.context, served.url));
  scratch = mkdtempSync(path.join(tmpdir(), 'quarlin-web-large-'));
});

after(async () => {
  await browser?.close();
  server?.close();
  rmSync(scratch, { recursive: true, force: true });
});

// A text form of at least `size` bytes: panels of buttons and memos with string lists.
function largeForm(size) {
  const parts = ["object Big: TForm\r\n  Caption = 'A large form'\r\n  ClientHeight = 600\r\n  ClientWidth = 800\r\n"];
  let length = parts[0].length;
  for (let k = 0; length < size; ++k) {
    const part =
      `  object Panel${k}: TPanel\r\n    Left = ${k % 700}\r\n    Top = ${k % 500}\r\n    Width = 120\r\n    Height = 40\r\n` +
      `    object Button${k}: TButton\r\n      Left = 4\r\n      Top = 4\r\n      Caption = 'Button number ${k}'\r\n      OnClick = Button${k}Click\r\n    end\r\n` +
      `    object Memo${k}: TMemo\r\n      Left = 60\r\n      Top = 4\r\n      Lines.Strings = (\r\n        'first line of ${k}'\r\n        'second line')\r\n    end\r\n  end\r\n`;
    parts.push(part);
    length += part.length;
  }
  parts.push('end\r\n');
  return parts.join('');
}

test('a 5 MB form converts in the worker while the page keeps answering', async () => {
  const file = path.join(scratch, 'Big.dfm');
  writeFileSync(file, largeForm(5 * 1024 * 1024));
  await page.setInputFiles('#open', file);
  await page.waitForFunction(() => document.body.dataset.state === 'idle' && window.quarlin.state.forms[0]?.text?.ok, null,
    { timeout: 60_000 });

  // A timer ticks every 20 ms while the conversion runs; the longest gap between ticks is how long
  // the page was deaf.
  await page.evaluate(() => {
    window.ticks = { last: performance.now(), longest: 0, count: 0, clicked: 0 };
    window.ticker = setInterval(() => {
      const now = performance.now();
      window.ticks.longest = Math.max(window.ticks.longest, now - window.ticks.last);
      window.ticks.last = now;
      ++window.ticks.count;
    }, 20);
    document.querySelector('.brand').addEventListener('click', () => ++window.ticks.clicked);
  });
  const start = Date.now();
  await page.click('#to-procedure');
  assert.equal(await page.evaluate(() => document.body.dataset.state), 'busy');
  await page.click('.brand');
  assert.equal(await page.evaluate(() => document.body.dataset.state), 'busy', 'the conversion ended before the click');
  await page.waitForFunction(() => document.body.dataset.state === 'idle', null, { timeout: 120_000 });
  const took = Date.now() - start;
  const ticks = await page.evaluate(() => {
    clearInterval(window.ticker);
    return window.ticks;
  });
  console.log(`5 MB form: converted in ${took} ms; the page's timer ticked ${ticks.count} times, longest gap ${Math.round(ticks.longest)} ms`);
  assert.equal(ticks.clicked, 1, 'the click during the conversion was not taken');
  assert.ok(ticks.longest < 250, `the page did not answer for ${Math.round(ticks.longest)} ms`);

  const output = await page.evaluate(() => {
    const bytes = window.quarlin.state.forms[0].code.output;
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(binary);
  });
  const expected = commandLine(file, []);
  assert.equal(expected.status, 0, expected.stderr);
  assert.ok(fromBase64(output).equals(expected.output), 'the code differs from the command line\'s');

  // Both panes hold only the rows in view, at the top and at the end.
  const lines = expected.output.toString('latin1').split('\r\n').length - 1;
  for (const pane of ['#form-lines', '#code-lines']) {
    assert.ok((await page.locator(`${pane} .row`).count()) < 100);
    await page.evaluate((pane) => {
      const element = document.querySelector(pane);
      element.scrollTop = element.scrollHeight;
    }, pane);
    await page.waitForTimeout(100);
    assert.ok((await page.locator(`${pane} .row`).count()) < 100);
  }
  const last = await page.locator('#code-lines .row .ln').last().textContent();
  assert.equal(Number(last), lines, 'the last line of the code is not shown at the end');
  assert.equal(await page.locator('#code-lines .row .code').last().textContent(), 'end;');
});

test('the picture of the 5 MB form waits to be asked for, is one SVG, and a click on its last control answers at once', async () => {
  // Forty thousand controls take the browser seconds to put in the page: they wait for a click.
  assert.equal(await page.locator('#picture-view svg').count(), 0);
  assert.match(await page.textContent('#picture-view .message'), /^This form has [\d,]+ components/);
  const start = Date.now();
  await page.click('#picture-view .show-picture');
  await page.waitForSelector('#picture-view svg', { timeout: 120_000 });
  const bytes = await page.evaluate(() => window.quarlin.state.forms[0].text.picture.length);
  console.log(`5 MB form: its picture of ${bytes} bytes put in the page in ${Date.now() - start} ms`);
  assert.equal(await page.locator('#picture-view svg').count(), 1);
  const last = await page.evaluate(() => {
    const groups = document.querySelectorAll('#picture-view svg [data-name^="Memo"]');
    const group = groups[groups.length - 1];
    const start = performance.now();
    group.lastElementChild.dispatchEvent(new MouseEvent('click', { bubbles: true }));
    const { form, code } = window.quarlin.panes;
    return { took: performance.now() - start, name: group.getAttribute('data-name'), form: form.selected, code: code.selected,
      formRow: document.querySelector('#form-lines .row.selected .code')?.textContent,
      codeRow: document.querySelector('#code-lines .row.selected .code')?.textContent };
  });
  console.log(`5 MB form: a click on ${last.name} selected its lines and its block in ${last.took.toFixed(1)} ms`);
  assert.ok(last.took < 100, `the click took ${Math.round(last.took)} ms`);
  assert.equal(last.formRow.trim(), `object ${last.name}: TMemo`);
  assert.equal(last.codeRow, `  with ${last.name} do begin`);
  assert.equal(last.form.last - last.form.first, 6, 'the memo\'s lines in the form text');
});
