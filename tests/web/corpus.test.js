// Every corpus form through the page's worker, in one page: its form text as `quarlin text`
// writes it with its picture as `quarlin preview` draws it, and its code as `quarlin convert -o`
// writes it under the default and the compilable options, byte for byte, with the same warnings
// (or the same message where it fails) in the command line's words, and in the page's none of
// its options.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readdirSync } from 'node:fs';
import path from 'node:path';
import { commandLine, corpus, fromBase64, pageForTests, quarlin, runInPage } from './harness.js';

let page;
pageForTests((opened) => ({ page } = opened));

const forms = readdirSync(corpus).filter((name) => /\.(dfm|lfm)$/i.test(name)).sort();

// What the command line printed, with the form named as the page names it.
const named = (stderr, name) => stderr.split(`${path.join(corpus, name)}`).join(name);

function same(name, label, page, expected) {
  assert.equal(page.stderr, named(expected.stderr, name), `${name} ${label}: what the command line prints`);
  for (const told of [page.error ?? '', ...page.notices]) {
    assert.doesNotMatch(told, /quarlin:|(^|\s|\()--[a-z]/, `${name} ${label}: the page tells "${told}"`);
  }
  if (expected.output === null) {
    assert.equal(page.ok, false, `${name} ${label}: the page converted what the command line refused`);
    return;
  }
  assert.equal(page.ok, true, `${name} ${label}: ${page.error}`);
  assert.ok(fromBase64(page.output).equals(expected.output), `${name} ${label}: the output differs`);
}

test(`all ${forms.length} corpus forms give in the page what the command line gives`, async () => {
  assert.ok(forms.length > 0, 'no corpus forms');
  for (const name of forms) {
    const url = `corpus/${encodeURIComponent(name)}`;
    const text = spawnSync(quarlin, ['text', path.join(corpus, name)], { maxBuffer: 1 << 30 });
    const read = await runInPage(page, 'text', url, { name });
    same(name, 'text', read, { output: text.status === 0 ? text.stdout : null, stderr: text.stderr.toString('latin1') });
    const preview = spawnSync(quarlin, ['preview', path.join(corpus, name)], { maxBuffer: 1 << 30 });
    if (preview.status === 0) assert.ok(read.picture && fromBase64(read.picture).equals(preview.stdout), `${name}: the picture differs`);
    else assert.equal(read.picture ?? null, null, `${name}: the page drew what the command line refused`);
    for (const [label, request, args] of [['default', {}, []], ['compilable', { compilable: true }, ['--compilable']]]) {
      const result = await runInPage(page, 'convert', url, { name, ...request });
      same(name, label, result, commandLine(path.join(corpus, name), args));
    }
  }
});
