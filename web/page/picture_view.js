// The picture of the form: the SVG the core draws of it, with one listener for every control: a
// click tells which component it is on, and a component chosen elsewhere is marked with a frame
// drawn over it. A picture of up to INLINE components is parsed as SVG (never as HTML) and put
// into the page; a larger one is painted by the picture worker onto a canvas, in parts shown as
// they come, so that the page answers throughout, and the worker tells where each component can
// be clicked. Arrow keys move from component to component in paint order.

const SVG = 'http://www.w3.org/2000/svg';
const svgText = new TextDecoder('utf-8');

// Removes from a parsed picture what could run or fetch anything: scripts and foreign content,
// event attributes, and links anywhere but inside the picture or to an embedded image. The core
// writes none of these (it escapes every text of the form); this holds even if it did. `text` is
// the SVG's text: only where it holds something like an event attribute are all the elements
// walked.
function defuse(root, text) {
  for (const element of [...root.querySelectorAll('script, foreignObject, iframe, object, embed')]) element.remove();
  for (const element of root.querySelectorAll('[href], [*|href]')) {
    for (const { name, value } of [...element.attributes]) {
      const lower = name.toLowerCase();
      if ((lower === 'href' || lower.endsWith(':href')) && !/^(#|data:image\/)/i.test(value.trim())) element.removeAttribute(name);
    }
  }
  if (!/\son[a-z]*\s*=/i.test(text) && !/xmlns(:\w+)?\s*=\s*["'](?!http:\/\/www\.w3\.org\/(2000\/svg|1999\/xlink)["'])/.test(text)) return;
  for (const element of [root, ...root.querySelectorAll('*')]) {
    if (element.namespaceURI !== SVG) {
      element.remove();
      continue;
    }
    for (const { name } of [...element.attributes]) if (name.toLowerCase().startsWith('on')) element.removeAttribute(name);
  }
}

// The picture worker, started when a first large picture is asked for.
let painter = null;
let nextPainting = 1;
function paintInWorker(bytes, scale, onPart) {
  if (!painter) painter = new Worker(new URL('./picture_worker.js', import.meta.url), { type: 'module' });
  const id = nextPainting++;
  return new Promise((resolve) => {
    const listen = ({ data }) => {
      if (data.id !== id) return;
      if (data.done || data.error) {
        painter.removeEventListener('message', listen);
        resolve(data);
      } else {
        onPart(data);
      }
    };
    painter.addEventListener('message', listen);
    const copy = bytes.slice();
    painter.postMessage({ id, bytes: copy, scale }, [copy.buffer]);
  });
}

export class PictureView {
  // Pictures of more components are painted by the worker.
  static INLINE = 500;

  // `element` scrolls and holds the picture; `choose(component)` hears of a click on it.
  constructor(element, choose) {
    this.element = element;
    this.choose = choose;
    this.message = document.createElement('div');
    this.message.className = 'message';
    element.append(this.message);
    this.drawn = null; // what is shown: {kind: 'svg', svg, groups} or {kind: 'painted', ...}
    this.parents = null;
    this.marked = -1;
    this.source = null;
    // Each form's picture is drawn once, and kept while its form text is.
    this.cache = new WeakMap();
    element.addEventListener('click', (event) => {
      const component = this.componentAt(event);
      if (component !== null) this.choose(component);
    });
    element.addEventListener('keydown', (event) => this.key(event));
  }

  get svg() {
    return this.drawn?.kind === 'svg' ? this.drawn.svg : null;
  }

  // The component a click falls on: the form's where it meets none of its controls, null outside
  // the picture.
  componentAt(event) {
    const drawn = this.drawn;
    if (!drawn) return null;
    if (drawn.kind === 'svg') {
      if (!drawn.svg.contains(event.target)) return null;
      const group = event.target.closest('[data-component]');
      return group ? Number(group.getAttribute('data-component')) : 0;
    }
    if (event.target !== drawn.canvas) return null;
    const rect = drawn.canvas.getBoundingClientRect();
    const [vx, vy, vw, vh] = drawn.viewBox;
    const x = vx + ((event.clientX - rect.left) * vw) / rect.width;
    const y = vy + ((event.clientY - rect.top) * vh) / rect.height;
    const boxes = drawn.boxes;
    for (let k = boxes.length - 5; k >= 0; k -= 5) {
      if (x >= boxes[k + 1] && x < boxes[k + 1] + boxes[k + 3] && y >= boxes[k + 2] && y < boxes[k + 2] + boxes[k + 4]) return boxes[k];
    }
    return 0;
  }

  // Shows the picture `bytes` (the SVG), whose components have the parents `parents`;
  // `source` is what it was made from, so that showing the same again does nothing.
  show(bytes, parents, source) {
    if (source && source === this.source) return;
    const drawn = source ? this.cache.get(source) : null;
    this.clear();
    this.source = source;
    this.parents = parents;
    if (drawn) return this.put(drawn);
    if (parents.length <= PictureView.INLINE) {
      const made = this.parse(bytes);
      if (!made) return this.say('The picture of this form could not be read.', 'error');
      if (source) this.cache.set(source, made);
      return this.put(made);
    }
    return this.paint(bytes, parents, source);
  }

  parse(bytes) {
    const text = svgText.decode(bytes);
    const parsed = new DOMParser().parseFromString(text, 'image/svg+xml');
    const root = parsed.documentElement;
    if (root.namespaceURI !== SVG || root.localName !== 'svg' || parsed.querySelector('parsererror')) return null;
    defuse(root, text);
    const made = { kind: 'svg', svg: document.adoptNode(root), groups: new Map(), order: [] };
    for (const group of made.svg.querySelectorAll('[data-component]')) {
      if (group.getAttribute('display') === 'none' || group.closest('[display="none"]')) continue;
      const component = Number(group.getAttribute('data-component'));
      made.groups.set(component, group);
      made.order.push(component);
    }
    return made;
  }

  // A large picture: painted by the worker, its parts shown as they come.
  paint(bytes, parents, source) {
    const canvas = document.createElement('canvas');
    canvas.className = 'painted';
    const context = canvas.getContext('bitmaprenderer');
    const frame = document.createElement('div');
    frame.className = 'painting';
    frame.append(canvas);
    const count = parents.length.toLocaleString();
    this.say(`Drawing the picture of ${count} components…`, 'progress');
    this.element.append(frame);
    this.painting = frame;
    const scale = Math.min(2, window.devicePixelRatio || 1);
    const sized = (width, height) => {
      canvas.style.width = `${width}px`;
      canvas.style.aspectRatio = `${width} / ${height}`;
    };
    return paintInWorker(bytes, scale, (part) => {
      if (this.painting !== frame) return part.bitmap.close();
      context.transferFromImageBitmap(part.bitmap);
      if (!canvas.style.width) sized(part.bitmap.width / scale, part.bitmap.height / scale);
      this.message.textContent = `Drawing the picture of ${count} components: ${Math.round(100 * part.fraction)}%`;
    }).then((result) => {
      if (this.painting !== frame) {
        result.bitmap?.close();
        return;
      }
      this.painting = null;
      if (result.error) {
        frame.remove();
        return this.say(result.error, 'error');
      }
      context.transferFromImageBitmap(result.bitmap);
      sized(result.width, result.height);
      const made = { kind: 'painted', frame, canvas, boxes: result.boxes, viewBox: result.viewBox, form: result.form,
        className: result.className, groups: new Map(), order: [], unknown: result.unknown };
      for (let k = 0; k < result.boxes.length; k += 5) {
        made.groups.set(result.boxes[k], k);
        made.order.push(result.boxes[k]);
      }
      if (source) this.cache.set(source, made);
      const marked = this.marked;
      frame.remove();
      this.message.textContent = '';
      this.message.className = 'message';
      this.put(made);
      if (marked >= 0) this.mark(marked, false);
      this.element.dispatchEvent(new Event('painted'));
    });
  }

  put(drawn) {
    this.drawn = drawn;
    this.element.append(drawn.kind === 'svg' ? drawn.svg : drawn.frame);
    this.element.scrollTop = 0;
    this.element.scrollLeft = 0;
  }

  // A message in place of the picture (what it waits for, or why there is none).
  say(text, kind = '') {
    this.clear();
    this.message.textContent = text;
    this.message.className = `message ${kind}`;
  }

  clear() {
    this.removeMark();
    this.painting?.remove();
    this.painting = null;
    if (this.drawn) (this.drawn.kind === 'svg' ? this.drawn.svg : this.drawn.frame).remove();
    this.drawn = null;
    this.parents = null;
    this.source = null;
    this.marked = -1;
    this.message.textContent = '';
    this.message.className = 'message';
  }

  // The form's name and class, as the picture names them.
  get title() {
    const drawn = this.drawn;
    if (!drawn) return '';
    if (drawn.kind === 'svg') return `${drawn.svg.getAttribute('data-form')}: ${drawn.svg.getAttribute('data-class')}`;
    return `${drawn.form}: ${drawn.className}`;
  }

  removeMark() {
    this.drawn?.svg?.querySelector(':scope > .mark')?.remove();
    this.drawn?.frame?.querySelector('.mark')?.remove();
  }

  // Marks `component` (-1 for none); one the picture does not draw (a menu's item, a control on
  // a page not shown) by the nearest of its parents that it draws. `reveal` scrolls to it.
  mark(component, reveal = true) {
    const drawn = this.drawn;
    if (!drawn) {
      // A picture still being painted is marked once it is done.
      if (this.painting) this.marked = component;
      return;
    }
    while (component > 0 && !drawn.groups.has(component)) component = this.parents[component];
    this.marked = component;
    this.removeMark();
    if (!drawn.groups.has(component)) return;
    let frame;
    if (drawn.kind === 'svg') {
      frame = document.createElementNS(SVG, 'rect');
      frame.setAttribute('class', 'mark');
      frame.setAttribute('data-marks', String(component));
      drawn.svg.append(frame);
      this.place(frame, drawn.groups.get(component));
      if (!frame.getAttribute('width')) return;
    } else {
      const k = drawn.groups.get(component);
      const [vx, vy, vw, vh] = drawn.viewBox;
      const box = drawn.boxes.subarray(k + 1, k + 5);
      frame = document.createElement('div');
      frame.className = 'mark';
      frame.dataset.marks = String(component);
      // In hundredths of the picture, so that the mark follows the canvas as it is scaled.
      frame.style.left = `${(100 * (box[0] - vx)) / vw}%`;
      frame.style.top = `${(100 * (box[1] - vy)) / vh}%`;
      frame.style.width = `${(100 * box[2]) / vw}%`;
      frame.style.height = `${(100 * box[3]) / vh}%`;
      drawn.frame.append(frame);
    }
    if (reveal) frame.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  }

  // Draws the mark again where it belongs (once the picture is in view, as a hidden one has no
  // size to measure).
  refresh() {
    if (this.marked >= 0) this.mark(this.marked, false);
  }

  // Sets `frame` over `group`: its box in the picture's coordinates, within its clip and its
  // parents' clips, as far as a click reaches it.
  place(frame, group) {
    const box = this.boxOf(group);
    if (!box) return;
    frame.setAttribute('x', String(box.x - 1));
    frame.setAttribute('y', String(box.y - 1));
    frame.setAttribute('width', String(box.width + 2));
    frame.setAttribute('height', String(box.height + 2));
  }

  // The box of what `group` draws in the picture's coordinates, cut to the clip rectangles of it
  // and of the groups around it; null where it has no size (a picture not in view).
  boxOf(group) {
    const rootMatrix = this.svg.getCTM();
    if (!rootMatrix) return null;
    const toRoot = (element, box) => {
      const matrix = rootMatrix.inverse().multiply(element.getCTM());
      const point = new DOMPoint(box.x, box.y).matrixTransform(matrix);
      return { x: point.x, y: point.y, width: box.width * matrix.a, height: box.height * matrix.d };
    };
    let box = toRoot(group, group.getBBox());
    for (let g = group; g && g !== this.svg; g = g.parentElement) {
      const clip = g.getAttribute('clip-path')?.match(/^url\(#([^)]+)\)$/);
      const clipRect = clip ? this.svg.getElementById(clip[1])?.firstElementChild : null;
      if (!clipRect || clipRect.localName !== 'rect') continue;
      const c = toRoot(g, clipRect.getBBox());
      const left = Math.max(box.x, c.x);
      const top = Math.max(box.y, c.y);
      box = { x: left, y: top, width: Math.max(0, Math.min(box.x + box.width, c.x + c.width) - left),
        height: Math.max(0, Math.min(box.y + box.height, c.y + c.height) - top) };
    }
    return box;
  }

  // Arrow keys choose the next or the previous component drawn, Home the form, End the last.
  key(event) {
    const drawn = this.drawn;
    if (!drawn || event.ctrlKey || event.metaKey || event.altKey || drawn.order.length === 0) return;
    const order = drawn.order;
    const at = order.indexOf(this.marked);
    let next;
    if (event.key === 'ArrowRight' || event.key === 'ArrowDown') next = order[Math.min(order.length - 1, at + 1)];
    else if (event.key === 'ArrowLeft' || event.key === 'ArrowUp') next = order[Math.max(0, at - 1)];
    else if (event.key === 'Home') next = order[0];
    else if (event.key === 'End') next = order[order.length - 1];
    else return;
    event.preventDefault();
    this.choose(next);
    this.mark(next, true);
  }
}
