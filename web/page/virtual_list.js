// A pane of numbered lines that draws only the lines in view, so that an output of millions of
// lines scrolls as lightly as one of ten. Past what a browser lets an element be tall, the
// scroll bar's range is scaled down to the lines. A run of lines can be selected (a component's
// lines, chosen in the picture, or all of them) and its text taken, one line can be marked as
// where the text fails, and a click on a line is told to `onLine(index)`.
import { lineText } from './text_view.js';

const MAX_HEIGHT = 15_000_000;

function escape(text) {
  return text.replace(/[&<>]/g, (c) => (c === '&' ? '&amp;' : c === '<' ? '&lt;' : '&gt;'));
}

export class VirtualList {
  // `element` scrolls; `colour(line, index)` gives a line's [class, text] pieces.
  constructor(element) {
    this.element = element;
    this.element.classList.add('lines');
    this.spacer = document.createElement('div');
    this.spacer.className = 'spacer';
    this.rows = document.createElement('div');
    this.rows.className = 'rows';
    this.message = document.createElement('div');
    this.message.className = 'message';
    element.append(this.spacer, this.rows, this.message);
    this.rowHeight = 18;
    this.view = null;
    this.colour = null;
    this.scheduled = false;
    this.selected = null; // {first, last}
    this.failed = -1; // the line marked as where the text fails
    this.onLine = null;
    element.addEventListener('scroll', () => this.schedule());
    this.rows.addEventListener('click', (event) => {
      const row = event.target.closest('.row');
      // Text being selected with the mouse is not a click on a line.
      if (!row || !this.view || String(window.getSelection() || '')) return;
      const index = Number(row.dataset.line);
      this.select(index, index, false);
      this.onLine?.(index);
    });
    new ResizeObserver(() => this.schedule()).observe(element);
  }

  // What to show: {text, starts, longest, states} of text_view.js, or nothing; `failed`, a line
  // to mark as where the text fails, is brought into view.
  show(view, colour, failed = -1) {
    this.view = view;
    this.colour = colour;
    this.selected = null;
    this.failed = failed;
    this.message.textContent = '';
    this.element.classList.toggle('has-message', false);
    this.measure();
    this.element.scrollTop = 0;
    this.element.scrollLeft = 0;
    if (failed >= 0) this.reveal(Math.max(0, failed - 2));
    this.render();
  }

  // A message in place of lines (what the pane waits for, or what went wrong).
  say(text, kind = '') {
    this.view = null;
    this.selected = null;
    this.failed = -1;
    this.measure();
    this.rows.innerHTML = '';
    this.message.textContent = text;
    this.message.className = `message ${kind}`;
    this.element.classList.toggle('has-message', Boolean(text));
  }

  get lineCount() {
    return this.view ? this.view.starts.length - 1 : 0;
  }

  measure() {
    const probe = document.createElement('div');
    probe.className = 'row';
    probe.textContent = 'X';
    this.rows.append(probe);
    this.rowHeight = probe.getBoundingClientRect().height || 18;
    this.charWidth = probe.getBoundingClientRect().width || 8;
    probe.remove();
    const digits = String(Math.max(1, this.lineCount)).length;
    this.element.style.setProperty('--gutter', `${digits + 2}ch`);
    this.height = Math.min(this.lineCount * this.rowHeight, MAX_HEIGHT);
    this.spacer.style.height = `${this.height}px`;
    this.spacer.style.width = this.view ? `calc(${this.view.longest + digits + 4}ch)` : '0';
  }

  schedule() {
    if (this.scheduled) return;
    this.scheduled = true;
    requestAnimationFrame(() => {
      this.scheduled = false;
      this.render();
    });
  }

  // The first line in view for the scroll position.
  firstLine() {
    // Whole rows only, so that the last line is shown whole at the end.
    const visible = Math.floor(this.element.clientHeight / this.rowHeight);
    const top = this.element.scrollTop;
    if (this.lineCount * this.rowHeight <= MAX_HEIGHT) return Math.floor(top / this.rowHeight);
    const range = Math.max(1, this.height - this.element.clientHeight);
    return Math.round((top / range) * Math.max(0, this.lineCount - visible));
  }

  render() {
    if (!this.view) return;
    const { text, starts } = this.view;
    const visible = Math.ceil(this.element.clientHeight / this.rowHeight) + 1;
    const first = Math.max(0, Math.min(this.firstLine(), this.lineCount - 1));
    const last = Math.min(this.lineCount, first + visible);
    const scaled = this.lineCount * this.rowHeight > MAX_HEIGHT;
    const offset = scaled ? this.element.scrollTop : first * this.rowHeight;
    this.rows.style.transform = `translateY(${offset}px)`;
    let html = '';
    const chosen = this.selected || { first: -1, last: -2 };
    for (let i = first; i < last; ++i) {
      const line = lineText(text, starts, i);
      let code = '';
      for (const [cls, piece] of this.colour(line, i)) code += cls ? `<span class="${cls}">${escape(piece)}</span>` : escape(piece);
      const selected = i >= chosen.first && i <= chosen.last ? ' selected' : '';
      const failed = i === this.failed ? ' failed' : '';
      html += `<div class="row${selected}${failed}" data-line="${i}"><span class="ln">${i + 1}</span><span class="code">${code}</span></div>`;
    }
    this.rows.innerHTML = html;
    this.first = first;
  }

  // Selects lines `first` to `last` (none for a first of -1) and, with `reveal`, scrolls them
  // into view: their first line a little below the top, unless all of them are in view already.
  select(first, last, reveal = true) {
    this.selected = first >= 0 && this.view ? { first, last: Math.min(last, this.lineCount - 1) } : null;
    if (this.selected && reveal) {
      const visible = Math.floor(this.element.clientHeight / this.rowHeight);
      const top = this.firstLine();
      if (first < top || last >= top + visible) this.reveal(Math.max(0, first - 2));
    }
    this.render();
  }

  // The text of the lines selected, each with its own line end, as the output holds them.
  selectedText() {
    if (!this.view || !this.selected) return '';
    const { text, starts } = this.view;
    return text.slice(starts[this.selected.first], starts[this.selected.last + 1]);
  }

  // Brings line `index` into view.
  reveal(index) {
    if (this.lineCount * this.rowHeight <= MAX_HEIGHT) this.element.scrollTop = index * this.rowHeight;
    else this.element.scrollTop = (index / Math.max(1, this.lineCount)) * this.height;
  }
}
