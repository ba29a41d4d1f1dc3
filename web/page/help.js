// The page's help: its own commands, and what the desktop app's help (desktop-help.html, the same
// file the app shows) says of the commands and options both have, so that both say it in the
// same words. Built the first time it is shown.

// The list after the heading that holds the anchor `name` in the desktop help.
function section(help, name) {
  const anchor = help.querySelector(`a[name="${name}"]`);
  let element = anchor?.closest('h1, h2, h3')?.nextElementSibling;
  while (element && element.localName !== 'dl' && !/^h[1-3]$/.test(element.localName)) element = element.nextElementSibling;
  return element?.localName === 'dl' ? element : null;
}

async function build(body) {
  const page = document.getElementById('help-text').content.cloneNode(true);
  let help = null;
  try {
    const text = await (await fetch('desktop-help.html')).text();
    help = new DOMParser().parseFromString(text, 'text/html');
  } catch {
    help = null;
  }
  for (const place of page.querySelectorAll('[data-from]')) {
    const list = help && section(help, place.dataset.from);
    if (!list) {
      place.remove();
      continue;
    }
    for (const item of [...list.children]) place.append(document.importNode(item, true));
  }
  // Links of the desktop help point into its own pages: their words stay, as words.
  for (const link of page.querySelectorAll('a')) link.replaceWith(...link.childNodes);
  body.replaceChildren(page);
}

export async function showHelp(dialog, body) {
  if (!body.firstChild) await build(body);
  dialog.showModal();
}
