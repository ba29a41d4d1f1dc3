// The page: opens form files, has the worker turn them into their form text and their code, and
// shows both side by side with the picture of the form, with the Options menu, the notices, Copy
// and Download. Nothing here converts or draws anything: the core in the worker does, as
// `quarlin convert` and `quarlin preview` do, and tells where each component stands in the form
// text and the code, which ties the picture to the panes both ways.
import { VirtualList } from './virtual_list.js';
import { pascalPieces, formPieces } from './highlight.js';
import { makeZip } from './zip.js';
import { PictureView } from './picture_view.js';

const $ = (id) => document.getElementById(id);

// --- The worker -----------------------------------------------------------------------------
// One at a time is asked; a worker whose module broke (out of memory) is replaced by a new one.
let worker = null;
let nextId = 1;
const pending = new Map();

function startWorker() {
  worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
  worker.onmessage = ({ data }) => {
    const resolve = pending.get(data.id);
    pending.delete(data.id);
    if (data.result.crashed) restartWorker();
    resolve(data.result);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    const message = `quarlin: the converter stopped (${event.message || 'an error in the worker'})`;
    for (const resolve of pending.values()) resolve({ ok: false, error: message, notices: [], warnings: '' });
    pending.clear();
    restartWorker();
  };
}

function restartWorker() {
  worker.terminate();
  startWorker();
}

// Runs `kind` ("text" or "convert") of the core on a form's bytes; resolves to its result.
function run(kind, bytes, request) {
  return new Promise((resolve) => {
    const id = nextId++;
    pending.set(id, resolve);
    const form = bytes.slice();
    worker.postMessage({ id, kind, form, request }, [form.buffer]);
  });
}

startWorker();

// --- What is open ---------------------------------------------------------------------------
const state = {
  forms: [], // {name, bytes, text, code}: text and code are the worker's results
  current: -1,
  command: null, // 'procedure' or 'unit', once one was chosen
  uses: null, // {name, bytes}: the Pascal file for the unit's uses clause
  classes: null, // {name, text}: the classes file for compilable code
  busy: 0,
};

const formList = new VirtualList($('form-lines'));
const codeList = new VirtualList($('code-lines'));
formList.say('Open a form file (.dfm or .lfm), or drop one here.');
codeList.say('');
const picture = new PictureView($('picture-view'), chooseComponent);
picture.say('The picture of the form shows here.');

// A control clicked in the picture: its lines in the form text and, once there is code, its
// with-block there are selected, and it is marked.
function chooseComponent(component) {
  const form = state.forms[state.current];
  const lines = form?.text?.lines;
  if (!lines) return;
  formList.select(lines.spans[2 * component], lines.spans[2 * component + 1]);
  const blocks = form.code && form.code.ok && codeList.view === form.code.view ? form.code.blocks : null;
  if (blocks) codeList.select(blocks.spans[2 * component], blocks.spans[2 * component + 1]);
  picture.mark(component, false);
}

// A line clicked in either pane marks its component in the picture; a line of the code outside
// every with-block leaves the mark as it is.
formList.onLine = (line) => {
  const lines = state.forms[state.current]?.text?.lines;
  if (lines) picture.mark(lines.owners[line]);
};
codeList.onLine = (line) => {
  const blocks = state.forms[state.current]?.code?.blocks;
  if (blocks && blocks.owners[line] >= 0) picture.mark(blocks.owners[line]);
};

function options() {
  const menu = $('options');
  const value = (name) => menu.querySelector(`[name="${name}"]:checked`)?.value;
  return {
    strings: value('strings'),
    binary: value('binary'),
    events: menu.querySelector('[name="events"]').checked ? 'comment' : 'assign',
    textHeight: value('textHeight'),
    showModal: value('showModal') === 'yes',
    freeForm: value('freeForm') === 'yes',
    compilable: menu.querySelector('[name="compilable"]').checked,
    codePage: $('code-page').value,
    // The header comment's name for the form file; its own name where none is given.
    ...($('label').value ? { label: $('label').value } : {}),
  };
}

function setBusy(delta) {
  state.busy += delta;
  document.body.dataset.state = state.busy > 0 ? 'busy' : 'idle';
  document.body.style.cursor = state.busy > 0 ? 'progress' : '';
}

function stem(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}

// The warnings of a result as the page tells them: without the command line's prefix.
function warningLines(result, name) {
  if (!result) return [];
  const prefix = `quarlin: warning: ${name}: `;
  return result.warnings
    .split('\n')
    .filter((line) => line)
    .map((line) => (line.startsWith(prefix) ? line.slice(prefix.length) : line.replace(/^quarlin: warning: /, '')));
}

// --- Showing --------------------------------------------------------------------------------
function showCurrent() {
  const form = state.forms[state.current];
  $('files').hidden = state.forms.length < 2;
  for (const [index, button] of [...$('files').children].entries()) {
    button.setAttribute('aria-current', String(index === state.current));
    const f = state.forms[index];
    button.classList.toggle('failed', Boolean((f.text && !f.text.ok) || (f.code && f.code.error)));
  }
  const converted = state.forms.filter((f) => f.code && f.code.ok);
  $('to-procedure').disabled = $('to-unit').disabled = !form;
  $('copy').disabled = $('download').disabled = !(form && form.code && form.code.ok);
  $('download-all').hidden = state.forms.length < 2;
  $('download-all').disabled = converted.length === 0;
  const notices = $('notices');
  notices.innerHTML = '';
  showPicture(form);
  if (!form) return;
  $('form-caption').textContent = form.name;
  if (!form.text) formList.say('Reading…');
  else if (!form.text.ok) formList.say(form.text.error, 'error');
  else if (formList.view !== form.text.view) formList.show(form.text.view, (line) => formPieces(line));

  const code = form.code;
  if (!code) {
    codeList.say(form.text && !form.text.ok ? '' : 'Choose To Procedure or To Unit.');
    $('code-caption').textContent = '';
  } else if (code.running) {
    codeList.say('Converting…');
  } else if (!code.ok) {
    codeList.say(code.error || '', 'error');
    $('code-caption').textContent = '';
  } else if (codeList.view !== code.view) {
    const states = code.view.states;
    codeList.show(code.view, (line, index) => pascalPieces(line, states[index]));
    $('code-caption').textContent = `${stem(form.name)}.pas`;
  }
  const told = [];
  for (const line of warningLines(form.text, form.name)) told.push(['', line]);
  if (form.text && !form.text.ok) told.push(['error', form.text.error]);
  if (code && !code.running) {
    for (const line of warningLines(code, form.name)) if (!told.some(([, t]) => t === line)) told.push(['', line]);
    if (code.error) told.push(['error', code.error]);
  }
  for (const [kind, line] of told) {
    const p = document.createElement('p');
    p.textContent = line;
    if (kind) p.className = kind;
    notices.append(p);
  }
  const status = [];
  if (form.text && form.text.ok) status.push(`${form.name}: ${formList.lineCount.toLocaleString()} lines of form text`);
  if (code && code.ok) {
    status.push(`${codeList.lineCount.toLocaleString()} lines of code, ${code.output.length.toLocaleString()} bytes`);
    status.push(`${code.components} components`);
    if (code.milliseconds !== undefined) status.push(`converted in ${Math.round(code.milliseconds)} ms`);
  }
  $('status').textContent = status.join(' · ') || ' ';
}

// The picture of the form shown, or why there is none: the form's error clears it.
function showPicture(form) {
  const text = form && form.text;
  if (!form) picture.say('The picture of the form shows here.');
  else if (!text) picture.say('Reading…');
  else if (!text.ok) picture.say(text.error, 'error');
  else if (!text.picture) picture.say(text.pictureError || '', 'error');
  else picture.show(text.picture, text.lines.parents, text);
  for (const caption of document.querySelectorAll('.picture-caption')) caption.textContent = picture.title;
}

function listForms() {
  const bar = $('files');
  bar.innerHTML = '';
  state.forms.forEach((form, index) => {
    const button = document.createElement('button');
    button.textContent = form.name;
    button.addEventListener('click', () => {
      state.current = index;
      showCurrent();
    });
    bar.append(button);
  });
}

// --- Running --------------------------------------------------------------------------------
async function readText(form) {
  setBusy(1);
  try {
    form.text = null;
    form.text = await run('text', form.bytes, { name: form.name, codePage: $('code-page').value });
  } finally {
    setBusy(-1);
  }
  showCurrent();
}

// The question dialog: resolves to "yes", "no", "all" or "none"; Esc leaves the property out.
function askUser(question, subject) {
  const dialog = $('question');
  $('question-text').textContent = question;
  $('question-subject').textContent = subject;
  return new Promise((resolve) => {
    dialog.addEventListener('close', () => resolve(dialog.returnValue || 'no'), { once: true });
    dialog.returnValue = '';
    dialog.showModal();
  });
}

// Converts a form with the command and options as they stand; a question the core meets is
// asked here and the run is made again with the answer, until it ends.
async function convert(form, command) {
  const request = {
    ...options(),
    name: form.name,
    unit: command === 'unit',
    uses: state.uses,
    classes: state.classes,
    answers: [],
  };
  setBusy(1);
  form.code = { running: true };
  showCurrent();
  const start = performance.now();
  try {
    for (;;) {
      const result = await run('convert', form.bytes, request);
      if (!result.question) {
        result.milliseconds = performance.now() - start;
        form.code = result;
        break;
      }
      request.answers.push(await askUser(result.question, form.name));
    }
  } finally {
    setBusy(-1);
  }
  showCurrent();
}

async function convertAll(command) {
  state.command = command;
  const order = [state.current, ...state.forms.keys()].filter((i, k, all) => all.indexOf(i) === k);
  for (const index of order) {
    const form = state.forms[index];
    if (form.text && form.text.ok) await convert(form, command);
    else form.code = null;
  }
  showCurrent();
}

// Opens form files (and takes a Pascal file among them for the uses clause).
async function openFiles(files) {
  setBusy(1);
  try {
    const forms = [];
    for (const file of files) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      if (/\.(pas|pp)$/i.test(file.name)) setUses({ name: file.name, bytes });
      else forms.push({ name: file.name, bytes, text: null, code: null });
    }
    if (forms.length === 0) {
      // A Pascal file alone: the unit shown takes its uses clause.
      if (state.command === 'unit') await convertAll('unit');
      return;
    }
    state.forms = forms;
    state.current = 0;
    state.command = null;
    listForms();
    showCurrent();
    for (const form of forms) await readText(form);
  } finally {
    setBusy(-1);
  }
}

function setUses(file) {
  state.uses = file;
  $('uses-name').textContent = file ? file.name : 'none (the page sees only the files given to it)';
}

// --- Commands and options -------------------------------------------------------------------
$('open').addEventListener('change', (event) => {
  openFiles([...event.target.files]);
  event.target.value = '';
});
$('to-procedure').addEventListener('click', () => convertAll('procedure'));
$('to-unit').addEventListener('click', () => convertAll('unit'));

// A change of the options makes the code again, so that what is shown is always what they
// give; where they ask questions, the code waits for a command, as the questions come only then.
$('options').addEventListener('change', async (event) => {
  if (event.target.type === 'file') return;
  if (event.target.name === 'codePage') for (const form of state.forms) await readText(form);
  if (!state.command) return;
  const o = options();
  if (o.strings !== 'ask' && o.binary !== 'ask') return convertAll(state.command);
  for (const form of state.forms) form.code = null;
  state.command = null;
  showCurrent();
});
$('uses-file').addEventListener('change', async (event) => {
  const file = event.target.files[0];
  if (file) setUses({ name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) });
  event.target.value = '';
  if (state.command === 'unit') await convertAll('unit');
});
$('uses-clear').addEventListener('click', () => setUses(null));
$('classes-file').addEventListener('change', async (event) => {
  const file = event.target.files[0];
  if (file) {
    state.classes = { name: file.name, text: new Uint8Array(await file.arrayBuffer()) };
    $('classes-name').textContent = file.name;
  }
  event.target.value = '';
  if (state.command) await convertAll(state.command);
});
$('classes-clear').addEventListener('click', () => {
  state.classes = null;
  $('classes-name').textContent = 'the standard classes';
});
document.addEventListener('click', (event) => {
  const menu = $('options-menu');
  if (menu.open && !menu.contains(event.target)) menu.open = false;
});

function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10_000);
}

$('download').addEventListener('click', () => {
  const form = state.forms[state.current];
  download(new Blob([form.code.output], { type: 'text/x-pascal' }), `${stem(form.name)}.pas`);
});
$('download-all').addEventListener('click', () => {
  const files = state.forms.filter((f) => f.code && f.code.ok).map((f) => ({ name: `${stem(f.name)}.pas`, bytes: f.code.output }));
  download(makeZip(files), 'quarlin-forms.zip');
});
$('copy').addEventListener('click', async () => {
  const text = state.forms[state.current].code.view.text;
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    const area = document.createElement('textarea');
    area.value = text;
    document.body.append(area);
    area.select();
    document.execCommand('copy');
    area.remove();
  }
  $('status').textContent = 'The code is on the clipboard.';
});

// --- The views of the right pane -------------------------------------------------------------
// Each tab shows its panel and hides the others' (a tab that is hidden has its panel elsewhere).
function chooseTab(tab) {
  for (const other of document.querySelectorAll('#output-pane [role="tab"]')) {
    if (other.hidden) continue;
    const chosen = other === tab;
    other.setAttribute('aria-selected', String(chosen));
    $(other.getAttribute('aria-controls')).hidden = !chosen;
  }
  // A pane that was hidden could not scroll to its selection nor measure its mark.
  if (tab.id === 'tab-code' && codeList.selected) codeList.select(codeList.selected.first, codeList.selected.last);
  if (tab.id === 'tab-picture') picture.refresh();
}
for (const tab of document.querySelectorAll('#output-pane [role="tab"]')) tab.addEventListener('click', () => chooseTab(tab));

// The picture has a column of its own where the window is wide enough for three, and is a tab
// beside the code where it is not.
const wide = window.matchMedia('(min-width: 1200px)');
function placePicture() {
  const view = $('picture-view');
  const tab = $('tab-picture');
  document.querySelector('.panes').classList.toggle('three', wide.matches);
  $('picture-pane').hidden = !wide.matches;
  if (wide.matches) {
    if (tab.getAttribute('aria-selected') === 'true') chooseTab($('tab-code'));
    tab.hidden = true;
    $('picture-pane').append(view);
    view.hidden = false;
  } else {
    tab.hidden = false;
    tab.setAttribute('aria-selected', 'false');
    $('output-pane').append(view);
    view.hidden = true;
  }
  picture.refresh();
}
wide.addEventListener('change', placePicture);
placePicture();

// --- Dropping -------------------------------------------------------------------------------
let dragDepth = 0;
document.addEventListener('dragenter', (event) => {
  event.preventDefault();
  if (++dragDepth === 1) $('drop').hidden = false;
});
document.addEventListener('dragleave', () => {
  if (--dragDepth <= 0) {
    dragDepth = 0;
    $('drop').hidden = true;
  }
});
document.addEventListener('dragover', (event) => event.preventDefault());
document.addEventListener('drop', (event) => {
  event.preventDefault();
  dragDepth = 0;
  $('drop').hidden = true;
  if (event.dataTransfer && event.dataTransfer.files.length) openFiles([...event.dataTransfer.files]);
});

// --- Start ----------------------------------------------------------------------------------
const ready = run('codePages', new Uint8Array(0), {}).then((result) => {
  for (const page of result.pages || []) {
    const option = document.createElement('option');
    option.value = page.name;
    option.textContent = `${page.title} (${page.script})`;
    $('code-page').append(option);
  }
  document.body.dataset.state = 'idle';
});

if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  navigator.serviceWorker.register('sw.js').catch(() => {});
}

// For the page's own tests and for scripts: the worker as the page calls it, and what is open.
window.quarlin = { ready, run, state, openFiles, picture, panes: { form: formList, code: codeList } };
