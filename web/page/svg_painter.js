// Paints a picture of a form, the SVG the core draws, onto a 2D canvas without a document, so
// that the page's picture worker can draw a picture of a hundred thousand controls while the
// page goes on answering. It reads the SVG the core writes (svg, g, clipPath, rect, path, circle,
// ellipse, line, polyline, polygon, text and image, with their presentation attributes and
// translate, scale or matrix transforms) and tells what else it met. Beside the drawing it tells
// where each component (a group with data-component) can be clicked, as the page's own SVG is:
// the box of what it draws, within its clipping, in the picture's coordinates, in paint order.

const NONE = 'none';

// The SVG's own entities and character references.
function decodeEntities(text) {
  if (!text.includes('&')) return text;
  return text.replace(/&(#x[0-9a-fA-F]+|#[0-9]+|amp|lt|gt|quot|apos);/g, (whole, name) => {
    if (name[0] === '#') {
      const code = name[1] === 'x' ? parseInt(name.slice(2), 16) : parseInt(name.slice(1), 10);
      return code >= 0 && code <= 0x10ffff ? String.fromCodePoint(code) : '\uFFFD';
    }
    return { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" }[name];
  });
}

// The tags and texts of an SVG text, one at a time: {kind: 'open', name, attributes, empty},
// {kind: 'close', name} or {kind: 'text', text}; comments, processing instructions and
// declarations are passed over. `at` is how far it has read.
export class SvgReader {
  constructor(text) {
    this.text = text;
    this.at = 0;
  }

  next() {
    const text = this.text;
    for (;;) {
      if (this.at >= text.length) return null;
      const lt = text.indexOf('<', this.at);
      if (lt !== this.at) {
        const end = lt < 0 ? text.length : lt;
        const piece = text.slice(this.at, end);
        this.at = end;
        return { kind: 'text', text: decodeEntities(piece) };
      }
      if (text.startsWith('<!--', lt)) {
        this.at = this.after('-->', lt + 4);
      } else if (text.startsWith('<![CDATA[', lt)) {
        const end = text.indexOf(']]>', lt + 9);
        this.at = end < 0 ? text.length : end + 3;
        return { kind: 'text', text: text.slice(lt + 9, end < 0 ? text.length : end) };
      } else if (text[lt + 1] === '?' || text[lt + 1] === '!') {
        this.at = this.after('>', lt + 2);
      } else if (text[lt + 1] === '/') {
        const gt = text.indexOf('>', lt);
        this.at = gt < 0 ? text.length : gt + 1;
        return { kind: 'close', name: text.slice(lt + 2, gt < 0 ? text.length : gt).trim() };
      } else {
        return this.startTag(lt);
      }
    }
  }

  after(mark, from) {
    const end = this.text.indexOf(mark, from);
    return end < 0 ? this.text.length : end + mark.length;
  }

  startTag(lt) {
    const text = this.text;
    const end = text.length;
    // Blanks (space, tab, CR, LF) and the characters that end a name.
    const blank = (c) => c === 32 || c === 9 || c === 10 || c === 13;
    let i = lt + 1;
    for (let c = text.charCodeAt(i); i < end && !blank(c) && c !== 47 && c !== 62; c = text.charCodeAt(++i));
    const name = text.slice(lt + 1, i);
    const attributes = {};
    for (;;) {
      while (i < end && blank(text.charCodeAt(i))) ++i;
      if (i >= end) break;
      const c = text.charCodeAt(i);
      if (c === 62 /* > */) {
        this.at = i + 1;
        return { kind: 'open', name, attributes, empty: false };
      }
      if (c === 47 /* / */ && text.charCodeAt(i + 1) === 62) {
        this.at = i + 2;
        return { kind: 'open', name, attributes, empty: true };
      }
      const start = i;
      for (let d = c; i < end && !blank(d) && d !== 61 && d !== 47 && d !== 62; d = text.charCodeAt(++i));
      if (i === start) {
        ++i; // a stray character
        continue;
      }
      const attribute = text.slice(start, i);
      while (i < end && blank(text.charCodeAt(i))) ++i;
      if (text.charCodeAt(i) !== 61 /* = */) {
        attributes[attribute] = '';
        continue;
      }
      ++i;
      while (i < end && blank(text.charCodeAt(i))) ++i;
      const quote = text[i];
      if (quote === '"' || quote === "'") {
        const close = text.indexOf(quote, i + 1);
        attributes[attribute] = decodeEntities(text.slice(i + 1, close < 0 ? end : close));
        i = close < 0 ? end : close + 1;
      } else {
        const from = i;
        for (let d = text.charCodeAt(i); i < end && !blank(d) && d !== 62; d = text.charCodeAt(++i));
        attributes[attribute] = decodeEntities(text.slice(from, i));
      }
    }
    this.at = end;
    return { kind: 'open', name, attributes, empty: true };
  }
}

// An affine transform [a, b, c, d, e, f], as SVG and the canvas write it.
const IDENTITY = [1, 0, 0, 1, 0, 0];
function multiply(m, n) {
  return [m[0] * n[0] + m[2] * n[1], m[1] * n[0] + m[3] * n[1], m[0] * n[2] + m[2] * n[3], m[1] * n[2] + m[3] * n[3],
    m[0] * n[4] + m[2] * n[5] + m[4], m[1] * n[4] + m[3] * n[5] + m[5]];
}

// The transform attribute's list of translate, scale and matrix; null for one it cannot read.
export function parseTransform(value) {
  let m = IDENTITY;
  const pattern = /\s*(translate|scale|matrix)\s*\(([^)]*)\)\s*,?/gy;
  let found;
  let read = 0;
  while ((found = pattern.exec(value))) {
    read = pattern.lastIndex;
    const n = found[2].split(/[\s,]+/).filter(Boolean).map(Number);
    if (n.some((x) => !Number.isFinite(x))) return null;
    if (found[1] === 'translate') m = multiply(m, [1, 0, 0, 1, n[0] ?? 0, n[1] ?? 0]);
    else if (found[1] === 'scale') m = multiply(m, [n[0] ?? 1, 0, 0, n[1] ?? n[0] ?? 1, 0, 0]);
    else if (n.length === 6) m = multiply(m, n);
    else return null;
  }
  return value.slice(read).trim() === '' ? m : null;
}

// A box {x, y, width, height}, or null for none.
function union(a, b) {
  if (!a) return b;
  if (!b) return a;
  const x = Math.min(a.x, b.x);
  const y = Math.min(a.y, b.y);
  return { x, y, width: Math.max(a.x + a.width, b.x + b.width) - x, height: Math.max(a.y + a.height, b.y + b.height) - y };
}
function intersect(a, b) {
  if (!a || !b) return a || b;
  const x = Math.max(a.x, b.x);
  const y = Math.max(a.y, b.y);
  return { x, y, width: Math.max(0, Math.min(a.x + a.width, b.x + b.width) - x), height: Math.max(0, Math.min(a.y + a.height, b.y + b.height) - y) };
}
// `box` in the coordinates `m` maps to.
function mapBox(m, box) {
  if (!box) return null;
  const xs = [];
  const ys = [];
  for (const [x, y] of [[box.x, box.y], [box.x + box.width, box.y], [box.x, box.y + box.height], [box.x + box.width, box.y + box.height]]) {
    xs.push(m[0] * x + m[2] * y + m[4]);
    ys.push(m[1] * x + m[3] * y + m[5]);
  }
  const x = Math.min(...xs);
  const y = Math.min(...ys);
  return { x, y, width: Math.max(...xs) - x, height: Math.max(...ys) - y };
}

// The points of a path's data (its ends and control points), for its box.
export function pathBox(d) {
  const numbers = /[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?/g;
  const commands = /([MmLlHhVvCcSsQqTtAaZz])([^MmLlHhVvCcSsQqTtAaZz]*)/g;
  let x = 0;
  let y = 0;
  let startX = 0;
  let startY = 0;
  let box = null;
  const add = (px, py) => {
    box = union(box, { x: px, y: py, width: 0, height: 0 });
  };
  let found;
  while ((found = commands.exec(d))) {
    const command = found[1];
    const n = (found[2].match(numbers) || []).map(Number);
    const relative = command === command.toLowerCase();
    switch (command.toUpperCase()) {
      case 'M':
      case 'L':
      case 'T':
        for (let k = 0; k + 1 < n.length; k += 2) {
          x = (relative ? x : 0) + n[k];
          y = (relative ? y : 0) + n[k + 1];
          add(x, y);
          if (k === 0 && command.toUpperCase() === 'M') {
            startX = x;
            startY = y;
          }
        }
        break;
      case 'H':
        for (const v of n) add((x = (relative ? x : 0) + v), y);
        break;
      case 'V':
        for (const v of n) add(x, (y = (relative ? y : 0) + v));
        break;
      case 'C':
      case 'S':
      case 'Q': {
        const size = command.toUpperCase() === 'C' ? 6 : 4;
        for (let k = 0; k + size - 1 < n.length; k += size) {
          const bx = relative ? x : 0;
          const by = relative ? y : 0;
          for (let p = 0; p < size; p += 2) add(bx + n[k + p], by + n[k + p + 1]);
          x = bx + n[k + size - 2];
          y = by + n[k + size - 1];
        }
        break;
      }
      case 'A':
        for (let k = 0; k + 6 < n.length; k += 7) {
          const ex = (relative ? x : 0) + n[k + 5];
          const ey = (relative ? y : 0) + n[k + 6];
          // The arc within its radii of both ends.
          add(Math.min(x, ex) - n[k], Math.min(y, ey) - n[k + 1]);
          add(Math.max(x, ex) + n[k], Math.max(y, ey) + n[k + 1]);
          x = ex;
          y = ey;
        }
        break;
      case 'Z':
        x = startX;
        y = startY;
        break;
      default:
        break;
    }
  }
  return box;
}

const number = (value, fallback = 0) => {
  const n = parseFloat(value);
  return Number.isFinite(n) ? n : fallback;
};

// The attributes that pass from a group to what it holds.
const INHERITED = ['fill', 'fill-opacity', 'stroke', 'stroke-width', 'stroke-opacity', 'stroke-dasharray', 'font-family',
  'font-size', 'font-weight', 'font-style', 'text-anchor', 'text-decoration', 'opacity'];
// Attributes that are read, or that change nothing in the drawing.
const KNOWN = new Set([...INHERITED, 'x', 'y', 'width', 'height', 'rx', 'ry', 'cx', 'cy', 'r', 'd', 'x1', 'y1', 'x2', 'y2',
  'points', 'transform', 'clip-path', 'id', 'display', 'href', 'xlink:href', 'preserveAspectRatio', 'xml:space', 'viewBox',
  'xmlns', 'xmlns:xlink', 'version', 'style']);
const DRAWN = new Set(['rect', 'path', 'circle', 'ellipse', 'line', 'polyline', 'polygon', 'text', 'image']);

// Paints the SVG `text` onto `context` (a 2D context of a canvas sized for it). `decodeImage(href)`
// resolves to an image the context can draw (or null); `progress(fraction)` is awaited now and
// then, so that the caller can show the drawing so far or stop it (by returning false).
// Resolves to {boxes: [[component, x, y, width, height]...] in paint order, form, className,
// unknown: the elements and attributes it did not draw, stopped}.
export async function paintSvg(text, context, { decodeImage = async () => null, progress = async () => true, every = 2000 } = {}) {
  const reader = new SvgReader(text);
  const clips = new Map(); // id -> [box in the clipPath's own units]
  const unknown = new Set();
  const boxes = [];
  let form = '';
  let className = '';
  // The open elements: {name, style, matrix, clip (in the picture's coordinates), box, component}.
  const root = { name: '#document', style: { fill: '#000000', stroke: NONE }, matrix: IDENTITY, clip: null, box: null, saved: false };
  const stack = [root];
  let skipping = 0; // depth inside an element that draws nothing (display none, defs)
  let clipPath = null; // {id, boxes, depth}: the clipPath being read
  let textElement = null; // {attributes, frame, content}
  let count = 0;

  const top = () => stack[stack.length - 1];
  const styleOf = (attributes, parent) => {
    let style = parent;
    const own = {};
    let changed = false;
    if (attributes.style) {
      for (const part of attributes.style.split(';')) {
        const colon = part.indexOf(':');
        if (colon > 0) {
          own[part.slice(0, colon).trim()] = part.slice(colon + 1).trim();
          changed = true;
        }
      }
    }
    for (const name of INHERITED) {
      if (attributes[name] !== undefined && own[name] === undefined) {
        own[name] = attributes[name];
        changed = true;
      }
    }
    if (changed) style = { ...parent, ...own };
    return style;
  };
  const note = (name, attributes) => {
    for (const attribute of Object.keys(attributes)) {
      if (!KNOWN.has(attribute) && !attribute.startsWith('data-') && !attribute.startsWith('aria-')) unknown.add(`${name}@${attribute}`);
    }
  };
  // The group's clip, once the clipPath it names is known.
  const applyClip = (frame, id) => {
    const shapes = clips.get(id);
    if (!shapes) return false;
    context.beginPath();
    let local = null;
    for (const box of shapes) {
      context.rect(box.x, box.y, box.width, box.height);
      local = union(local, box);
    }
    context.clip();
    frame.clip = intersect(frame.clip, mapBox(frame.matrix, local) || { x: 0, y: 0, width: 0, height: 0 });
    frame.pendingClip = null;
    return true;
  };
  const addBox = (frame, box) => {
    frame.box = union(frame.box, mapBox(frame.matrix, box));
  };
  const colour = (value) => (value && value !== NONE && value !== 'transparent' ? value : null);
  const alpha = (style, which) => number(style[`${which}-opacity`], 1) * number(style.opacity, 1);

  // Fills and strokes `path` (a Path2D, or the context's own path for null) as `style` says.
  const fillAndStroke = (style, path, fillAllowed = true) => {
    const fill = fillAllowed ? colour(style.fill) : null;
    const stroke = colour(style.stroke);
    if (fill) {
      context.globalAlpha = alpha(style, 'fill');
      context.fillStyle = fill;
      if (path) context.fill(path);
      else context.fill();
    }
    if (stroke) {
      context.globalAlpha = alpha(style, 'stroke');
      context.strokeStyle = stroke;
      context.lineWidth = number(style['stroke-width'], 1);
      const dashes = style['stroke-dasharray'];
      context.setLineDash(dashes && dashes !== NONE ? dashes.split(/[\s,]+/).map(Number).filter(Number.isFinite) : []);
      if (path) context.stroke(path);
      else context.stroke();
    }
    context.globalAlpha = 1;
  };
  // The same for a shape made by `trace()`, which draws its path on the context.
  const shape = (style, trace, fillAllowed = true) => {
    if (!(fillAllowed && colour(style.fill)) && !colour(style.stroke)) return;
    context.beginPath();
    trace();
    fillAndStroke(style, null, fillAllowed);
  };

  const fontOf = (style) => {
    const size = number(style['font-size'], 16);
    const weight = style['font-weight'] && style['font-weight'] !== 'normal' ? `${style['font-weight']} ` : '';
    const slant = style['font-style'] && style['font-style'] !== 'normal' ? `${style['font-style']} ` : '';
    return { css: `${slant}${weight}${size}px ${style['font-family'] || 'sans-serif'}`, size };
  };

  const drawText = ({ attributes, frame, content }) => {
    const style = frame.style;
    const preserve = attributes['xml:space'] === 'preserve';
    const words = preserve ? content.replace(/[\t\n\r]/g, ' ') : content.replace(/[\t\n\r ]+/g, ' ').trim();
    if (!words) return;
    const x = number(attributes.x);
    const y = number(attributes.y);
    const font = fontOf(style);
    context.font = font.css;
    // Kerned as the browser sets an SVG's text.
    context.textRendering = 'optimizeLegibility';
    const anchor = style['text-anchor'];
    context.textAlign = anchor === 'middle' ? 'center' : anchor === 'end' ? 'end' : 'start';
    context.textBaseline = 'alphabetic';
    const metrics = context.measureText(words);
    const left = anchor === 'middle' ? x - metrics.width / 2 : anchor === 'end' ? x - metrics.width : x;
    const fill = colour(style.fill);
    if (fill) {
      context.globalAlpha = alpha(style, 'fill');
      context.fillStyle = fill;
      context.fillText(words, x, y);
      const decoration = style['text-decoration'] || '';
      const line = Math.max(1, font.size / 14);
      if (decoration.includes('underline')) context.fillRect(left, y + font.size / 10, metrics.width, line);
      if (decoration.includes('line-through')) context.fillRect(left, y - font.size * 0.3, metrics.width, line);
      context.globalAlpha = 1;
    }
    const ascent = metrics.fontBoundingBoxAscent ?? font.size * 0.9;
    const descent = metrics.fontBoundingBoxDescent ?? font.size * 0.25;
    addBox(frame, { x: left, y: y - ascent, width: metrics.width, height: ascent + descent });
  };

  const drawImage = async (attributes, frame) => {
    const x = number(attributes.x);
    const y = number(attributes.y);
    const width = number(attributes.width);
    const height = number(attributes.height);
    addBox(frame, { x, y, width, height });
    const href = attributes.href ?? attributes['xlink:href'];
    if (!href || width <= 0 || height <= 0) return;
    const image = await decodeImage(href);
    if (!image) return;
    const [align, fit] = (attributes.preserveAspectRatio || 'xMidYMid meet').trim().split(/\s+/);
    let w = width;
    let h = height;
    let sx = 0;
    let sy = 0;
    let sw = image.width;
    let sh = image.height;
    if (align !== 'none' && image.width > 0 && image.height > 0) {
      const scale = (fit === 'slice' ? Math.max : Math.min)(width / image.width, height / image.height);
      w = image.width * scale;
      h = image.height * scale;
      const at = (where, room, size) => (where === 'Min' ? 0 : where === 'Mid' ? (room - size) / 2 : room - size);
      const dx = at(align.slice(1, 4), width, w);
      const dy = at(align.slice(5, 8), height, h);
      if (fit === 'slice') {
        sx = -dx / scale;
        sy = -dy / scale;
        sw = width / scale;
        sh = height / scale;
        context.drawImage(image, sx, sy, sw, sh, x, y, width, height);
        return;
      }
      context.drawImage(image, x + dx, y + dy, w, h);
      return;
    }
    context.drawImage(image, sx, sy, sw, sh, x, y, w, h);
  };

  const drawShape = (name, a, frame) => {
    const style = frame.style;
    switch (name) {
      case 'rect': {
        const x = number(a.x);
        const y = number(a.y);
        const width = number(a.width);
        const height = number(a.height);
        if (width <= 0 || height <= 0) return;
        let rx = a.rx !== undefined ? number(a.rx) : a.ry !== undefined ? number(a.ry) : 0;
        let ry = a.ry !== undefined ? number(a.ry) : rx;
        rx = Math.min(rx, width / 2);
        ry = Math.min(ry, height / 2);
        shape(style, () => {
          if (rx > 0 || ry > 0) roundRect(context, x, y, width, height, rx, ry);
          else context.rect(x, y, width, height);
        });
        addBox(frame, { x, y, width, height });
        return;
      }
      case 'path': {
        if (!a.d) return;
        fillAndStroke(style, new Path2D(a.d));
        addBox(frame, pathBox(a.d));
        return;
      }
      case 'circle':
      case 'ellipse': {
        const cx = number(a.cx);
        const cy = number(a.cy);
        const rx = name === 'circle' ? number(a.r) : number(a.rx);
        const ry = name === 'circle' ? number(a.r) : number(a.ry);
        if (rx <= 0 || ry <= 0) return;
        shape(style, () => context.ellipse(cx, cy, rx, ry, 0, 0, 2 * Math.PI));
        addBox(frame, { x: cx - rx, y: cy - ry, width: 2 * rx, height: 2 * ry });
        return;
      }
      case 'line': {
        const [x1, y1, x2, y2] = [a.x1, a.y1, a.x2, a.y2].map((v) => number(v));
        shape(style, () => {
          context.moveTo(x1, y1);
          context.lineTo(x2, y2);
        }, false);
        addBox(frame, union({ x: x1, y: y1, width: 0, height: 0 }, { x: x2, y: y2, width: 0, height: 0 }));
        return;
      }
      case 'polyline':
      case 'polygon': {
        const n = (a.points || '').split(/[\s,]+/).filter(Boolean).map(Number);
        if (n.length < 4) return;
        shape(style, () => {
          context.moveTo(n[0], n[1]);
          for (let k = 2; k + 1 < n.length; k += 2) context.lineTo(n[k], n[k + 1]);
          if (name === 'polygon') context.closePath();
        });
        let box = null;
        for (let k = 0; k + 1 < n.length; k += 2) box = union(box, { x: n[k], y: n[k + 1], width: 0, height: 0 });
        addBox(frame, box);
        return;
      }
      default:
        return;
    }
  };

  // Opens an element's frame: its style, its transform on the context.
  const open = (name, attributes) => {
    const parent = top();
    const frame = { name, style: styleOf(attributes, parent.style), matrix: parent.matrix, clip: parent.clip, box: null, saved: false,
      component: undefined, pendingClip: null };
    if (attributes.transform) {
      const m = parseTransform(attributes.transform);
      if (m) {
        context.save();
        frame.saved = true;
        context.transform(...m);
        frame.matrix = multiply(parent.matrix, m);
      } else {
        unknown.add(`${name}@transform=${attributes.transform}`);
      }
    }
    stack.push(frame);
    return frame;
  };
  const close = () => {
    const frame = stack.pop();
    if (frame.saved) context.restore();
    const parent = top();
    if (frame.component !== undefined) {
      const hit = frame.box ? intersect(frame.box, frame.clip) : null;
      boxes.push([frame.component, ...(hit ? [hit.x, hit.y, hit.width, hit.height] : [0, 0, 0, 0])]);
    }
    parent.box = union(parent.box, frame.box);
    return frame;
  };

  for (let token = reader.next(); token; token = reader.next()) {
    if (++count % every === 0 && (await progress(reader.at / text.length)) === false) {
      return { boxes, form, className, unknown, stopped: true };
    }
    if (token.kind === 'text') {
      if (textElement && !skipping) textElement.content += token.text;
      continue;
    }
    // A clipPath is read wherever it stands, inside what is not drawn too.
    if (clipPath) {
      if (token.kind === 'open' && token.name === 'rect') {
        const a = token.attributes;
        clipPath.boxes.push({ x: number(a.x), y: number(a.y), width: number(a.width), height: number(a.height) });
      } else if (token.kind === 'open' && !token.empty) {
        unknown.add(`clipPath>${token.name}`);
      }
      if (token.kind === 'open' && !token.empty) ++clipPath.depth;
      else if (token.kind === 'close' && --clipPath.depth === 0) {
        clips.set(clipPath.id, clipPath.boxes);
        const frame = top();
        if (!skipping && frame.pendingClip === clipPath.id) applyClip(frame, clipPath.id);
        clipPath = null;
      }
      continue;
    }
    if (token.kind === 'open' && token.name === 'clipPath') {
      clipPath = { id: token.attributes.id, boxes: [], depth: 1 };
      if (token.empty) {
        clips.set(clipPath.id, []);
        clipPath = null;
      }
      continue;
    }
    if (skipping) {
      if (token.kind === 'open' && !token.empty) ++skipping;
      else if (token.kind === 'close') --skipping;
      continue;
    }
    if (token.kind === 'close') {
      if (token.name === 'text' && textElement) {
        drawText(textElement);
        textElement = null;
      }
      if (stack.length > 1) close();
      continue;
    }
    const { name, attributes } = token;
    note(name, attributes);
    if (attributes.display === NONE || name === 'defs' || name === 'title' || name === 'desc' || name === 'metadata') {
      if (!token.empty) skipping = 1;
      continue;
    }
    if (name === 'svg') {
      if (stack.length === 1) {
        form = attributes['data-form'] || '';
        className = attributes['data-class'] || '';
      }
      open(name, {});
      if (token.empty) close();
      continue;
    }
    if (name === 'g' || name === 'a') {
      const frame = open(name, attributes);
      if (attributes['data-component'] !== undefined) frame.component = Number(attributes['data-component']);
      const clip = attributes['clip-path']?.match(/^url\(\s*#([^)\s]+)\s*\)$/);
      if (clip) {
        if (!frame.saved) {
          context.save();
          frame.saved = true;
        }
        if (!applyClip(frame, clip[1])) frame.pendingClip = clip[1];
      } else if (attributes['clip-path'] && attributes['clip-path'] !== NONE) {
        unknown.add(`${name}@clip-path=${attributes['clip-path']}`);
      }
      if (token.empty) close();
      continue;
    }
    if (DRAWN.has(name)) {
      const frame = open(name, attributes);
      if (name === 'text') {
        textElement = { attributes, frame, content: '' };
        if (token.empty) {
          drawText(textElement);
          textElement = null;
          close();
        }
        continue;
      }
      if (name === 'image') await drawImage(attributes, frame);
      else drawShape(name, attributes, frame);
      if (token.empty) close();
      continue;
    }
    if (textElement) {
      // A tspan or the like inside a text: its words are drawn with the text's.
      unknown.add(name);
      if (!token.empty) open(name, {});
      continue;
    }
    unknown.add(name);
    if (!token.empty) skipping = 1;
  }
  return { boxes, form, className, unknown, stopped: false };
}

function roundRect(context, x, y, width, height, rx, ry) {
  context.moveTo(x + rx, y);
  context.lineTo(x + width - rx, y);
  context.ellipse(x + width - rx, y + ry, rx, ry, 0, -Math.PI / 2, 0);
  context.lineTo(x + width, y + height - ry);
  context.ellipse(x + width - rx, y + height - ry, rx, ry, 0, 0, Math.PI / 2);
  context.lineTo(x + rx, y + height);
  context.ellipse(x + rx, y + height - ry, rx, ry, 0, Math.PI / 2, Math.PI);
  context.lineTo(x, y + ry);
  context.ellipse(x + rx, y + ry, rx, ry, 0, Math.PI, 1.5 * Math.PI);
  context.closePath();
}

// The picture's size: the root's width and height (or its viewBox), and its viewBox.
export function svgSize(text) {
  const reader = new SvgReader(text);
  for (let token = reader.next(); token; token = reader.next()) {
    if (token.kind !== 'open') continue;
    if (token.name !== 'svg') return null;
    const a = token.attributes;
    const box = (a.viewBox || '').split(/[\s,]+/).filter(Boolean).map(Number);
    const viewBox = box.length === 4 && box.every(Number.isFinite) && box[2] > 0 && box[3] > 0 ? box : null;
    const width = number(a.width, viewBox ? viewBox[2] : 300);
    const height = number(a.height, viewBox ? viewBox[3] : 150);
    return { width, height, viewBox: viewBox || [0, 0, width, height] };
  }
  return null;
}
