// The picture of the form: the SVG the core draws of it, parsed as SVG (never as HTML) and put
// into the page, with one listener for every control: a click tells which component it is on
// (the data-component of the group it falls in), and a component chosen elsewhere is marked
// with a frame drawn over it.

const SVG = 'http://www.w3.org/2000/svg';
const svgText = new TextDecoder('utf-8');

// Removes from a parsed picture what could run or fetch anything: scripts and foreign content,
// event attributes, and links anywhere but inside the picture or to an embedded image. The core
// writes none of these (it escapes every text of the form); this holds even if it did. `text` is
// the SVG's text: only where it holds something like an event attribute are all the elements
// walked, as that is slow on a picture of many thousand controls.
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

export class PictureView {
  static LARGE = 5000;

  // `element` scrolls and holds the picture; `choose(component)` hears of a click on it.
  constructor(element, choose) {
    this.element = element;
    this.message = document.createElement('div');
    this.message.className = 'message';
    element.append(this.message);
    this.svg = null;
    this.groups = new Map(); // component -> its drawn group
    this.parents = null;
    this.marked = -1;
    this.source = null;
    // Each form's picture is parsed once, and kept while its form text is.
    this.drawn = new WeakMap();
    element.addEventListener('click', (event) => {
      if (!this.svg || !this.svg.contains(event.target)) return;
      const group = event.target.closest('[data-component]');
      // The client area between the controls is the form's.
      choose(group ? Number(group.getAttribute('data-component')) : 0);
    });
  }

  // Shows the picture `bytes` (the SVG), whose components have the parents `parents`;
  // `source` is what it was made from, so that showing the same again does nothing. A picture
  // of more components than `LARGE` waits for the user to ask for it: a browser takes seconds to
  // put one of tens of thousands of controls in the page, and is deaf meanwhile.
  show(bytes, parents, source, asked = false) {
    if (source && source === this.source && !asked) return;
    let drawn = source ? this.drawn.get(source) : null;
    if (!drawn && !asked && parents.length > PictureView.LARGE) {
      this.say(`This form has ${parents.length.toLocaleString()} components: its picture takes a while to show. `);
      const button = document.createElement('button');
      button.className = 'show-picture';
      button.textContent = 'Show the picture';
      button.addEventListener('click', () => {
        this.message.textContent = 'Drawing…';
        // The message is painted before the page is busy.
        requestAnimationFrame(() => setTimeout(() => this.show(bytes, parents, source, true), 0));
      });
      this.message.append(button);
      this.source = source;
      return;
    }
    if (!drawn) {
      const text = svgText.decode(bytes);
      const parsed = new DOMParser().parseFromString(text, 'image/svg+xml');
      const root = parsed.documentElement;
      if (root.namespaceURI !== SVG || root.localName !== 'svg' || parsed.querySelector('parsererror')) {
        this.say('The picture of this form could not be read.', 'error');
        return;
      }
      defuse(root, text);
      drawn = { svg: document.adoptNode(root), groups: new Map() };
      for (const group of drawn.svg.querySelectorAll('[data-component]')) {
        if (group.getAttribute('display') !== 'none') drawn.groups.set(Number(group.getAttribute('data-component')), group);
      }
      if (source) this.drawn.set(source, drawn);
    }
    this.clear();
    this.svg = drawn.svg;
    this.groups = drawn.groups;
    this.parents = parents;
    this.source = source;
    this.element.append(this.svg);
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
    this.svg?.querySelector(':scope > .mark')?.remove();
    this.svg?.remove();
    this.svg = null;
    this.groups = new Map();
    this.parents = null;
    this.source = null;
    this.marked = -1;
    this.message.textContent = '';
  }

  // The form's name and class, as the picture names them.
  get title() {
    return this.svg ? `${this.svg.getAttribute('data-form')}: ${this.svg.getAttribute('data-class')}` : '';
  }

  // Marks `component` (-1 for none); one the picture does not draw (a menu's item, a control on
  // a page not shown) by the nearest of its parents that it draws. `reveal` scrolls to it.
  mark(component, reveal = true) {
    if (!this.svg) return;
    while (component > 0 && !this.groups.has(component)) component = this.parents[component];
    this.marked = component;
    this.svg.querySelector(':scope > .mark')?.remove();
    const group = this.groups.get(component);
    if (!group) return;
    const frame = document.createElementNS(SVG, 'rect');
    frame.setAttribute('class', 'mark');
    frame.setAttribute('data-marks', String(component));
    this.svg.append(frame);
    this.place(frame, group);
    if (reveal && frame.getAttribute('width')) frame.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  }

  // Draws the mark again where it belongs (once the picture is in view, as a hidden one has no
  // size to measure).
  refresh() {
    if (this.marked >= 0) this.mark(this.marked, false);
  }

  // Sets `frame` over `group`: its box in the picture's coordinates, within its clip.
  place(frame, group) {
    const rootMatrix = this.svg.getCTM();
    const matrix = group.getCTM();
    if (!rootMatrix || !matrix) return;
    let box = group.getBBox();
    const clip = group.getAttribute('clip-path')?.match(/^url\(#([^)]+)\)$/);
    const clipRect = clip ? this.svg.getElementById(clip[1])?.firstElementChild : null;
    if (clipRect && clipRect.localName === 'rect') {
      const c = clipRect.getBBox();
      const left = Math.max(box.x, c.x);
      const top = Math.max(box.y, c.y);
      box = { x: left, y: top, width: Math.max(0, Math.min(box.x + box.width, c.x + c.width) - left),
        height: Math.max(0, Math.min(box.y + box.height, c.y + c.height) - top) };
    }
    const toRoot = rootMatrix.inverse().multiply(matrix);
    const point = new DOMPoint(box.x, box.y).matrixTransform(toRoot);
    frame.setAttribute('x', String(point.x - 1));
    frame.setAttribute('y', String(point.y - 1));
    frame.setAttribute('width', String(box.width * toRoot.a + 2));
    frame.setAttribute('height', String(box.height * toRoot.d + 2));
  }
}
