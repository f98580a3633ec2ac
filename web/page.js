// The converter page: takes dropped or picked files, hands each to the
// worker (worker.js, which runs the library) and shows what comes back: the
// output to download with the drop-a-file programs' name, the sizes, a
// fault as `vell` prints it with the text around its line, the tree, the
// JSON. The page itself converts nothing.
'use strict';

const $ = (id) => document.getElementById(id);
const MATCHES_SHOWN = 200;  // filter matches listed at once
const CHILDREN_SHOWN = 500; // children of one group shown before "Show more"

let worker = null;
let workerFiles = new Set();   // ids whose bytes the current worker holds
let outOfMemory = {code: 7, line: 0, message: 'Error: Not enough memory to convert the input file'};
const items = new Map();       // id -> item (see addFile)
const waiting = [];            // ids not converted yet, in order
let current = null;            // the id being converted
let nextId = 1;
let shownTree = null;          // {item, names, parents, ...}

function bytesText(count) {
  return count.toLocaleString('en-US') + (count === 1 ? ' byte' : ' bytes');
}

function setStatus(text, progress) {
  $('status').textContent = text;
  if (progress === undefined) $('progress').removeAttribute('value');
  else $('progress').value = progress;
}

function startWorker() {
  worker = new Worker('worker.js');
  workerFiles = new Set();
  worker.onmessage = (event) => onWorkerMessage(event.data);
  // A worker that dies (the browser refused it memory) takes only the
  // current file with it: that file gets the out-of-memory fault and a new
  // worker takes the rest.
  worker.onerror = (event) => {
    event.preventDefault();
    const id = current;
    restartWorker();
    if (id !== null) finishFault(items.get(id), outOfMemory, []);
    pump();
  };
}

function restartWorker() {
  worker.terminate();
  current = null;
  startWorker();
}

function onWorkerMessage(message) {
  const item = items.get(message.id);
  switch (message.type) {
    case 'ready':
      if (message.outOfMemory && message.outOfMemory.message) outOfMemory = message.outOfMemory;
      $('pick').disabled = false;
      setStatus('Ready: drop files or choose them.', 0);
      pump();
      break;
    case 'progress':
      if (message.stage === 'reading') {
        setStatus(`Reading ${item.file.name}: ${Math.floor(100 * message.done / message.total)}%`,
                  message.done / message.total);
        item.state.textContent = 'reading';
      } else {
        setStatus(`Converting ${item.file.name}…`);
        item.state.textContent = 'converting';
      }
      break;
    case 'done':
      if (message.quiet) break;
      workerFiles.add(message.id);
      if (message.fault) finishFault(item, message.fault, message.context || [], message.binary,
                                       message.outputName);
      else finishOutput(item, message);
      current = null;
      pump();
      break;
    case 'paths':
      showPaths(item, message);
      break;
    case 'tree':
      if (message.fault) showFault(item, message.fault, []);
      else showTree(item, message);
      break;
    case 'warnings':
      showWarnings(item, message);
      break;
    case 'format':
      if (message.fault) showFault(item, message.fault, []);
      else offerDownload(item, new Blob([message.bytes], {type: 'text/plain'}),
                         item.file.name, 'formatted');
      break;
    case 'json':
      if (message.fault) showFault(item, message.fault, []);
      else offerDownload(item, new Blob([message.bytes], {type: 'application/json'}),
                         item.file.name + '.json', 'json');
      break;
  }
}

// The files of a batch (those dropped before the queue last ran dry), so
// that the status line at its end says how many failed.
const batch = {converted: 0, failed: 0};

function batchDone() {
  const {converted, failed} = batch;
  batch.converted = batch.failed = 0;
  if (converted + failed < 2) return;  // one file's own line says it all
  const files = (count) => `${count} ${count === 1 ? 'file' : 'files'}`;
  setStatus(failed === 0 ? `Converted ${files(converted)}.`
                         : `Converted ${converted} of ${files(converted + failed)}; ${failed} failed.`, 1);
}

// The next waiting file goes to the worker once the one before is done.
function pump() {
  if (current !== null || !worker || $('pick').disabled) {
    $('cancel').disabled = current === null && waiting.length === 0;
    return;
  }
  const id = waiting.shift();
  if (id === undefined) {
    $('cancel').disabled = true;
    batchDone();
    return;
  }
  current = id;
  $('cancel').disabled = false;
  const item = items.get(id);
  item.state.textContent = 'reading';
  setStatus(`Reading ${item.file.name}…`, 0);
  worker.postMessage({type: 'convert', id, file: item.file, lenient: item.lenient});
}

// Asks the worker about a file, first giving it the file again if a new
// worker has taken over since it was converted.
function ask(item, type, details = {}) {
  if (!workerFiles.has(item.id)) {
    worker.postMessage({type: 'convert', id: item.id, file: item.file, quiet: true,
                        lenient: item.lenient});
    workerFiles.add(item.id);
  }
  worker.postMessage({type, id: item.id, ...details});
}

function addFiles(fileList) {
  for (const file of fileList) {
    const id = nextId++;
    const node = $('result-template').content.firstElementChild.cloneNode(true);
    node.dataset.id = id;
    node.querySelector('.input-name').textContent = file.name;
    node.querySelector('.output-name').textContent = '…';
    node.querySelector('.sizes').textContent = bytesText(file.size);
    // Each file keeps the reading asked for when it was dropped.
    const item = {id, file, node, state: node.querySelector('.state'), binary: null,
                  lenient: $('lenient').checked};
    item.state.textContent = 'waiting';
    items.set(id, item);
    waiting.push(id);
    $('results').append(node);
  }
  pump();
}

function button(label, action, className) {
  const made = document.createElement('button');
  made.type = 'button';
  made.textContent = label;
  if (className) made.className = className;
  made.addEventListener('click', action);
  return made;
}

function finishOutput(item, message) {
  item.binary = message.binary;
  const name = message.outputName;
  item.node.dataset.direction = message.binary ? 'decompile' : 'compile';
  item.node.querySelector('.output-name').textContent = name;
  item.node.querySelector('.sizes').textContent =
      `${bytesText(message.inputSize)} → ${bytesText(message.outputSize)}`;
  item.state.textContent = `${message.binary ? 'decompiled' : 'compiled'} in ` +
      `${message.milliseconds.toFixed(1)} ms`;
  item.node.dataset.milliseconds = message.milliseconds.toFixed(3);
  item.node.classList.add('converted');
  const type = message.binary ? 'text/plain' : 'application/octet-stream';
  offerDownload(item, new Blob([message.bytes], {type}), name, 'output');
  const actions = item.node.querySelector('.actions');
  actions.append(button('Show tree', () => ask(item, 'tree'), 'show-tree'),
                 button('Export JSON', () => ask(item, 'json'), 'export-json'));
  ++batch.converted;
  setStatus(`Converted ${item.file.name}.`, 1);
}

function offerDownload(item, blob, name, kind) {
  const actions = item.node.querySelector('.actions');
  let link = actions.querySelector(`a.download-${kind}`);
  if (!link) {
    link = document.createElement('a');
    link.className = `button download download-${kind}`;
    actions.prepend(link);
  }
  if (link.href) URL.revokeObjectURL(link.href);
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.textContent = `Download ${name || '(no name)'}`;
  if (kind !== 'output') link.click();
}

// A fault as `vell` prints it, FILE:LINE: MESSAGE (a binary file's with
// "at byte N"), and the lines around it.
function showFault(item, fault, context) {
  const where = fault.line ? `${item.file.name}:${fault.line}` : item.file.name;
  const shown = item.node.querySelector('.fault');
  const at = fault.position ? ` at byte ${fault.position}` : '';
  const reason = fault.reason ? ` (${fault.reason})` : '';
  shown.textContent = `${where}: ${fault.message}${at}${reason}`;
  shown.hidden = false;
  const around = item.node.querySelector('.context');
  around.replaceChildren();
  const width = String(context.length ? context[context.length - 1].number : 0).length;
  for (const line of context) {
    const row = document.createElement('span');
    row.textContent = `${String(line.number).padStart(width)} | ${line.text}\n`;
    if (line.number === fault.line) row.className = 'at';
    around.append(row);
  }
  around.hidden = context.length === 0;
}

// Safe editing's warnings as `vell check` prints them: FILE:LINE:COLUMN:
// warning: MESSAGE for a text (a warning on the fault's own line is left to
// the fault, except the group left open, which says what the fault means),
// FILE: warning: byte N: MESSAGE for a binary file. A line the formatter
// mends offers its mended line to copy; a text whose slips the formatter
// mends can be downloaded formatted.
const WARNING_LEFT_OPEN = 14;  // vell_warning_kind
function showWarnings(item, message) {
  const binary = item.node.dataset.direction === 'decompile';
  const shown = message.warnings.filter((w) => binary || !item.faultLine || w.line !== item.faultLine ||
                                               w.kind === WARNING_LEFT_OPEN);
  message = {...message, warnings: shown, count: message.count - (message.warnings.length - shown.length)};
  item.node.dataset.warnings = message.count;
  // A file with a fault and no warnings has nothing more to say.
  if (message.count === 0 && item.node.classList.contains('failed')) return;
  const box = document.createElement('details');
  box.className = 'warnings';
  const summary = document.createElement('summary');
  summary.textContent = message.count === 0 ? 'No warnings'
      : `${message.count.toLocaleString('en-US')} ${message.count === 1 ? 'warning' : 'warnings'}` +
        (message.count > message.warnings.length ? `, the first ${message.warnings.length} shown` : '');
  box.append(summary);
  const list = document.createElement('ul');
  for (const warning of message.warnings) {
    const row = document.createElement('li');
    const said = document.createElement('span');
    said.className = 'said';
    row.append(said);
    said.textContent = binary || !warning.line
        ? `${item.file.name}: warning: byte ${warning.position}: ${warning.message}`
        : `${item.file.name}:${warning.line}:${warning.column}: warning: ${warning.message}`;
    if (warning.mended) row.className = 'mended';
    if (warning.replacement) {
      // The line as the formatter writes it, to copy into the file.
      const mended = document.createElement('code');
      mended.className = 'mended-line';
      mended.textContent = warning.replacement;
      row.append(' ', button('Mend this line', () => navigator.clipboard.writeText(warning.replacement)
          .then(() => setStatus(`Line ${warning.line}'s mended text copied.`, 1),
                () => setStatus(`Copy line ${warning.line}'s mended text from beside the button.`, 1)),
          'mend'), ' ', mended);
    }
    list.append(row);
  }
  box.append(list);
  box.open = message.count > 0 && message.count <= 20;
  item.node.querySelector('.context').after(box);
  if (message.mendable) {
    item.node.querySelector('.actions').append(
        button('Download formatted text', () => ask(item, 'format'), 'format'));
  }
}

function finishFault(item, fault, context, binary, outputName) {
  item.node.classList.add('failed');
  item.faultLine = fault.line;
  if (binary !== undefined) {
    item.node.dataset.direction = binary ? 'decompile' : 'compile';
    item.node.querySelector('.output-name').textContent = outputName;
  }
  item.state.textContent = 'not converted';
  showFault(item, fault, context);
  ++batch.failed;
  setStatus(`${item.file.name} was not converted.`, 1);
}

// Cancelling stops the worker at once, whatever it is doing; the files not
// converted yet are dropped and a new worker is ready for more.
function cancel() {
  const dropped = current === null ? [] : [current];
  dropped.push(...waiting.splice(0));
  for (const id of dropped) {
    const item = items.get(id);
    item.state.textContent = 'cancelled';
    item.node.classList.add('cancelled');
  }
  $('pick').disabled = true;
  restartWorker();
  batch.converted = batch.failed = 0;
  setStatus('Cancelled.', 0);
  $('cancel').disabled = true;
}

// The tree: flat arrays from the worker, groups in document order. Groups
// open and close; each is made the first time it opens.
function showTree(item, tree) {
  const count = tree.names.length;
  const children = new Array(count);
  for (let group = 1; group < count; ++group) {
    const parent = tree.parents[group];
    (children[parent] ||= []).push(group);
  }
  shownTree = {item, ...tree, children};
  $('tree-file').textContent = item.file.name;
  $('tree-view').hidden = false;
  $('filter').value = '';
  $('matches').replaceChildren();
  $('filter-count').textContent = `${count.toLocaleString('en-US')} groups`;
  const root = groupNode(0);
  $('tree').replaceChildren(root);
  root.open = true;
  $('tree-view').scrollIntoView({block: 'start'});
}

// Paths come from the library (the worker's open document), as its find()
// takes them back: "level/enemy[1]" is the second enemy of level. Each ask
// is numbered so that an answer to an older filter is let go.
let pathRequest = 0;
const COPY = 'copy';

function copyPath(group) {
  ask(shownTree.item, 'paths', {groups: [group], request: COPY});
}

function showPaths(item, message) {
  if (!shownTree || shownTree.item !== item) return;
  if (message.fault) {
    setStatus(`No path: ${message.fault.message}`);
    return;
  }
  if (message.request === COPY) {
    copyText(message.paths[0]);
    return;
  }
  if (message.request !== pathRequest) return;
  const rows = new Map([...$('matches').children].map((row) => [Number(row.dataset.group), row]));
  message.groups.forEach((group, i) => {
    const shown = rows.get(group) && rows.get(group).querySelector('.path.pending');
    if (!shown) return;
    shown.textContent = message.paths[i];
    shown.classList.remove('pending');
  });
}

function copyText(path) {
  const done = () => setStatus(`Copied path ${path}`);
  if (navigator.clipboard && navigator.clipboard.writeText) {
    navigator.clipboard.writeText(path).then(done, () => copyByCommand(path, done));
  } else {
    copyByCommand(path, done);
  }
}

function copyByCommand(text, done) {
  const field = document.createElement('textarea');
  field.value = text;
  document.body.append(field);
  field.select();
  document.execCommand('copy');
  field.remove();
  done();
}

function groupNode(group) {
  const details = document.createElement('details');
  details.dataset.group = group;
  const summary = document.createElement('summary');
  const name = document.createElement('span');
  name.className = 'tree-name';
  name.textContent = shownTree.names[group];
  summary.append(name);
  if (group !== 0) {
    summary.append(button('Copy path', (event) => {
      event.preventDefault();
      copyPath(group);
    }, 'copy'));
  }
  details.append(summary);
  details.addEventListener('toggle', () => {
    if (details.open && !details.dataset.filled) fillGroup(details, group);
  });
  return details;
}

function fillGroup(details, group) {
  details.dataset.filled = 'yes';
  const first = shownTree.firstAttribute[group];
  const last = shownTree.firstAttribute[group + 1];
  if (last > first) {
    const table = document.createElement('table');
    table.className = 'attrs';
    for (let i = first; i < last; ++i) {
      const row = table.insertRow();
      row.insertCell().textContent = shownTree.keys[i];
      row.insertCell().textContent = shownTree.values[i];
    }
    details.append(table);
  }
  appendChildren(details, shownTree.children[group] || [], 0);
}

function appendChildren(details, children, from) {
  const to = Math.min(children.length, from + CHILDREN_SHOWN);
  for (let i = from; i < to; ++i) details.append(groupNode(children[i]));
  if (to < children.length) {
    const more = button(`Show ${Math.min(CHILDREN_SHOWN, children.length - to)} more of ` +
                        `${children.length - to}`, () => {
      more.remove();
      appendChildren(details, children, to);
    }, 'more');
    details.append(more);
  }
}

// Opens the tree down to a group and marks it.
function reveal(group) {
  const chain = [];
  for (let at = group; at !== shownTree.noGroup; at = shownTree.parents[at]) chain.push(at);
  let node = null;
  for (const at of chain.reverse()) {
    const scope = node || $('tree');
    let next = scope.querySelector(`:scope > details[data-group="${at}"]`);
    while (!next) {
      const more = scope.querySelector(':scope > button.more');
      if (!more) return;
      more.click();
      next = scope.querySelector(`:scope > details[data-group="${at}"]`);
    }
    next.open = true;
    if (!next.dataset.filled) fillGroup(next, at);
    node = next;
  }
  for (const old of document.querySelectorAll('.highlight')) old.classList.remove('highlight');
  node.classList.add('highlight');
  node.querySelector('summary').focus();
}

function filter(query) {
  const list = $('matches');
  list.replaceChildren();
  if (!shownTree) return;
  const wanted = query.trim().toLowerCase();
  if (!wanted) {
    $('filter-count').textContent = `${shownTree.names.length.toLocaleString('en-US')} groups`;
    return;
  }
  const has = (text) => text.toLowerCase().includes(wanted);
  let found = 0;
  const pending = [];
  for (let group = 0; group < shownTree.names.length; ++group) {
    let detail = null;
    if (!has(shownTree.names[group])) {
      for (let i = shownTree.firstAttribute[group]; i < shownTree.firstAttribute[group + 1]; ++i) {
        if (has(shownTree.keys[i]) || has(shownTree.values[i])) {
          detail = `${shownTree.keys[i]} = ${shownTree.values[i]}`;
          break;
        }
      }
      if (detail === null) continue;
    }
    ++found;
    if (found > MATCHES_SHOWN) continue;
    const row = document.createElement('li');
    row.dataset.group = group;
    const path = document.createElement('span');
    path.className = 'path';
    if (group === 0) {
      path.textContent = `${shownTree.names[0]} (the root)`;
    } else {
      path.textContent = shownTree.names[group];  // until the worker gives its path
      path.classList.add('pending');
      pending.push(group);
    }
    row.append(path);
    if (detail !== null) {
      const what = document.createElement('span');
      what.className = 'match-detail';
      what.textContent = detail;
      row.append(what);
    }
    row.append(button('Show', () => reveal(group), 'copy show'));
    if (group !== 0) row.append(button('Copy path', () => copyPath(group), 'copy'));
    list.append(row);
  }
  pathRequest += 1;
  if (pending.length) ask(shownTree.item, 'paths', {groups: pending, request: pathRequest});
  $('filter-count').textContent = found > MATCHES_SHOWN
      ? `${found.toLocaleString('en-US')} groups match, the first ${MATCHES_SHOWN} shown`
      : `${found.toLocaleString('en-US')} ${found === 1 ? 'group matches' : 'groups match'}`;
}

function wirePage() {
  const drop = $('drop');
  $('pick').disabled = true;
  $('pick').addEventListener('click', () => $('files').click());
  $('files').addEventListener('change', () => {
    addFiles($('files').files);
    $('files').value = '';
  });
  $('cancel').addEventListener('click', cancel);
  for (const type of ['dragenter', 'dragover']) {
    drop.addEventListener(type, (event) => {
      event.preventDefault();
      drop.classList.add('over');
    });
  }
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    if (event.dataTransfer && event.dataTransfer.files.length) addFiles(event.dataTransfer.files);
  });
  // A file dropped anywhere else must not make the browser leave the page.
  window.addEventListener('dragover', (event) => event.preventDefault());
  window.addEventListener('drop', (event) => event.preventDefault());
  let pending = 0;
  $('filter').addEventListener('input', () => {
    clearTimeout(pending);
    pending = setTimeout(() => filter($('filter').value), 120);
  });
  startWorker();
}

wirePage();
