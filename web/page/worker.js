// The page's worker: runs the core (quarlin.wasm) away from the page, so that a large form never
// freezes it, and lays out what the panes show (the text, where its lines start, the comment a
// line of code starts in). The form text comes with the form's picture (its SVG) and where each
// component stands in it; the code with where each component's with-block stands.
import createQuarlin from './quarlin.js';
import { decodeForView, lineStarts, pascalStates } from './text_view.js';

const ready = createQuarlin();

// What a pane needs of an output: its text, where each line starts, and for code the state each
// line begins in.
function viewOf(bytes, code) {
  const text = decodeForView(bytes);
  const { starts, longest } = lineStarts(text);
  return { text, starts, longest, states: code ? pascalStates(text, starts) : null };
}

self.onmessage = async ({ data }) => {
  const { id, kind, form, request } = data;
  try {
    const quarlin = await ready;
    if (kind === 'codePages') {
      self.postMessage({ id, result: { ok: true, pages: quarlin.codePages() } });
      return;
    }
    const result = kind === 'text' ? quarlin.text(form, request) : quarlin.convert(form, request);
    const transfer = [];
    if (result.ok) {
      // The panes show the characters the core read the form's bytes as.
      result.view = viewOf(result.shown || result.output, kind === 'convert');
      delete result.shown;
      transfer.push(result.output.buffer, result.view.starts.buffer);
      if (result.view.states) transfer.push(result.view.states.buffer);
      // The picture and where the components stand cross over as they are, without a copy.
      if (result.picture) transfer.push(result.picture.buffer);
      for (const where of [result.lines, result.blocks]) if (where) for (const list of Object.values(where)) transfer.push(list.buffer);
    }
    self.postMessage({ id, result }, transfer);
  } catch (error) {
    // The module itself failed (its memory ran out, or it could not load): this worker is done
    // with, and the page starts another.
    const message = error && error.message ? error.message : String(error);
    self.postMessage({ id, result: { ok: false, crashed: true, error: `quarlin: ${message}`, notices: [], warnings: '' } });
  }
};
