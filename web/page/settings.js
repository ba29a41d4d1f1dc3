// The Options menu's choices kept for the next visit, in this browser's storage for the page.

const KEY = 'quarlin.options';

// The menu's choices: each radio group's chosen value, each check box's state, the text and
// select fields' values, by name.
function choicesOf(menu) {
  const choices = {};
  for (const field of menu.querySelectorAll('input[name], select[name]')) {
    if (field.type === 'radio') {
      if (field.checked) choices[field.name] = field.value;
    } else if (field.type === 'checkbox') {
      choices[field.name] = field.checked;
    } else if (field.type !== 'file') {
      choices[field.name] = field.value;
    }
  }
  return choices;
}

export function keepOptions(menu) {
  try {
    localStorage.setItem(KEY, JSON.stringify(choicesOf(menu)));
  } catch {
    // Storage refused (a private window): the options last for this visit.
  }
}

// Puts the kept choices back into the menu; a value the menu no longer offers is left as it is.
export function restoreOptions(menu) {
  let kept;
  try {
    kept = JSON.parse(localStorage.getItem(KEY) || 'null');
  } catch {
    kept = null;
  }
  if (!kept || typeof kept !== 'object') return;
  for (const field of menu.querySelectorAll('input[name], select[name]')) {
    if (!(field.name in kept)) continue;
    const value = kept[field.name];
    if (field.type === 'radio') field.checked = field.value === value;
    else if (field.type === 'checkbox') field.checked = value === true;
    else if (field.localName === 'select') {
      if ([...field.options].some((option) => option.value === value)) field.value = value;
    } else if (field.type !== 'file' && typeof value === 'string') field.value = value;
  }
  // A radio group whose kept value is gone keeps one choice.
  for (const name of new Set([...menu.querySelectorAll('input[type="radio"]')].map((r) => r.name))) {
    const group = [...menu.querySelectorAll(`input[type="radio"][name="${name}"]`)];
    if (!group.some((r) => r.checked)) group.find((r) => r.defaultChecked).checked = true;
  }
}
