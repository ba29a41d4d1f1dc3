// Colours for one line at a time, of Pascal code and of the form text: a list of [class, text]
// pieces whose texts join to the line. A Pascal line is coloured from the comment state it
// begins in (text_view.js works those out for the whole output).
import { PLAIN, BRACE, PAREN } from './text_view.js';

const pascalWords = new Set(`and array as asm begin case class const constructor destructor div do downto else end
except exports file finalization finally for function goto if implementation in inherited initialization inline
interface is label library mod nil not object of or packed procedure program property raise record repeat
resourcestring set shl shr string then threadvar to try type unit until uses var while with xor`.split(/\s+/));

const formWords = new Set(['object', 'inherited', 'inline', 'end', 'item']);

function isIdentifierStart(c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c === '_';
}
function isIdentifierPart(c) {
  return isIdentifierStart(c) || (c >= '0' && c <= '9');
}

// From `i`, the end of a number: digits, a decimal part and an exponent; $ and hex digits.
function numberEnd(line, i) {
  if (line[i] === '$') {
    ++i;
    while (i < line.length && /[0-9a-fA-F]/.test(line[i])) ++i;
    return i;
  }
  while (i < line.length && /[0-9.eE]/.test(line[i])) {
    if ((line[i] === 'e' || line[i] === 'E') && (line[i + 1] === '-' || line[i + 1] === '+')) ++i;
    ++i;
  }
  return i;
}

// The pieces of a string and the #nn characters joined to it, from `i`.
function stringEnd(line, i) {
  while (i < line.length && (line[i] === "'" || line[i] === '#')) {
    if (line[i] === "'") {
      const close = line.indexOf("'", i + 1);
      i = close < 0 ? line.length : close + 1;
    } else {
      ++i;
      if (line[i] === '$') ++i;
      while (i < line.length && /[0-9a-fA-F]/.test(line[i])) ++i;
    }
  }
  return i;
}

export function pascalPieces(line, state = PLAIN) {
  const pieces = [];
  const push = (cls, text) => {
    if (text) pieces.push([cls, text]);
  };
  let i = 0;
  if (state === BRACE || state === PAREN) {
    const close = state === BRACE ? line.indexOf('}') : line.indexOf('*)');
    i = close < 0 ? line.length : close + (state === BRACE ? 1 : 2);
    push('comment', line.slice(0, i));
  }
  let plain = i;
  const flush = (to) => {
    push('', line.slice(plain, to));
  };
  while (i < line.length) {
    const c = line[i];
    let end = -1;
    let cls = '';
    if (c === '{' || (c === '(' && line[i + 1] === '*')) {
      const close = c === '{' ? line.indexOf('}', i + 1) : line.indexOf('*)', i + 2);
      end = close < 0 ? line.length : close + (c === '{' ? 1 : 2);
      cls = 'comment';
    } else if (c === '/' && line[i + 1] === '/') {
      end = line.length;
      cls = 'comment';
    } else if (c === "'" || (c === '#' && /[$0-9]/.test(line[i + 1] || ''))) {
      end = stringEnd(line, i);
      cls = 'string';
    } else if ((c >= '0' && c <= '9') || (c === '$' && /[0-9a-fA-F]/.test(line[i + 1] || ''))) {
      end = numberEnd(line, i);
      cls = 'number';
    } else if (isIdentifierStart(c)) {
      end = i + 1;
      while (end < line.length && isIdentifierPart(line[end])) ++end;
      if (pascalWords.has(line.slice(i, end).toLowerCase())) cls = 'keyword';
      else {
        i = end;
        continue;
      }
    } else {
      ++i;
      continue;
    }
    flush(i);
    push(cls, line.slice(i, end));
    i = plain = end;
  }
  flush(line.length);
  return pieces;
}

// A line of the form text: its object lines' words, property names, strings, numbers, and the
// lines of hexadecimal digits inside { } of binary data.
export function formPieces(line) {
  const trimmed = line.trim();
  if (/^[0-9A-Fa-f]+}?$/.test(trimmed) && trimmed.length >= 8) return [['binary', line]];
  const pieces = [];
  let i = 0;
  let plain = 0;
  const lead = /^(\s*)([A-Za-z_][\w.]*)/.exec(line);
  if (lead) {
    const word = lead[2].toLowerCase();
    pieces.push(['', lead[1]]);
    pieces.push([formWords.has(word) ? 'keyword' : 'property', lead[2]]);
    i = plain = lead[0].length;
  }
  while (i < line.length) {
    const c = line[i];
    let end = -1;
    let cls = '';
    if (c === "'" || (c === '#' && /[$0-9]/.test(line[i + 1] || ''))) {
      end = stringEnd(line, i);
      cls = 'string';
    } else if (((c >= '0' && c <= '9') || c === '-') && !isIdentifierPart(line[i - 1] || ' ')) {
      end = numberEnd(line, c === '-' ? i + 1 : i);
      if (end === i + 1 && c === '-') {
        ++i;
        continue;
      }
      cls = 'number';
    } else if (isIdentifierStart(c)) {
      end = i + 1;
      while (end < line.length && isIdentifierPart(line[end])) ++end;
      i = end;
      continue;
    } else {
      ++i;
      continue;
    }
    if (i > plain) pieces.push(['', line.slice(plain, i)]);
    pieces.push([cls, line.slice(i, end)]);
    i = plain = end;
  }
  if (line.length > plain) pieces.push(['', line.slice(plain)]);
  return pieces.filter(([, text]) => text);
}
