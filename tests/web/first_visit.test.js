// A first visit: a line says what the page does, the sample converts as the command line converts
// it, Help says what the desktop app's help says of each option, with the version; every file the
// page asks for is there (its icon too); options last across reloads, Add forms keeps the forms
// open, and at a phone's 360 px the menu and a question fit, the views being three tabs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { commandLine, corpus, pageForTests, quarlin } from './harness.js';

const root = path.resolve(import.meta.dirname, '../..');
let page;
let errors;
pageForTests((opened) => ({ page, errors } = opened));

const idle = () => page.waitForFunction(() => document.body.dataset.state === 'idle' && window.quarlin.state.forms.every((f) => f.text),
  null, { timeout: 30_000 });

test('a first visit says what the page does, and its sample converts as the command line converts it', async () => {
  assert.match(await page.textContent('#intro'), /turns a Delphi or Lazarus form file .* into Object Pascal code/);
  await page.click('#sample');
  await idle();
  await page.click('#to-unit');
  await idle();
  const sample = path.join(root, 'docs/sample/LOGIN.DFM');
  const expected = commandLine(sample, ['--unit', '--uses', path.join(root, 'docs/sample/LOGIN.PAS')]);
  assert.equal(expected.status, 0, expected.stderr);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  assert.equal(download.suggestedFilename(), 'LOGIN_rt.pas');
  assert.ok(readFileSync(await download.path()).equals(expected.output));
  assert.match(expected.output.toString('latin1'), /^unit LOGIN_rt;\r\n[^]*Forms, Dialogs, StdCtrls;/);
  assert.equal(await page.isVisible('#intro'), false, 'the line for a first visit stays over a form');
  // The page's icon is its own, and nothing it asked for was missing.
  const icon = await page.evaluate(async () => {
    const response = await fetch(document.querySelector('link[rel="icon"]').href);
    return { ok: response.ok, type: response.headers.get('content-type'), text: await response.text() };
  });
  assert.ok(icon.ok && icon.text.startsWith('<svg'), 'no icon');
  assert.deepEqual(errors, []);
});

test('Help says what the desktop app\'s help says of each command and option, and tells the version', async () => {
  await page.click('#help-button');
  await page.waitForSelector('#help[open] #help-body dl');
  const version = spawnSync(quarlin, ['--version']).stdout.toString().trim();
  assert.equal(`quarlin ${(await page.textContent('#version')).trim()}`, version);
  assert.equal(`quarlin ${(await page.textContent('#brand-version')).trim()}`, version);
  const shown = await page.$$eval('#help-body dt, #help-body dd', (items) => items.map((item) => item.textContent.replace(/\s+/g, ' ').trim()));
  // Every term of the desktop help's Parse and Options menus and notices, with its words.
  const desktop = readFileSync(path.join(root, 'app/help/quarlin.html'), 'utf8');
  const said = [];
  for (const anchor of ['ParseMenu', 'OptionsMenu', 'Notices']) {
    const from = desktop.indexOf(`name="${anchor}"`);
    const list = desktop.slice(desktop.indexOf('<dl>', from), desktop.indexOf('</dl>', from));
    for (const [, item] of list.matchAll(/<d[td]>([^]*?)<\/d[td]>/g)) said.push(item.replace(/<[^>]+>/g, '').replace(/&gt;/g, '>').replace(/&lt;/g, '<').replace(/&amp;/g, '&').replace(/\s+/g, ' ').trim());
  }
  assert.ok(said.length > 10, 'the desktop help was not read');
  for (const words of said) assert.ok(shown.includes(words), `Help leaves out "${words.slice(0, 60)}"`);
  for (const command of ['Open forms…', 'Add forms…', 'Try a sample', 'Copy', 'Copy block', 'Save as', 'Ctrl+A, Ctrl+C']) {
    assert.ok(shown.includes(command) || shown.some((term) => term.startsWith(command)), `Help says nothing of ${command}`);
  }
  await page.keyboard.press('Escape');
  assert.equal(await page.isVisible('#help'), false, 'Esc left the help open');
});

test('the options are kept across a reload, and Add forms keeps the forms open', async () => {
  await page.click('#options-menu > summary');
  await page.check('#options [name="strings"][value="omit"]');
  await page.check('#options [name="compilable"]');
  await page.selectOption('#code-page', 'windows-1251');
  await page.fill('#label', 'Main.dfm');
  await page.press('#label', 'Enter');
  await page.click('.brand');
  await page.reload();
  await page.evaluate(() => window.quarlin.ready);
  const kept = await page.evaluate(() => ({
    strings: document.querySelector('[name="strings"]:checked').value,
    compilable: document.querySelector('[name="compilable"]').checked,
    codePage: document.getElementById('code-page').value,
    label: document.getElementById('label').value,
  }));
  assert.deepEqual(kept, { strings: 'omit', compilable: true, codePage: 'windows-1251', label: 'Main.dfm' });
  const first = path.join(corpus, 'q007_U_ComboTest.dfm');
  const second = path.join(corpus, 'q042_Adrbook1.dfm');
  await page.setInputFiles('#open', first);
  await idle();
  await page.click('#to-procedure');
  await idle();
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#add-button')]);
  await chooser.setFiles(second);
  await idle();
  assert.deepEqual(await page.$$eval('#files button', (buttons) => buttons.map((b) => b.textContent)),
    ['q007_U_ComboTest.dfm', 'q042_Adrbook1.dfm']);
  // The form added is converted as the others are, with the options kept.
  const args = ['--strings', 'omit', '--compilable', '--codepage', 'windows-1251', '--label', 'Main.dfm'];
  const outputs = await page.evaluate(() => window.quarlin.state.forms.map((f) => f.code && f.code.ok && [...f.code.output]));
  for (const [k, file] of [first, second].entries()) {
    assert.ok(outputs[k] && Buffer.from(outputs[k]).equals(commandLine(file, args).output), `${path.basename(file)}'s code`);
  }
  await page.evaluate(() => localStorage.clear());
});

test('at a phone\'s 360 px the menu and a question fit, and the three views are tabs', async () => {
  await page.setViewportSize({ width: 360, height: 740 });
  await page.reload();
  await page.evaluate(() => window.quarlin.ready);
  const wider = () => page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
  assert.equal(await wider(), 0, 'the page is wider than the window');
  await page.click('#sample');
  await idle();
  await page.click('#options-menu > summary');
  assert.equal(await wider(), 0, 'the Options menu widens the page');
  const menu = await page.locator('#options').boundingBox();
  assert.ok(menu.x >= 0 && menu.x + menu.width <= 360, `the menu stands at ${menu.x} to ${menu.x + menu.width}`);
  // Every label of the menu is whole within it.
  const cut = await page.$$eval('#options label, #options legend', (items) => items.filter((item) => {
    const box = item.getBoundingClientRect();
    return box.right > window.innerWidth || box.left < 0;
  }).map((item) => item.textContent.trim()));
  assert.deepEqual(cut, []);
  await page.check('#options [name="strings"][value="ask"]');
  await page.keyboard.press('Escape');
  await page.click('#to-procedure');
  await page.waitForSelector('#question[open]');
  assert.equal(await wider(), 0, 'a question widens the page');
  const question = await page.locator('#question').boundingBox();
  assert.ok(question.x >= 0 && question.x + question.width <= 360, 'the question is wider than the window');
  while (await page.evaluate(() => document.body.dataset.state === 'busy')) {
    if (await page.isVisible('#question')) await page.click('#question button[value="none"]');
    await page.waitForTimeout(20);
  }
  // One pane, three tabs.
  assert.equal(await page.isVisible('#form-pane'), false);
  for (const [tab, view, shows] of [['#tab-form', '#form-lines', 'Strings = ('],
    ['#tab-picture', '#picture-view', 'Sign in'], ['#tab-code', '#code-lines', 'Procedure CreateForm_LoginForm;']]) {
    await page.click(tab);
    assert.equal(await page.isVisible(view), true, `${tab} does not show its view`);
    assert.ok((await page.textContent(view)).includes(shows), `${tab} shows no "${shows}"`);
    for (const other of ['#form-lines', '#code-lines', '#picture-view']) if (other !== view) assert.equal(await page.isVisible(other), false);
  }
  assert.equal(await wider(), 0);
  await page.evaluate(() => localStorage.clear());
  await page.setViewportSize({ width: 1400, height: 860 });
});
