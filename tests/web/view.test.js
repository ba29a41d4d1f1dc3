// The page's own scripts outside the browser: its lines, its colours, its zip files and how the
// picture worker reads an SVG, over small cases and over what the command line makes of every
// corpus form.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readdirSync } from 'node:fs';
import path from 'node:path';
import { formPieces, pascalPieces } from '../../web/page/highlight.js';
import { BRACE, PAREN, PLAIN, decodeForView, lineStarts, lineText, pascalStates } from '../../web/page/text_view.js';
import { crc32, makeZip } from '../../web/page/zip.js';
import { SvgReader, parseTransform, pathBox, svgSize } from '../../web/page/svg_painter.js';
import { unzip } from './zip_reader.js';

const corpus = process.env.QUARLIN_CORPUS;
const quarlin = process.env.QUARLIN_EXECUTABLE;

function lines(text) {
  const { starts } = lineStarts(text);
  const all = [];
  for (let i = 0; i + 1 < starts.length; ++i) all.push(lineText(text, starts, i));
  return { all, starts };
}

test('a text is cut into its lines at LF, with or without CR, and a last line without an end', () => {
  for (const [text, expected] of [
    ['', []],
    ['a\r\nbc\r\n', ['a', 'bc']],
    ['a\r\nbc', ['a', 'bc']],
    ['\r\n', ['']],
    ['a\n\nb\n', ['a', '', 'b']],
    ['x\ry\r\n', ['x\ry']],
  ]) {
    assert.deepEqual(lines(text).all, expected, JSON.stringify(text));
  }
});

test('bytes that are not UTF-8 are shown as Windows-1252', () => {
  assert.equal(decodeForView(new Uint8Array([0x41, 0xc3, 0xa9])), 'Aé');
  assert.equal(decodeForView(new Uint8Array([0x41, 0xe9, 0x42])), 'AéB');
});

test('a Pascal line begins in the comment an earlier line left open, and in none a string or // holds', () => {
  for (const [code, states] of [
    [['{ a', 'b }', 'c'], [PLAIN, BRACE, PLAIN]],
    [['(* x', 'y *) z {', 'w}', 'v'], [PLAIN, PAREN, BRACE, PLAIN]],
    [["s := '{';", 'x'], [PLAIN, PLAIN]],
    [['// { not open', 'x'], [PLAIN, PLAIN]],
    [["{ '}' ", 'x'], [PLAIN, PLAIN]],
    [['(* a } *)', 'b'], [PLAIN, PLAIN]],
    [['{ (* }', 'b'], [PLAIN, PLAIN]],
  ]) {
    const text = code.join('\r\n') + '\r\n';
    assert.deepEqual([...pascalStates(text, lineStarts(text).starts)], states, code.join(' / '));
  }
});

test('the colours of a line mark its words, strings, numbers and comments', () => {
  const coloured = (pieces) => pieces.filter(([cls]) => cls).map(([cls, text]) => `${cls}:${text}`);
  assert.deepEqual(coloured(pascalPieces("  Caption := 'It''s'#13#10'x'; { note }")),
    ["string:'It''s'#13#10'x'", 'comment:{ note }']);
  assert.deepEqual(coloured(pascalPieces('BEGIN beginner := $FF + 1.5e-3; end;')),
    ['keyword:BEGIN', 'number:$FF', 'number:1.5e-3', 'keyword:end']);
  assert.deepEqual(coloured(pascalPieces('b } c', BRACE)), ['comment:b }']);
  assert.deepEqual(coloured(pascalPieces('y *) Free;', PAREN)), ['comment:y *)']);
  assert.deepEqual(coloured(pascalPieces('  // Width := 3')), ['comment:// Width := 3']);
  assert.deepEqual(coloured(formPieces('  object Button1: TButton')), ['keyword:object']);
  assert.deepEqual(coloured(formPieces("    Caption = 'A'#39'b'")), ['property:Caption', "string:'A'#39'b'"]);
  assert.deepEqual(coloured(formPieces('    Left = -12')), ['property:Left', 'number:-12']);
  assert.deepEqual(coloured(formPieces('      0A0B0C0D0E0F1011}')), ['binary:      0A0B0C0D0E0F1011}']);
});

test('colouring keeps every character of every line of the corpus outputs and form texts, in its order', (t) => {
  if (!corpus || !quarlin) return t.skip('QUARLIN_CORPUS and QUARLIN_EXECUTABLE name the corpus and the command line');
  const known = new Set(['', 'keyword', 'string', 'number', 'comment', 'property', 'binary']);
  const forms = readdirSync(corpus).filter((name) => /\.(dfm|lfm)$/i.test(name));
  assert.ok(forms.length > 0);
  for (const name of forms) {
    const form = path.join(corpus, name);
    for (const [args, code] of [[['text', form], false], [['convert', form], true], [['convert', form, '--compilable'], true]]) {
      const run = spawnSync(quarlin, args, { maxBuffer: 1 << 30 });
      if (run.status !== 0) continue;
      const text = decodeForView(run.stdout);
      const { all, starts } = lines(text);
      const states = code ? pascalStates(text, starts) : null;
      all.forEach((line, i) => {
        const pieces = code ? pascalPieces(line, states[i]) : formPieces(line);
        const joined = pieces.map(([, piece]) => piece).join('');
        if (joined !== line) assert.fail(`${name} ${args[0]}${code && args[2] ? ' --compilable' : ''} line ${i + 1}: ${JSON.stringify(line)} came out ${JSON.stringify(joined)}`);
        for (const [cls] of pieces) assert.ok(known.has(cls), cls);
      });
    }
  }
});

test('a zip holds each file whole under a name of its own', async () => {
  assert.equal(crc32(new TextEncoder().encode('123456789')), 0xcbf43926);
  const files = [
    { name: 'Main.pas', bytes: new TextEncoder().encode('unit Main;\r\n') },
    { name: 'main.pas', bytes: new Uint8Array([0, 255, 13, 10]) },
    { name: 'Fenêtre.pas', bytes: new Uint8Array(0) },
    { name: 'Main.pas', bytes: new TextEncoder().encode('third') },
  ];
  const entries = unzip(Buffer.from(await makeZip(files).arrayBuffer()));
  assert.deepEqual(Object.keys(entries), ['Main.pas', 'main (2).pas', 'Fenêtre.pas', 'Main (3).pas']);
  Object.values(entries).forEach((bytes, i) => assert.ok(Buffer.from(files[i].bytes).equals(bytes)));
});

test('the picture worker reads an SVG\'s tags, attributes, texts and entities, and passes over the rest', () => {
  const svg = `<?xml version="1.0"?>\n<!-- Made by <Quarlin> -->\n<svg a="1" b='x&amp;y' c=d e><g/><text x="1">a &lt; &#66;&#x43;<![CDATA[<&>]]></text></svg>`;
  const reader = new SvgReader(svg);
  const tokens = [];
  for (let token = reader.next(); token; token = reader.next()) if (token.kind !== 'text' || token.text.trim()) tokens.push(token);
  assert.deepEqual(tokens, [
    { kind: 'open', name: 'svg', attributes: { a: '1', b: 'x&y', c: 'd', e: '' }, empty: false },
    { kind: 'open', name: 'g', attributes: {}, empty: true },
    { kind: 'open', name: 'text', attributes: { x: '1' }, empty: false },
    { kind: 'text', text: 'a < BC' },
    { kind: 'text', text: '<&>' },
    { kind: 'close', name: 'text' },
    { kind: 'close', name: 'svg' },
  ]);
  assert.deepEqual(svgSize('<svg width="30" height="20" viewBox="1 2 60 40">'), { width: 30, height: 20, viewBox: [1, 2, 60, 40] });
  assert.deepEqual(svgSize('<svg viewBox="0 0 60 40">'), { width: 60, height: 40, viewBox: [0, 0, 60, 40] });
});

test('the picture worker reads transforms and the box of a path', () => {
  for (const [value, matrix] of [
    ['translate(4 27)', [1, 0, 0, 1, 4, 27]],
    ['translate(4)', [1, 0, 0, 1, 4, 0]],
    ['translate(2,3) scale(2)', [2, 0, 0, 2, 2, 3]],
    ['matrix(1 0 0 1 5 6)', [1, 0, 0, 1, 5, 6]],
    ['rotate(45)', null],
  ]) {
    assert.deepEqual(parseTransform(value), matrix, value);
  }
  for (const [d, box] of [
    ['M104.5 36.5V16.5H296.5', { x: 104.5, y: 16.5, width: 192, height: 20 }],
    ['M298 10l8 8m0 -8l-8 8', { x: 298, y: 10, width: 8, height: 8 }],
    ['M283 60h8l-4 4z', { x: 283, y: 60, width: 8, height: 4 }],
    ['M0 0C10 -5 20 5 30 0', { x: 0, y: -5, width: 30, height: 10 }],
  ]) {
    assert.deepEqual(pathBox(d), box, d);
  }
});
