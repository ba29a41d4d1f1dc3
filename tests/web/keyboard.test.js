// The page driven by the keyboard alone: Tab reaches every command, the panes and the picture,
// each with a focus ring; a form is opened (the file chooser answered here), converted, copied
// whole and by a control's block, renamed and downloaded; Esc closes the menu and a question.
// What reaches the clipboard and the disk is what the command line writes, byte for byte.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { commandLine, corpus, pageForTests, quarlin } from './harness.js';
import { decodeForView } from '../../web/page/text_view.js';

let page;
let errors;
pageForTests(async (opened) => {
  ({ page, errors } = opened);
  await opened.browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: opened.url });
  // The file chooser is answered here: heard from the start, so that none opens before the page
  // is told to hand it over.
  page.on('filechooser', (chooser) => choosers.shift()?.(chooser));
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 100)));
});

const choosers = [];
const nextChooser = () => new Promise((resolve) => choosers.push(resolve));

const fixture = 'q006_U_RCoaster6.dfm';
const form = path.join(corpus, fixture);

const idle = () => page.waitForFunction(() => document.body.dataset.state === 'idle' && window.quarlin.state.forms.every((f) => f.text),
  null, { timeout: 30_000 });
const focused = () => page.evaluate(() => document.activeElement?.id || document.activeElement?.localName);

// Presses Tab until `id` has the focus; fails where it never comes.
async function tabTo(id) {
  for (let k = 0; k < 60; ++k) {
    if ((await focused()) === id) return;
    await page.keyboard.press('Tab');
  }
  assert.fail(`Tab never reaches #${id}`);
}

async function press(keys) {
  await page.keyboard.press(keys);
  await idle();
}

const clipboard = () => page.evaluate(() => navigator.clipboard.readText());
const ringed = (id) => page.evaluate((id) => getComputedStyle(document.getElementById(id)).outlineStyle, id);

// The lines `first` to `last` of `text` as they stand in it, line ends included.
function slice(text, first, last) {
  const lines = text.split(/(?<=\n)/);
  return lines.slice(first, last + 1).join('');
}

test('a keyboard alone opens a form, converts it, copies all its code and a block, and downloads it under its name', async () => {
  await tabTo('open-button');
  assert.equal(await ringed('open-button'), 'solid', 'the Open button has no focus ring');
  const [chooser] = await Promise.all([nextChooser(), page.keyboard.press('Enter')]);
  assert.equal(chooser.isMultiple(), true);
  await chooser.setFiles(form);
  await idle();
  await tabTo('to-unit');
  await press('Enter');
  const expected = commandLine(form, ['--unit']);
  assert.equal(expected.status, 0, expected.stderr);
  // The characters the pane shows, as it shows them.
  const code = decodeForView(expected.output);

  // The whole code, from the code pane.
  await tabTo('code-lines');
  assert.equal(await ringed('code-lines'), 'solid', 'the code pane has no focus ring');
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Control+C');
  await page.waitForFunction(() => /on the clipboard/.test(document.getElementById('status').textContent));
  assert.ok((await clipboard()) === code, 'Ctrl+A, Ctrl+C in the code pane did not copy all its lines');

  // The whole form text, from its pane.
  await tabTo('form-lines');
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Control+C');
  const text = decodeForView(spawnSync(quarlin, ['text', form]).stdout);
  await page.waitForFunction((length) => navigator.clipboard.readText().then((t) => t.length === length), text.length);
  assert.ok((await clipboard()) === text, 'Ctrl+A, Ctrl+C in the form text did not copy all its lines');

  // A control chosen in the picture with the arrow keys: its block, by Ctrl+C and by Copy block.
  await tabTo('picture-view');
  assert.equal(await ringed('picture-view'), 'solid', 'the picture has no focus ring');
  const names = [];
  for (let k = 0; k < 4; ++k) {
    await page.keyboard.press('ArrowRight');
    names.push(await page.evaluate(() => document.querySelector('#picture-view svg > .mark')?.getAttribute('data-marks')));
  }
  assert.equal(new Set(names).size, 4, 'the arrow keys do not move from control to control');
  const chosen = await page.evaluate(() => {
    const component = Number(document.querySelector('#picture-view svg > .mark').getAttribute('data-marks'));
    return { name: document.querySelector(`#picture-view svg [data-component="${component}"]`).getAttribute('data-name'),
      selected: window.quarlin.panes.code.selected };
  });
  const lines = code.split('\r\n');
  const first = lines.indexOf(`  with ${chosen.name} do begin`);
  const last = lines.findIndex((line, i) => i > first && line === '    end;');
  assert.deepEqual(chosen.selected, { first, last }, `the block of ${chosen.name}`);
  await page.keyboard.press('Control+C');
  await page.waitForFunction((want) => navigator.clipboard.readText().then((t) => t === want), slice(code, first, last));
  await page.evaluate(() => navigator.clipboard.writeText(''));
  await tabTo('copy-block');
  await page.keyboard.press('Enter');
  await page.waitForFunction((want) => navigator.clipboard.readText().then((t) => t === want), slice(code, first, last));

  // Downloaded under the page's name for it, then under one typed in, the unit renamed with it.
  await tabTo('download');
  let [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
  assert.equal(download.suggestedFilename(), 'q006_U_RCoaster6_rt.pas');
  assert.ok(readFileSync(await download.path()).equals(expected.output));
  await tabTo('file-name');
  await page.keyboard.press('Control+A');
  await page.keyboard.type('Coaster');
  await press('Tab');
  assert.equal(await page.inputValue('#file-name'), 'Coaster.pas');
  assert.equal(await page.textContent('#unit-name'), 'unit Coaster;');
  assert.equal(await page.textContent('#code-lines .row[data-line="0"] .code'), 'unit Coaster;');
  await tabTo('download');
  [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
  assert.equal(download.suggestedFilename(), 'Coaster.pas');
  assert.ok(readFileSync(await download.path()).equals(commandLine(form, ['--unit'], '', 'Coaster.pas').output));
  // A file name the unit cannot take as its own: the page says which would match.
  await page.focus('#file-name');
  await page.keyboard.press('Control+A');
  await page.keyboard.type('Coaster two');
  await press('Tab');
  assert.equal(await page.textContent('#unit-name'), 'unit Coaster_two; (its file would be Coaster_two.pas)');
  assert.deepEqual(errors, []);
});

test('Esc closes the Options menu and a question, and Tab reaches every option', async () => {
  await page.focus('#to-procedure');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.localName), 'summary');
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate(() => document.getElementById('options-menu').open), true);
  // Each option is reached with Tab, its group's choices with the arrow keys.
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.name), 'strings');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  assert.equal(await page.evaluate(() => document.querySelector('[name="strings"]:checked').value), 'ask');
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => document.getElementById('options-menu').open), false, 'Esc left the menu open');
  assert.equal(await page.evaluate(() => document.activeElement.localName), 'summary');
  // With Always Prompt, To Procedure asks; Esc leaves the property out, as No does.
  await page.focus('#to-procedure');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#question[open]');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.getElementById('question').open || document.getElementById('question-text').textContent);
  // Every further question gets Esc too, until the run ends.
  while (await page.evaluate(() => document.body.dataset.state === 'busy')) {
    if (await page.isVisible('#question')) await page.keyboard.press('Escape');
    await page.waitForTimeout(20);
  }
  const answers = await page.evaluate(() => window.quarlin.state.forms[0].answers);
  assert.ok(answers.length > 0 && answers.every((a) => a === 'no'), `the answers were ${answers}`);
  const letters = answers.map(() => 'n\n').join('');
  const expected = commandLine(form, ['--strings', 'ask'], letters);
  const shown = await page.evaluate(() => window.quarlin.state.forms[0].code.view.text);
  assert.ok(shown === decodeForView(expected.output), 'the code differs from the command line\'s');
});
