// What the panes show of an output's bytes: its text, its lines and, for Pascal code, the
// comment each line begins inside, so that a line can be coloured alone when it scrolls into view.

const utf8 = new TextDecoder('utf-8', { fatal: true });
const windows1252 = new TextDecoder('windows-1252');

// The bytes as text: UTF-8 where they are, else Windows-1252 (a form's 8-bit strings).
export function decodeForView(bytes) {
  try {
    return utf8.decode(bytes);
  } catch {
    return windows1252.decode(bytes);
  }
}

// Where each line of `text` starts, one past the last line's end closing the list; a line
// ends with LF (and the CR before it), and a text that does not end with one has a last line
// without it. `longest` is the length of the longest line.
export function lineStarts(text) {
  let count = 0;
  for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) ++count;
  const open = text.length > 0 && !text.endsWith('\n');
  const starts = new Uint32Array(count + (open ? 1 : 0) + 1);
  let line = 0;
  let from = 0;
  let longest = 0;
  for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) {
    starts[line++] = from;
    longest = Math.max(longest, at - from);
    from = at + 1;
  }
  if (open) {
    starts[line++] = from;
    longest = Math.max(longest, text.length - from);
  }
  starts[line] = text.length;
  return { starts, longest };
}

// The text of line `index`, without its line end.
export function lineText(text, starts, index) {
  let end = starts[index + 1];
  if (end > starts[index] && text.charCodeAt(end - 1) === 10) --end;
  if (end > starts[index] && text.charCodeAt(end - 1) === 13) --end;
  return text.slice(starts[index], end);
}

// Where a Pascal line begins: in plain code, in a { } comment, or in a (* *) comment.
export const PLAIN = 0;
export const BRACE = 1;
export const PAREN = 2;

// The state each line of Pascal `text` begins in: strings end at their line's end, // comments
// too; { } and (* *) comments run on over lines.
export function pascalStates(text, starts) {
  const lines = starts.length - 1;
  const states = new Uint8Array(lines);
  let state = PLAIN;
  for (let line = 0; line < lines; ++line) {
    states[line] = state;
    const end = starts[line + 1];
    let i = starts[line];
    while (i < end) {
      if (state === BRACE) {
        const close = text.indexOf('}', i);
        if (close < 0 || close >= end) break;
        state = PLAIN;
        i = close + 1;
      } else if (state === PAREN) {
        const close = text.indexOf('*)', i);
        if (close < 0 || close + 1 >= end) break;
        state = PLAIN;
        i = close + 2;
      } else {
        const c = text.charCodeAt(i);
        if (c === 123 /* { */) {
          state = BRACE;
          ++i;
        } else if (c === 40 /* ( */ && text.charCodeAt(i + 1) === 42 /* * */) {
          state = PAREN;
          i += 2;
        } else if (c === 39 /* ' */) {
          const close = text.indexOf("'", i + 1);
          i = close < 0 || close >= end ? end : close + 1;
        } else if (c === 47 /* / */ && text.charCodeAt(i + 1) === 47) {
          break;
        } else {
          ++i;
        }
      }
    }
  }
  return states;
}
