// A form of a hundred thousand components (13 MB): the page goes on answering while the workers
// read it, paint its picture in parts shown as they come, and convert it (a timer keeps ticking,
// a click is taken), the code is what the command line writes, both panes draw only the lines in
// view however many there are, and a click on the picture's last control answers at once.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { commandLine, fromBase64, pageForTests } from './harness.js';

let page;
pageForTests((opened) => ({ page } = opened));
const scratch = mkdtempSync(path.join(tmpdir(), 'quarlin-web-large-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

// A text form of `components` components besides the form: panels of a button and a memo with
// string lists.
function largeForm(components) {
  const parts = ["object Big: TForm\r\n  Caption = 'A large form'\r\n  ClientHeight = 600\r\n  ClientWidth = 800\r\n"];
  for (let k = 0; 3 * k < components; ++k) {
    const part =
      `  object Panel${k}: TPanel\r\n    Left = ${k % 700}\r\n    Top = ${k % 500}\r\n    Width = 120\r\n    Height = 40\r\n` +
      `    object Button${k}: TButton\r\n      Left = 4\r\n      Top = 4\r\n      Caption = 'Button number ${k}'\r\n      OnClick = Button${k}Click\r\n    end\r\n` +
      `    object Memo${k}: TMemo\r\n      Left = 60\r\n      Top = 4\r\n      Lines.Strings = (\r\n        'first line of ${k}'\r\n        'second line')\r\n    end\r\n  end\r\n`;
    parts.push(part);
  }
  parts.push('end\r\n');
  return parts.join('');
}

// Over a hundred thousand, three to a panel.
const COMPONENTS = 100_002;

test(`a form of ${COMPONENTS.toLocaleString('en')} components is read, painted and converted while the page keeps answering`, async () => {
  const file = path.join(scratch, 'Big.dfm');
  writeFileSync(file, largeForm(COMPONENTS));
  // A timer ticks every 20 ms from the start; the longest gap between ticks is how long the page
  // was deaf.
  await page.evaluate(() => {
    window.ticks = { last: performance.now(), longest: 0, count: 0, clicked: 0, progress: [] };
    window.ticker = setInterval(() => {
      const now = performance.now();
      window.ticks.longest = Math.max(window.ticks.longest, now - window.ticks.last);
      window.ticks.last = now;
      ++window.ticks.count;
      const told = document.querySelector('#picture-view .message')?.textContent;
      if (told && told !== window.ticks.progress.at(-1)) window.ticks.progress.push(told);
    }, 20);
    document.querySelector('.brand').addEventListener('click', () => ++window.ticks.clicked);
  });
  const start = Date.now();
  await page.setInputFiles('#open', file);
  await page.waitForFunction(() => document.body.dataset.state === 'idle' && window.quarlin.state.forms[0]?.text?.ok, null,
    { timeout: 120_000 });
  const read = Date.now() - start;
  await page.click('#to-procedure');
  assert.equal(await page.evaluate(() => document.body.dataset.state), 'busy');
  await page.click('.brand');
  assert.equal(await page.evaluate(() => document.body.dataset.state), 'busy', 'the conversion ended before the click');
  await page.waitForFunction(() => document.body.dataset.state === 'idle', null, { timeout: 180_000 });
  const converted = Date.now() - start;
  await page.waitForSelector('#picture-view .painting canvas', { timeout: 180_000 });
  await page.waitForFunction(() => window.quarlin.picture.drawn?.kind === 'painted', null, { timeout: 180_000 });
  const painted = Date.now() - start;
  const ticks = await page.evaluate(() => {
    clearInterval(window.ticker);
    return window.ticks;
  });
  console.log(`${COMPONENTS} components: read in ${read} ms, converted by ${converted} ms, painted by ${painted} ms; ` +
    `the page's timer ticked ${ticks.count} times, longest gap ${Math.round(ticks.longest)} ms`);
  assert.equal(ticks.clicked, 1, 'the click during the conversion was not taken');
  assert.ok(ticks.longest < 200, `the page did not answer for ${Math.round(ticks.longest)} ms`);
  assert.ok(ticks.progress.some((told) => /^Drawing the picture of [\d,]+ components: \d+%$/.test(told)), `no progress: ${ticks.progress}`);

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

test('a click on the large picture\'s last control selects its lines and its block at once, and marks it', async () => {
  const last = await page.evaluate(() => {
    const { drawn } = window.quarlin.picture;
    const k = drawn.boxes.length - 5;
    const [component, x, y, width, height] = drawn.boxes.subarray(k, k + 5);
    const rect = drawn.canvas.getBoundingClientRect();
    const [vx, vy, vw, vh] = drawn.viewBox;
    const clientX = rect.left + ((x + width / 2 - vx) * rect.width) / vw;
    const clientY = rect.top + ((y + height / 2 - vy) * rect.height) / vh;
    const start = performance.now();
    drawn.canvas.dispatchEvent(new MouseEvent('click', { bubbles: true, clientX, clientY }));
    const { form, code } = window.quarlin.panes;
    return { took: performance.now() - start, component, form: form.selected, code: code.selected,
      marked: document.querySelector('#picture-view .painting .mark')?.dataset.marks,
      formRow: document.querySelector('#form-lines .row.selected .code')?.textContent,
      codeRow: document.querySelector('#code-lines .row.selected .code')?.textContent };
  });
  console.log(`a click on component ${last.component} selected its lines and its block in ${last.took.toFixed(1)} ms`);
  assert.ok(last.took < 100, `the click took ${Math.round(last.took)} ms`);
  assert.equal(last.marked, String(last.component));
  const name = `Memo${COMPONENTS / 3 - 1}`;
  assert.equal(last.formRow.trim(), `object ${name}: TMemo`);
  assert.equal(last.codeRow, `  with ${name} do begin`);
  assert.equal(last.form.last - last.form.first, 6, 'the memo\'s lines in the form text');
});
