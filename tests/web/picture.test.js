// The picture of the form in the page, as a user meets it: a click on a control selects its lines
// in the form text and its with-block in the code, a click on a line marks its component, a
// hostile form runs nothing, nor does anything the page's Content-Security-Policy refuses, a
// damaged one clears the picture, and a narrow window shows it as a tab. The picture worker
// paints every corpus form as the browser draws its SVG, and puts each component where the page
// marks it. Which lines belong to a component is found here from the texts themselves ("object
// NAME:" to its "end", "  with NAME do begin" to its "    end;").
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { commandLine, corpus, pageForTests, quarlin } from './harness.js';

let page;
let errors;
pageForTests((opened) => ({ page, errors } = opened));

const fixture = 'q006_U_RCoaster6.dfm';

// Opens forms ({name, bytes}) with the Open button; resolves once each is read.
async function open(files) {
  await page.setInputFiles('#open', files.map(({ name, bytes }) => ({ name, mimeType: 'application/octet-stream', buffer: Buffer.from(bytes) })));
  await settled();
}

async function settled() {
  await page.waitForFunction(() => document.body.dataset.state === 'idle' && window.quarlin.state.forms.every((f) => f.text), null,
    { timeout: 30_000 });
}

const corpusForm = (name) => ({ name, bytes: readFileSync(path.join(corpus, name)) });

// The lines of `text` (split as the panes split them).
const linesOf = (buffer) => buffer.toString('latin1').split('\n').map((line) => line.replace(/\r$/, ''));

// A component's lines in the form text: its header line to the "end" at its indent.
function formSpan(lines, name) {
  const first = lines.findIndex((line) => new RegExp(`^\\s*(object|inherited|inline) ${name}:`).test(line));
  const indent = lines[first].match(/^\s*/)[0];
  return { first, last: lines.findIndex((line, i) => i > first && line === `${indent}end`) };
}

// A component's with-block in the code.
function codeSpan(lines, name) {
  const first = lines.indexOf(`  with ${name} do begin`);
  return first < 0 ? null : { first, last: lines.findIndex((line, i) => i > first && line === '    end;') };
}

// What the panes have selected, and whether the first selected line is drawn in view.
async function selections() {
  return page.evaluate(() => {
    const { form, code } = window.quarlin.panes;
    const shown = (pane, id) => !pane.selected || Boolean(document.querySelector(`#${id} .row.selected[data-line="${pane.selected.first}"]`));
    return { form: form.selected, code: code.selected, formShown: shown(form, 'form-lines'), codeShown: shown(code, 'code-lines') };
  });
}

const marked = () => page.evaluate(() => document.querySelector('#picture-view svg > .mark')?.getAttribute('data-marks') ?? null);
const componentOf = (name) => page.getAttribute(`#picture-view svg [data-name="${name}"]`, 'data-component');

// Clicks the control `name` in the picture (the form by its caption bar).
async function clickControl(name) {
  const box = await page.locator(`#picture-view svg [data-name="${name}"]`).first().boundingBox();
  if (name === 'Form1') await page.mouse.click(box.x + 40, box.y + 6);
  else await page.mouse.click(box.x + Math.min(box.width / 2, 8), box.y + box.height / 2);
}

test('a click on a control selects its lines, and after To Procedure its with-block; the mark frames it', async () => {
  await open([corpusForm(fixture)]);
  const text = linesOf(spawnSync(quarlin, ['text', path.join(corpus, fixture)]).stdout);
  // A control on a tab sheet, one on the form, a component in the tray, and the form itself.
  const cases = ['DesignBox', 'StartBtn', 'OpenDialog1', 'Form1'];
  for (const name of cases) {
    await clickControl(name);
    const chosen = await selections();
    const expected = formSpan(text, name);
    if (name === 'Form1') expected.last = text.length - 2; // its end is the last line
    assert.deepEqual(chosen.form, expected, `${name}: the lines selected in the form text`);
    assert.ok(chosen.formShown, `${name}: its lines are not scrolled into view`);
    assert.equal(chosen.code, null, `${name}: code selected before there is any`);
    assert.equal(await marked(), await componentOf(name), `${name}: the mark`);
  }
  await page.click('#to-procedure');
  await settled();
  const code = linesOf(commandLine(path.join(corpus, fixture), []).output);
  for (const name of cases) {
    await clickControl(name);
    const chosen = await selections();
    assert.deepEqual(chosen.code, codeSpan(code, name), `${name}: the with-block selected in the code`);
    assert.ok(chosen.codeShown, `${name}: its with-block is not scrolled into view`);
  }
  // The mark lies over the control it marks.
  await clickControl('DesignBox');
  const [frame, control] = await Promise.all(['svg > .mark', 'svg [data-name="DesignBox"]'].map((s) => page.locator(`#picture-view ${s}`).boundingBox()));
  for (const side of ['x', 'y', 'width', 'height']) assert.ok(Math.abs(frame[side] - control[side]) <= 3, `the mark's ${side}: ${frame[side]} for ${control[side]}`);
  assert.deepEqual(errors, []);
});

test('a click on a line of either pane marks its component, or the nearest parent the picture draws', async () => {
  const text = linesOf(spawnSync(quarlin, ['text', path.join(corpus, fixture)]).stdout);
  const code = linesOf(commandLine(path.join(corpus, fixture), []).output);
  // [pane, line, the name marked]: a line inside a control; a line of a label on a tab sheet not
  // shown, marked by its page control; an invisible label, marked by the form; a tray component;
  // the form's header and its last line.
  const cases = [
    ['form', formSpan(text, 'DesignBox').first + 3, 'DesignBox'],
    ['form', formSpan(text, 'Label1').first + 1, 'PageControl'],
    ['form', formSpan(text, 'PosLbl').first + 2, 'Form1'],
    ['form', formSpan(text, 'OpenDialog1').first, 'OpenDialog1'],
    ['form', 0, 'Form1'],
    ['form', text.length - 2, 'Form1'],
    ['code', codeSpan(code, 'NewTrackBtn').first + 2, 'NewTrackBtn'],
    ['code', codeSpan(code, 'Label1').last, 'PageControl'],
  ];
  for (const [pane, line, name] of cases) {
    const id = pane === 'form' ? 'form-lines' : 'code-lines';
    await page.evaluate(({ id, line }) => window.quarlin.panes[id === 'form-lines' ? 'form' : 'code'].select(line, line), { id, line });
    await page.click(`#${id} .row[data-line="${line}"] .code`);
    assert.equal(await marked(), await componentOf(name), `line ${line + 1} of the ${pane}: ${name} is not marked`);
  }
  // A line of the code outside every with-block leaves the mark where it was.
  await page.evaluate(() => window.quarlin.panes.code.select(0, 0));
  await page.click('#code-lines .row[data-line="0"] .code');
  assert.equal(await marked(), await componentOf('PageControl'));
});

test('a hostile caption runs nothing, and a picture holding scripts has them taken out', async () => {
  await page.evaluate(() => {
    window.ran = [];
    window.alert = (what) => window.ran.push(`alert ${what}`);
  });
  const hostile = [
    'object Evil: TForm',
    "  Caption = '<script>window.ran.push(1)</script>'",
    '  ClientWidth = 300',
    '  ClientHeight = 200',
    '  object Link: TLabel',
    "    Caption = 'javascript:window.ran.push(2)'",
    '    Left = 8', '    Top = 8', '    Width = 200', '    Height = 13',
    '  end',
    '  object Tricky: TButton',
    "    Caption = '\"/><script>window.ran.push(3)</script><img src=x onerror=window.ran.push(4)>'",
    '    Left = 8', '    Top = 40', '    Width = 200', '    Height = 25',
    '  end',
    'end',
    '',
  ].join('\r\n');
  await open([{ name: 'Evil.dfm', bytes: Buffer.from(hostile) }]);
  await clickControl('Link');
  await clickControl('Tricky');
  assert.deepEqual(errors, []);
  const shown = await page.textContent('#picture-view svg');
  assert.ok(shown.includes('<script>window.ran.push(1)</script>'), 'the caption is not shown as text');
  assert.ok(shown.includes('javascript:window.ran.push(2)'));
  // The page's own defence, beneath the core's escaping: an SVG with every way to run something.
  const crafted = `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" onload="window.ran.push(5)">
<script>window.ran.push(6)</script>
<g data-component="0" data-name="F" onclick="window.ran.push(7)"><rect width="50" height="50"/></g>
<a href="javascript:window.ran.push(8)"><text y="20">link</text></a>
<a xlink:href="javascript:window.ran.push(9)"><text y="40">old link</text></a>
<image href="http://127.0.0.1:1/x.png" width="5" height="5"/>
<foreignObject width="10" height="10"><img xmlns="http://www.w3.org/1999/xhtml" src="x" onerror="window.ran.push(10)"/></foreignObject>
</svg>`;
  await page.evaluate((crafted) => window.quarlin.picture.show(new TextEncoder().encode(crafted), new Int32Array([-1]), {}), crafted);
  await page.click('#picture-view svg a >> nth=0', { force: true });
  await page.click('#picture-view svg [data-name="F"]', { force: true });
  await page.waitForTimeout(200);
  const left = await page.evaluate(() => {
    const svg = document.querySelector('#picture-view svg');
    return { scripts: svg.querySelectorAll('script, foreignObject').length,
      attributes: [...svg.querySelectorAll('*'), svg].flatMap((e) => [...e.attributes].map((a) => `${a.name}=${a.value}`))
        .filter((a) => /^on|javascript:/i.test(a) || /href=(?!#|data:)/.test(a)) };
  });
  assert.deepEqual(left, { scripts: 0, attributes: [] });
  assert.deepEqual(await page.evaluate(() => window.ran), [], 'something ran');
  assert.equal(new URL(page.url()).pathname, '/', 'a link was followed');
  // What the policy refused of the crafted picture is all that went wrong.
  assert.deepEqual(errors.filter((error) => !/violates the following Content Security Policy/.test(error)), []);
  // Beneath both, the page's policy: markup that would run a handler or fetch from elsewhere, put
  // into the page past every defence, runs and fetches nothing.
  const refused = await page.evaluate(async () => {
    const seen = [];
    document.addEventListener('securitypolicyviolation', (event) => seen.push(event.violatedDirective));
    const probe = document.createElement('div');
    probe.innerHTML = '<img src="data:," onerror="window.ran.push(11)"><img src="http://127.0.0.1:1/x.png">';
    document.body.append(probe);
    const script = document.createElement('script');
    script.textContent = 'window.ran.push(12)';
    document.body.append(script);
    await new Promise((resolve) => setTimeout(resolve, 300));
    probe.remove();
    script.remove();
    return seen.sort();
  });
  assert.deepEqual(await page.evaluate(() => window.ran), [], 'something ran past the policy');
  assert.deepEqual(refused, ['img-src', 'script-src-attr', 'script-src-elem']);
  errors.length = 0;
});

test('a damaged form clears the picture with its error, and the page stays usable', async () => {
  await open([corpusForm('q007_U_ComboTest.dfm')]);
  assert.equal(await page.locator('#picture-view svg').count(), 1);
  const cut = { name: 'Cut.dfm', bytes: corpusForm('q005_U_Logic.dfm').bytes.subarray(0, 300) };
  await open([cut]);
  assert.equal(await page.locator('#picture-view svg').count(), 0, 'the last picture is still shown');
  // The reason stands once, under the panes.
  assert.equal(await page.textContent('#picture-view .message'), 'There is no picture of a form that cannot be read.');
  assert.match(await page.textContent('#notices .error'), /^Cut\.dfm cannot be read: offset \d+: /);
  // With a good form beside the damaged one, each shows its own picture as it is chosen.
  await open([cut, corpusForm('q007_U_ComboTest.dfm')]);
  await page.click('#files button:nth-child(2)');
  assert.equal(await page.getAttribute('#picture-view svg', 'data-form'), 'Form1');
  await clickControl('GenRGrp');
  assert.equal(await marked(), await componentOf('GenRGrp'));
  await page.click('#files button:nth-child(1)');
  assert.equal(await page.locator('#picture-view svg').count(), 0);
});

test('in a narrow window the picture is a tab beside the code, and still selects the code', async () => {
  await open([corpusForm(fixture)]);
  await page.click('#to-procedure');
  await settled();
  await page.setViewportSize({ width: 1000, height: 800 });
  await page.waitForSelector('#tab-picture', { state: 'visible', timeout: 2000 });
  assert.equal(await page.isVisible('#picture-pane'), false);
  assert.equal(await page.isVisible('#picture-view'), false);
  await page.click('#tab-picture');
  assert.equal(await page.isVisible('#code-lines'), false);
  await clickControl('NewTrackBtn');
  await page.click('#tab-code');
  const code = linesOf(commandLine(path.join(corpus, fixture), []).output);
  const chosen = await selections();
  assert.deepEqual(chosen.code, codeSpan(code, 'NewTrackBtn'));
  assert.ok(chosen.codeShown, 'the with-block is not in view once the code tab is shown');
  await page.setViewportSize({ width: 1400, height: 860 });
  await page.waitForSelector('#picture-pane #picture-view svg', { state: 'visible', timeout: 2000 });
  assert.equal(await page.isVisible('#code-lines'), true);
  assert.equal(await page.isVisible('#tab-picture'), false);
});

test('the picture worker paints every corpus form as the browser draws its SVG, each component where the page marks it', async () => {
  const forms = readdirSync(corpus).filter((name) => /\.(dfm|lfm)$/i.test(name)).sort();
  let compared = 0;
  let worst = { share: 0, name: '' };
  for (const name of forms) {
    const result = await page.evaluate(async (name) => {
      const bytes = new Uint8Array(await (await fetch(`corpus/${encodeURIComponent(name)}`)).arrayBuffer());
      const text = await window.quarlin.run('text', bytes, { name });
      if (!text.picture) return null;
      const view = window.quarlin.picture;
      // The browser's own drawing of the SVG, and where the page marks each component in it.
      view.constructor.INLINE = Infinity;
      view.show(text.picture, text.lines.parents, {});
      const svg = view.svg;
      const marks = new Map([...view.drawn.groups].map(([component, group]) => [component, view.boxOf(group)]));
      const image = new Image();
      image.src = URL.createObjectURL(new Blob([text.picture], { type: 'image/svg+xml' }));
      await image.decode();
      const width = Number(svg.getAttribute('width'));
      const height = Number(svg.getAttribute('height'));
      const drawn = (source) => {
        const canvas = new OffscreenCanvas(width, height);
        const context = canvas.getContext('2d');
        context.drawImage(source, 0, 0, width, height);
        return context.getImageData(0, 0, width, height).data;
      };
      const browser = drawn(image);
      URL.revokeObjectURL(image.src);
      // The worker's.
      view.constructor.INLINE = -1;
      const painted = new Promise((resolve) => view.element.addEventListener('painted', resolve, { once: true }));
      view.show(text.picture, text.lines.parents, {});
      await painted;
      const worker = drawn(view.drawn.canvas);
      view.constructor.INLINE = 500;
      let differ = 0;
      for (let i = 0; i < browser.length; i += 4) {
        if (Math.max(...[0, 1, 2, 3].map((k) => Math.abs(browser[i + k] - worker[i + k]))) > 64) ++differ;
      }
      const boxes = view.drawn.boxes;
      const misplaced = [];
      for (let k = 0; k < boxes.length; k += 5) {
        const mark = marks.get(boxes[k]);
        const box = boxes.subarray(k + 1, k + 5);
        // Nothing to click is nothing, wherever it stands.
        const empty = (width, height) => width <= 0 || height <= 0;
        const far = !mark ? Infinity : empty(mark.width, mark.height) && empty(box[2], box[3]) ? 0 : Math.max(Math.abs(mark.x - box[0]), Math.abs(mark.y - box[1]),
          Math.abs(mark.width - box[2]), Math.abs(mark.height - box[3]));
        if (far > 3) misplaced.push(`${boxes[k]}: ${[...box].map(Math.round)} for ${mark ? [mark.x, mark.y, mark.width, mark.height].map(Math.round) : 'none'}`);
      }
      return { share: differ / (width * height), unknown: view.drawn.unknown, misplaced, painted: boxes.length / 5, marked: marks.size };
    }, name);
    if (!result) continue;
    ++compared;
    if (result.share >= worst.share) worst = { share: result.share, name };
    assert.deepEqual(result.unknown, [], `${name}: the painter met what it does not draw`);
    assert.ok(result.share < 0.01, `${name}: ${(100 * result.share).toFixed(2)}% of the pixels differ`);
    assert.equal(result.painted, result.marked, `${name}: the components painted and drawn`);
    assert.deepEqual(result.misplaced, [], `${name}: components the worker places elsewhere than the page`);
  }
  assert.ok(compared > 0);
  console.log(`${compared} pictures painted by the worker; the most pixels differ in ${worst.name}: ${(100 * worst.share).toFixed(2)}%`);
});
