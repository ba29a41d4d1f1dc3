// The page: opens form files, has the worker turn them into their form text and their code, and
// shows both side by side with the picture of the form, with the Options menu, the notices, Copy
// and Download. Nothing here converts or draws anything: the core in the worker does, as
// `quarlin convert` and `quarlin preview` do, and tells where each component stands in the form
// text and the code, which ties the picture to the panes both ways. Every command can be reached
// from the keyboard.
import { VirtualList } from './virtual_list.js';
import { pascalPieces, formPieces } from './highlight.js';
import { makeZip } from './zip.js';
import { PictureView } from './picture_view.js';
import { keepOptions, restoreOptions } from './settings.js';
import { showHelp } from './help.js';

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
    const message = `The converter stopped (${event.message || 'an error in it'}); it was started again, so try once more.`;
    for (const resolve of pending.values()) resolve({ ok: false, error: message, notices: [], stderr: '' });
    pending.clear();
    restartWorker();
  };
}

function restartWorker() {
  worker.terminate();
  startWorker();
}

// Runs `kind` ("text", "convert" or "names") of the core on a form's bytes; resolves to its result.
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
  // {name, bytes, text, code, file, unit, answers}: text and code are the worker's results, file
  // the name the code is saved under and unit the unit's name it gives, answers those given to
  // the questions of its last run.
  forms: [],
  current: -1,
  command: null, // 'procedure' or 'unit', once one was chosen
  uses: null, // {name, bytes}: the Pascal file for the unit's uses clause
  classes: null, // {name, text}: the classes file for compilable code
  busy: 0,
};

const formList = new VirtualList($('form-lines'));
const codeList = new VirtualList($('code-lines'));
const WELCOME = 'Open a form file (.dfm or .lfm), drop one here, or try the sample.';
formList.say(WELCOME);
codeList.say('');
const picture = new PictureView($('picture-view'), chooseComponent);
picture.say('The picture of the form shows here.');

const currentForm = () => state.forms[state.current];

// A control chosen in the picture: its lines in the form text and, once there is code, its
// with-block there are selected, and it is marked.
function chooseComponent(component) {
  const form = currentForm();
  const lines = form?.text?.lines;
  if (!lines) return;
  formList.select(lines.spans[2 * component], lines.spans[2 * component + 1]);
  const blocks = form.code && form.code.ok && codeList.view === form.code.view ? form.code.blocks : null;
  if (blocks) codeList.select(blocks.spans[2 * component], blocks.spans[2 * component + 1]);
  picture.mark(component, false);
  showCommands();
}

// A line clicked in either pane marks its component in the picture; a line of the code outside
// every with-block leaves the mark as it is.
formList.onLine = (line) => {
  const lines = currentForm()?.text?.lines;
  if (lines) picture.mark(lines.owners[line]);
  showCommands();
};
codeList.onLine = (line) => {
  const blocks = currentForm()?.code?.blocks;
  if (blocks && blocks.owners[line] >= 0) picture.mark(blocks.owners[line]);
  showCommands();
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

const readable = (form) => Boolean(form.text && form.text.ok);

// --- Showing --------------------------------------------------------------------------------
// The commands as what is open allows them.
function showCommands() {
  const form = currentForm();
  const converted = state.forms.filter((f) => f.code && f.code.ok);
  $('to-procedure').disabled = $('to-unit').disabled = !state.forms.some(readable);
  const code = form && form.code && form.code.ok && codeList.view === form.code.view;
  $('copy').disabled = $('download').disabled = !code;
  $('copy-block').disabled = !(code && codeList.selected);
  $('download-all').hidden = state.forms.length < 2;
  $('download-all').disabled = converted.length === 0;
  $('add-button').hidden = state.forms.length === 0;
  const name = $('file-name');
  name.disabled = !(form && readable(form));
  if (document.activeElement !== name) name.value = form && readable(form) ? form.file : '';
  const unit = form && readable(form) && state.command === 'unit' && form.unit;
  $('unit-name').textContent = !unit ? '' : form.matching ? `unit ${form.unit}; (its file would be ${form.matching})` : `unit ${form.unit};`;
}

function showCurrent() {
  const form = currentForm();
  $('intro').hidden = state.forms.length > 0;
  $('files').hidden = state.forms.length < 2;
  for (const [index, button] of [...$('files').children].entries()) {
    button.setAttribute('aria-current', String(index === state.current));
    const f = state.forms[index];
    button.classList.toggle('failed', Boolean((f.text && !f.text.ok) || (f.code && f.code.error)));
  }
  showPicture(form);
  const notices = $('notices');
  notices.innerHTML = '';
  if (!form) {
    formList.say(WELCOME);
    codeList.say('');
    $('form-caption').textContent = $('code-caption').textContent = '';
    $('status').textContent = 'Drop form files (.dfm, .lfm) anywhere on the page, or open them.';
    showCommands();
    return;
  }
  $('form-caption').textContent = form.name;
  const text = form.text;
  if (!text) formList.say('Reading…');
  else if (text.ok) {
    if (formList.view !== text.view) formList.show(text.view, (line) => formPieces(line));
  } else if (text.view) {
    if (formList.view !== text.view) formList.show(text.view, (line) => formPieces(line), text.failedLine);
  } else {
    formList.say('This form could not be read: the message below says why.', 'error');
  }

  const code = form.code;
  if (!text || !text.ok) {
    codeList.say(text ? 'There is no code for a form that cannot be read.' : '');
    $('code-caption').textContent = '';
  } else if (!code) {
    codeList.say('Choose To Procedure or To Unit.');
    $('code-caption').textContent = '';
  } else if (code.running) {
    codeList.say('Converting…');
  } else if (!code.ok) {
    codeList.say('There is no code: the message below says why.', 'error');
    $('code-caption').textContent = '';
  } else if (codeList.view !== code.view) {
    const states = code.view.states;
    codeList.show(code.view, (line, index) => pascalPieces(line, states[index]));
  }
  if (code && code.ok) $('code-caption').textContent = form.file;

  // Each notice once: those of reading the form, then those of its code, then what failed.
  const told = [];
  const tell = (kind, line) => {
    if (line && !told.some(([, t]) => t === line)) told.push([kind, line]);
  };
  for (const line of text?.notices || []) tell('', line);
  if (text && !text.ok) tell('error', text.error);
  if (code && !code.running) {
    for (const line of code.notices || []) tell('', line);
    tell('error', code.error);
  }
  for (const [kind, line] of told) {
    const p = document.createElement('p');
    p.textContent = line;
    if (kind) p.className = kind;
    notices.append(p);
  }

  const status = [];
  if (!text) status.push(`Reading ${form.name}…`);
  else if (!text.ok) status.push(`${form.name} could not be read, so there is nothing to convert`);
  else status.push(`${form.name}: ${formList.lineCount.toLocaleString()} lines of form text`);
  if (code && code.ok) {
    status.push(`${codeList.lineCount.toLocaleString()} lines of code, ${code.output.length.toLocaleString()} bytes`);
    status.push(`${code.components} components`);
    if (code.milliseconds !== undefined) status.push(`converted in ${Math.round(code.milliseconds)} ms`);
  } else if (code && code.error) {
    status.push('the conversion failed');
  }
  $('status').textContent = status.join(' · ');
  showCommands();
}

// The picture of the form shown, or why there is none.
function showPicture(form) {
  const text = form && form.text;
  if (!form) picture.say('The picture of the form shows here.');
  else if (!text) picture.say('Reading…');
  else if (!text.ok) picture.say('There is no picture of a form that cannot be read.');
  else if (!text.picture) picture.say(text.pictureError || '', 'error');
  else picture.show(text.picture, text.lines.parents, text);
  showPictureTitle();
}
function showPictureTitle() {
  for (const caption of document.querySelectorAll('.picture-caption')) caption.textContent = picture.title;
}
$('picture-view').addEventListener('painted', showPictureTitle);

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
// The property's line is selected in the form text meanwhile, and its component marked.
function askUser(question, form, line) {
  const dialog = $('question');
  $('question-text').textContent = question;
  $('question-subject').textContent = line >= 0 ? `${form.name}, line ${(line + 1).toLocaleString()} of the form text` : form.name;
  const lines = form.text?.lines;
  if (line >= 0 && form === currentForm() && lines) {
    formList.select(line, line);
    picture.mark(lines.owners[line]);
  }
  return new Promise((resolve) => {
    dialog.addEventListener('close', () => resolve(dialog.returnValue || 'no'), { once: true });
    dialog.returnValue = '';
    dialog.showModal();
  });
}

// Converts a form with the command and options as they stand; a question the core meets is
// asked here and the run is made again with the answer, until it ends. With `again`, the answers
// of its last run are given again (the same run under another name).
async function convert(form, command, again = false) {
  const request = {
    ...options(),
    name: form.name,
    output: form.file,
    unit: command === 'unit',
    uses: state.uses,
    classes: state.classes,
    answers: again && form.answers ? [...form.answers] : [],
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
        form.answers = request.answers;
        break;
      }
      request.answers.push(await askUser(result.question, form, result.questionLine ?? -1));
    }
  } finally {
    setBusy(-1);
  }
  showCurrent();
}

// Converts every readable form, the one shown first; `only` limits it to some.
async function convertAll(command, only = null) {
  state.command = command;
  const order = [state.current, ...state.forms.keys()].filter((i, k, all) => all.indexOf(i) === k);
  for (const index of order) {
    const form = state.forms[index];
    if (only && !only.includes(form)) continue;
    if (readable(form)) await convert(form, command);
    else form.code = null;
  }
  showCurrent();
}

// The name a form's code is saved under (NAME_rt.pas), or `file` as the user typed it, and the
// unit's name it gives, as the core names them.
async function name(form, file = '') {
  const names = await run('names', new Uint8Array(0), { name: form.name, file });
  form.file = names.file;
  form.unit = names.unit;
  form.matching = names.matching || '';
}

// Opens form files (and takes a Pascal file among them for the uses clause); with `add`, beside
// those open.
async function openFiles(files, add = false) {
  setBusy(1);
  try {
    const forms = [];
    for (const file of files) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      if (/\.(pas|pp)$/i.test(file.name)) setUses({ name: file.name, bytes });
      else forms.push({ name: file.name, bytes, text: null, code: null, file: '', unit: '', answers: null });
    }
    if (forms.length === 0) {
      // A Pascal file alone: the unit shown takes its uses clause.
      if (state.command === 'unit') await convertAll('unit');
      return;
    }
    if (add) {
      state.current = state.forms.length;
      state.forms.push(...forms);
    } else {
      state.forms = forms;
      state.current = 0;
      state.command = null;
    }
    listForms();
    showCurrent();
    for (const form of forms) {
      await name(form);
      await readText(form);
    }
    // Forms added to converted ones are converted too.
    if (add && state.command && !hasQuestions()) await convertAll(state.command, forms);
  } finally {
    setBusy(-1);
  }
}

const hasQuestions = () => {
  const o = options();
  return o.strings === 'ask' || o.binary === 'ask';
};

function setUses(file) {
  state.uses = file;
  $('uses-name').textContent = file ? file.name : 'none (the page sees only the files given to it)';
}

// --- Commands and options -------------------------------------------------------------------
for (const [button, input, add] of [['open-button', 'open', false], ['add-button', 'add', true]]) {
  $(button).addEventListener('click', () => $(input).click());
  $(input).addEventListener('change', (event) => {
    openFiles([...event.target.files], add);
    event.target.value = '';
  });
}
$('to-procedure').addEventListener('click', () => convertAll('procedure'));
$('to-unit').addEventListener('click', () => convertAll('unit'));

// The code made again with the options as they stand, so that what is shown is always what they
// give; where they ask questions, the code waits for a command, as the questions come only then.
async function optionsChanged() {
  if (!state.command) return showCommands();
  if (!hasQuestions()) return convertAll(state.command);
  for (const form of state.forms) form.code = null;
  state.command = null;
  showCurrent();
}

$('options').addEventListener('change', async (event) => {
  if (event.target.type === 'file') return;
  keepOptions($('options'));
  if (event.target.name === 'codePage') for (const form of state.forms) await readText(form);
  await optionsChanged();
});
$('uses-button').addEventListener('click', () => $('uses-file').click());
$('classes-button').addEventListener('click', () => $('classes-file').click());
$('uses-file').addEventListener('change', async (event) => {
  const file = event.target.files[0];
  event.target.value = '';
  if (!file) return;
  setUses({ name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) });
  if (state.command === 'unit') await optionsChanged();
});
$('uses-clear').addEventListener('click', async () => {
  const had = state.uses;
  setUses(null);
  if (had && state.command === 'unit') await optionsChanged();
});
$('classes-file').addEventListener('change', async (event) => {
  const file = event.target.files[0];
  event.target.value = '';
  if (!file) return;
  state.classes = { name: file.name, text: new Uint8Array(await file.arrayBuffer()) };
  $('classes-name').textContent = file.name;
  await optionsChanged();
});
$('classes-clear').addEventListener('click', async () => {
  const had = state.classes;
  state.classes = null;
  $('classes-name').textContent = 'the standard classes';
  if (had) await optionsChanged();
});

// The Options menu closes at a click outside it, and at Esc, which closes any menu or question.
const menu = $('options-menu');
document.addEventListener('click', (event) => {
  if (menu.open && !menu.contains(event.target)) menu.open = false;
});
document.addEventListener('keydown', (event) => {
  if (event.key !== 'Escape' || !menu.open) return;
  menu.open = false;
  menu.querySelector('summary').focus();
});
// On a narrow window the menu is as wide as the window allows, under its button.
menu.addEventListener('toggle', () => {
  if (menu.open) $('options').style.setProperty('--menu-top', `${Math.round(menu.getBoundingClientRect().bottom + 4)}px`);
});

// The name the code is saved under: a unit takes its name from it, so a unit is made again. A
// download asked for meanwhile waits for it.
$('file-name').addEventListener('change', (event) => {
  const form = currentForm();
  if (!form) return;
  let typed = event.target.value.trim().replace(/^.*[/\\]/, '');
  if (typed && !/\.(pas|pp)$/i.test(typed)) typed += '.pas';
  setBusy(1);
  form.renaming = (async () => {
    const before = form.file;
    await name(form, typed);
    if (form === currentForm()) event.target.value = form.file;
    if (form.file !== before && form.code && form.code.ok && state.command === 'unit') await convert(form, 'unit', true);
  })().finally(() => {
    form.renaming = null;
    setBusy(-1);
    showCurrent();
  });
});

function download(blob, file) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = file;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10_000);
}

$('download').addEventListener('click', async () => {
  const form = currentForm();
  await form.renaming;
  if (form.code && form.code.ok) download(new Blob([form.code.output], { type: 'text/x-pascal' }), form.file);
});
$('download-all').addEventListener('click', async () => {
  for (const form of state.forms) await form.renaming;
  const files = state.forms.filter((f) => f.code && f.code.ok).map((f) => ({ name: f.file, bytes: f.code.output }));
  download(makeZip(files), 'quarlin-forms.zip');
});

async function copy(text, what) {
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
  $('status').textContent = `${what} on the clipboard.`;
}
const lineCount = (n) => `${n.toLocaleString()} line${n === 1 ? '' : 's'}`;
const selectedLines = (list) => (list.selected ? list.selected.last - list.selected.first + 1 : 0);

$('copy').addEventListener('click', () => copy(currentForm().code.view.text, 'The code is'));
$('copy-block').addEventListener('click', () => copy(codeList.selectedText(), `${lineCount(selectedLines(codeList))} of the code are`));

// Ctrl+A in a pane selects all its lines, Ctrl+C copies those selected (or the text selected
// with the mouse, as the browser copies it); Ctrl+C in the picture copies the block of the
// control chosen there, or its lines in the form text before there is code.
function copyKeys(element, lists, what) {
  element.addEventListener('keydown', (event) => {
    if (!(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey) return;
    const key = event.key.toLowerCase();
    const list = lists.find((l) => l.selected) || lists[0];
    if (key === 'a' && lists.length === 1) {
      if (!list.view) return;
      event.preventDefault();
      window.getSelection()?.removeAllRanges();
      list.select(0, list.lineCount - 1, false);
      showCommands();
    } else if (key === 'c') {
      const selection = window.getSelection();
      if (selection && !selection.isCollapsed && element.contains(selection.anchorNode)) return;
      const text = list.selectedText();
      if (!text) return;
      event.preventDefault();
      copy(text, `${lineCount(selectedLines(list))} of the ${list === formList ? 'form text' : 'code'} ${what}`);
    }
  });
}
copyKeys($('form-lines'), [formList], 'are');
copyKeys($('code-lines'), [codeList], 'are');
copyKeys($('picture-view'), [codeList, formList], 'are');

// --- The views ------------------------------------------------------------------------------
// Below 1200 px the picture is a tab beside the code; below 760 px the form text is one too, so
// that one pane holds all three views.
const wide = window.matchMedia('(min-width: 1200px)');
const narrow = window.matchMedia('(max-width: 759px)');

// Each tab shows its view and hides the others' (a tab that is hidden has its view elsewhere).
function chooseTab(tab) {
  for (const other of document.querySelectorAll('#output-pane [role="tab"]')) {
    if (other.hidden) continue;
    const chosen = other === tab;
    other.setAttribute('aria-selected', String(chosen));
    other.tabIndex = chosen ? 0 : -1;
    $(other.getAttribute('aria-controls')).hidden = !chosen;
  }
  // A pane that was hidden could not scroll to its selection nor measure its mark.
  for (const [id, list] of [['tab-code', codeList], ['tab-form', formList]]) {
    if (tab.id === id && list.selected) list.select(list.selected.first, list.selected.last);
    else if (tab.id === id) list.render();
  }
  if (tab.id === 'tab-picture') picture.refresh();
}
for (const tab of document.querySelectorAll('#output-pane [role="tab"]')) tab.addEventListener('click', () => chooseTab(tab));
// The arrow keys move between the tabs.
$('output-pane').querySelector('[role="tablist"]').addEventListener('keydown', (event) => {
  if (event.key !== 'ArrowRight' && event.key !== 'ArrowLeft') return;
  const tabs = [...document.querySelectorAll('#output-pane [role="tab"]')].filter((t) => !t.hidden);
  const at = tabs.indexOf(document.activeElement);
  if (at < 0) return;
  const next = tabs[(at + (event.key === 'ArrowRight' ? 1 : tabs.length - 1)) % tabs.length];
  next.focus();
  chooseTab(next);
});

function placeViews() {
  const views = { form: $('form-lines'), code: $('code-lines'), picture: $('picture-view') };
  const tabs = { form: $('tab-form'), picture: $('tab-picture') };
  const chosen = [...document.querySelectorAll('#output-pane [role="tab"]')].find((t) => !t.hidden && t.getAttribute('aria-selected') === 'true');
  document.querySelector('.panes').classList.toggle('three', wide.matches);
  document.querySelector('.panes').classList.toggle('one', narrow.matches);
  const tabbed = { form: narrow.matches, picture: !wide.matches };
  for (const view of ['form', 'picture']) {
    const pane = $(`${view}-pane`);
    pane.hidden = tabbed[view];
    tabs[view].hidden = !tabbed[view];
    if (tabbed[view]) $('output-pane').append(views[view]);
    else pane.append(views[view]);
  }
  // The tab chosen stays chosen where it still is one; else the code is.
  const keep = chosen && !chosen.hidden ? chosen : $('tab-code');
  views.form.hidden = false;
  views.picture.hidden = false;
  chooseTab(keep);
  picture.refresh();
}
wide.addEventListener('change', placeViews);
narrow.addEventListener('change', placeViews);
placeViews();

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

// --- A first visit --------------------------------------------------------------------------
// The sample: a small sign-in form with its own unit, which gives the generated unit its uses
// clause.
$('sample').addEventListener('click', async () => {
  const files = await Promise.all(['LOGIN.DFM', 'LOGIN.PAS'].map(async (name) =>
    new File([await (await fetch(`sample/${name}`)).arrayBuffer()], name)));
  await openFiles(files);
});
$('help-button').addEventListener('click', () => showHelp($('help'), $('help-body')));

// --- Start ----------------------------------------------------------------------------------
const ready = run('start', new Uint8Array(0), {}).then((result) => {
  for (const page of result.pages || []) {
    const option = document.createElement('option');
    option.value = page.name;
    option.textContent = `${page.title} (${page.script})`;
    $('code-page').append(option);
  }
  restoreOptions($('options'));
  $('version').textContent = $('brand-version').textContent = result.version || '';
  document.body.dataset.state = 'idle';
});

if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  navigator.serviceWorker.register('sw.js').catch(() => {});
}

// For the page's own tests and for scripts: the worker as the page calls it, and what is open.
window.quarlin = { ready, run, state, openFiles, picture, panes: { form: formList, code: codeList } };
