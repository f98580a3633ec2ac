// The page's converter: runs the library (vell.wasm) through its C interface,
// one request at a time, away from the page so that a large file never
// freezes it. Each file's bytes are read straight into the module's memory
// (one copy) and kept there, with the conversion's output, until the page
// releases them: the tree, the warnings and the JSON are made from them.
'use strict';
importScripts('vell.js');

const FAULT_SIZE = 408;       // vell_fault: code, 64-bit line and position, char message, own_message, reason[128]
const FAULT_LINE = 8;
const FAULT_POSITION = 16;
const FAULT_MESSAGE = 24;
const FAULT_OWN_MESSAGE = 152;
const FAULT_REASON = 280;
const VELL_OK = 0;
const VELL_OUT_OF_MEMORY = 7;
const NO_GROUP = 0xFFFFFFFF;
const PROGRESS_STEP = 1 << 22;  // report reading progress every 4 MB
const CONTEXT_LINES = 2;        // lines shown before and after a fault's line
const CONTEXT_WIDTH = 240;      // characters shown of each such line
const WARNINGS_SHOWN = 1000;    // warnings sent to the page; the rest are counted
// vell_warning: kind, then 64-bit line, column and position, the message as
// a pointer and a size, whether format mends it, and the mended line as a
// pointer and a size.
const WARNING_SIZE = 56;
const WARNING_LINE = 8;
const WARNING_COLUMN = 16;
const WARNING_POSITION = 24;
const WARNING_MESSAGE = 32;
const WARNING_MENDED = 40;
const WARNING_REPLACEMENT = 44;

let vell = null;
// id -> {name, input, size, binary, binarySize, output, document}
const files = new Map();
const utf8 = new TextDecoder('utf-8');
const toUtf8 = new TextEncoder();

function heap() { return vell.HEAPU8; }
function u32(pointer) { return new DataView(heap().buffer).getUint32(pointer, true); }

// A vell_fault filled by the library, as a plain object.
function readFault(pointer) {
  const view = new DataView(heap().buffer);
  const code = view.getInt32(pointer, true);
  const line = Number(view.getBigUint64(pointer + FAULT_LINE, true));
  const position = Number(view.getBigUint64(pointer + FAULT_POSITION, true));
  const field = (at) => {
    const bytes = heap().subarray(pointer + at, pointer + at + 128);
    const end = bytes.indexOf(0);
    return utf8.decode(bytes.subarray(0, end < 0 ? 128 : end));
  };
  // The page words a fault as vell does: the library's own message.
  return {code, line, position, message: field(FAULT_OWN_MESSAGE), reason: field(FAULT_REASON)};
}

// The library's own fault for a code, also when the module cannot allocate.
let outOfMemoryFault = null;
function describe(code) {
  const pointer = vell._malloc(FAULT_SIZE);
  if (!pointer) return outOfMemoryFault;
  // The 64-bit line is passed as two 32-bit halves.
  vell._vell_fault_describe(code, 0, 0, pointer);
  const fault = readFault(pointer);
  vell._free(pointer);
  return fault;
}

function text(pointer, size) { return utf8.decode(heap().subarray(pointer, pointer + size)); }

// Bytes the library made (a vell_bytes at `pointer`) as text, given back.
function takeText(pointer) {
  const made = text(u32(pointer), u32(pointer + 4));
  vell._vell_bytes_free(pointer);
  return made;
}

const VELL_FORM_BINARY = 1;
const VELL_FORM_TEXT = 2;

// The name the drop-a-file programs give the output of a file so named.
function outputName(name, binary) {
  const bytes = toUtf8.encode(name);
  const scratch = vell._malloc(8 + bytes.length);
  if (!scratch) return '';
  heap().set(bytes, scratch + 8);
  const code = vell._vell_output_name(scratch + 8, bytes.length,
                                      binary ? VELL_FORM_BINARY : VELL_FORM_TEXT, scratch);
  const made = code === VELL_OK ? takeText(scratch) : '';
  vell._free(scratch);
  return made;
}

// The text around a fault's line (lines end at line feeds; carriage returns
// are not shown), so that the page can show where the fault is.
function contextOf(entry, line) {
  if (!line) return [];
  const bytes = heap().subarray(entry.input, entry.input + entry.size);
  const first = Math.max(1, line - CONTEXT_LINES);
  let start = 0;
  for (let n = 1; n < first; ++n) {
    const end = bytes.indexOf(10, start);
    if (end < 0) return [];
    start = end + 1;
  }
  const lines = [];
  for (let n = first; n <= line + CONTEXT_LINES && start < bytes.length; ++n) {
    let end = bytes.indexOf(10, start);
    if (end < 0) end = bytes.length;
    const shown = bytes.subarray(start, Math.min(end, start + CONTEXT_WIDTH * 4));
    let content = utf8.decode(shown).replace(/\r/g, '');
    if (content.length > CONTEXT_WIDTH) content = content.slice(0, CONTEXT_WIDTH) + '…';
    lines.push({number: n, text: content});
    if (end === bytes.length) break;
    start = end + 1;
  }
  return lines;
}

async function readInto(id, file, quiet) {
  const size = file.size;
  // Memory addresses are 32 bits: a larger file cannot be held at all.
  if (size > 0x7FFFFFFF) return 0;
  const input = vell._malloc(Math.max(size, 1));
  if (!input) return 0;
  const reader = file.stream().getReader();
  let done = 0;
  let reported = 0;
  for (;;) {
    const piece = await reader.read();
    if (piece.done) break;
    const bytes = piece.value.subarray(0, Math.max(0, size - done));
    heap().set(bytes, input + done);
    done += bytes.length;
    if (!quiet && done - reported >= PROGRESS_STEP) {
      reported = done;
      postMessage({type: 'progress', id, stage: 'reading', done, total: size});
    }
  }
  return input;
}

// A binary file is read strictly (a damaged one is a fault) unless the page
// asks for the programs' lenient reading.
const VELL_READ_STRICT = 0;
const VELL_READ_LENIENT = 1;

async function convert({id, file, quiet, lenient}) {
  release({id});
  const input = await readInto(id, file, quiet);
  if (!input) {
    postMessage({type: 'done', id, quiet, fault: describe(VELL_OUT_OF_MEMORY), context: []});
    return;
  }
  const reading = lenient ? VELL_READ_LENIENT : VELL_READ_STRICT;
  const entry = {name: file.name, input, size: file.size, binary: 0, binarySize: 0, output: 0, document: 0,
                 reading};
  files.set(id, entry);
  const binary = vell._vell_is_binary(input, file.size) !== 0;
  if (!quiet) postMessage({type: 'progress', id, stage: 'converting', done: file.size, total: file.size});

  const output = vell._malloc(8);   // vell_bytes
  const fault = vell._malloc(FAULT_SIZE);
  if (!output || !fault) {
    vell._free(output);
    vell._free(fault);
    postMessage({type: 'done', id, quiet, binary, fault: describe(VELL_OUT_OF_MEMORY), context: []});
    return;
  }
  const started = performance.now();
  const code = binary ? vell._vell_decompile_read(input, file.size, reading, output, fault)
                      : vell._vell_compile(input, file.size, output, fault);
  const milliseconds = performance.now() - started;
  const result = {type: 'done', id, quiet, binary, milliseconds, inputSize: file.size,
                  outputName: outputName(file.name, binary)};
  if (code !== VELL_OK) {
    result.fault = readFault(fault);
    result.context = binary ? [] : contextOf(entry, result.fault.line);
    vell._free(output);
  } else {
    entry.output = output;
    const data = u32(output);
    const size = u32(output + 4);
    if (binary) {
      entry.binary = input;
      entry.binarySize = file.size;
    } else {
      entry.binary = data;
      entry.binarySize = size;
    }
    if (!quiet) result.bytes = heap().slice(data, data + size).buffer;
    result.outputSize = size;
  }
  vell._free(fault);
  postMessage(result, result.bytes ? [result.bytes] : []);
  if (!quiet) warnings(id, entry, binary);
}

// What `vell check` says about the file, from the library's one check: the
// warnings of a text (also one with a fault: the lines around it are still
// looked at) or of a binary file, none where the fault lies.
function warnings(id, entry, binary) {
  const listAt = vell._malloc(4 + FAULT_SIZE + WARNING_SIZE);
  const faultAt = listAt + 8;
  const warningAt = faultAt + FAULT_SIZE;
  // Read leniently, a binary file's own warnings are all shown: the check
  // would leave out those where its strict reading stops, and the lenient
  // reading shows no fault there to speak for them.
  if (binary && entry.reading === VELL_READ_LENIENT) vell._vell_verify(entry.input, entry.size, listAt, faultAt);
  else vell._vell_check(entry.input, entry.size, listAt, faultAt);
  if (u32(listAt) === 0) {
    // Out of memory, or a binary file that cannot be read at all: its
    // fault is shown already.
    vell._free(listAt);
    postMessage({type: 'warnings', id, count: 0, warnings: [], mendable: false});
    return;
  }
  const list = u32(listAt);
  const count = vell._vell_warnings_count(list) >>> 0;
  const found = [];
  let mendable = false;
  const view = () => new DataView(heap().buffer);
  for (let i = 0; i < count; ++i) {
    vell._vell_warnings_get(list, i, warningAt);
    const mended = view().getInt32(warningAt + WARNING_MENDED, true) !== 0;
    mendable ||= mended;
    if (found.length < WARNINGS_SHOWN) {
      found.push({
        kind: view().getInt32(warningAt, true),
        line: Number(view().getBigUint64(warningAt + WARNING_LINE, true)),
        column: Number(view().getBigUint64(warningAt + WARNING_COLUMN, true)),
        position: Number(view().getBigUint64(warningAt + WARNING_POSITION, true)),
        message: text(u32(warningAt + WARNING_MESSAGE), u32(warningAt + WARNING_MESSAGE + 4)),
        mended,
        replacement: text(u32(warningAt + WARNING_REPLACEMENT), u32(warningAt + WARNING_REPLACEMENT + 4)),
      });
    }
  }
  vell._vell_warnings_free(list);
  vell._free(listAt);
  // Offered only where formatting works: a text whose brackets do not
  // balance (or whose first line has no place for the root's brace) is left
  // as it is, however many slips it has.
  if (mendable) mendable = formats(entry);
  postMessage({type: 'warnings', id, count, warnings: found, mendable});
}

function formats(entry) {
  const output = vell._malloc(8 + FAULT_SIZE);
  const code = vell._vell_format(entry.input, entry.size, output, output + 8);
  if (code === VELL_OK) vell._vell_bytes_free(output);
  vell._free(output);
  return code === VELL_OK;
}

function format({id}) {
  const entry = files.get(id);
  const output = vell._malloc(8 + FAULT_SIZE);
  const faultAt = output + 8;
  const code = vell._vell_format(entry.input, entry.size, output, faultAt);
  if (code !== VELL_OK) {
    const fault = readFault(faultAt);
    vell._free(output);
    postMessage({type: 'format', id, fault});
    return;
  }
  const data = u32(output);
  const bytes = heap().slice(data, data + u32(output + 4)).buffer;
  vell._vell_bytes_free(output);
  vell._free(output);
  postMessage({type: 'format', id, bytes}, [bytes]);
}

// The file's binary as a document, opened the first time it is asked for
// and kept until the file is released: {document} or {fault}.
function documentOf(entry) {
  if (entry.document) return {document: entry.document};
  const scratch = vell._malloc(4 + FAULT_SIZE);
  const code = vell._vell_document_open_read(entry.binary, entry.binarySize, entry.reading,
                                            scratch, scratch + 4);
  const opened = code === VELL_OK ? {document: u32(scratch)} : {fault: readFault(scratch + 4)};
  vell._free(scratch);
  if (opened.document) entry.document = opened.document;
  return opened;
}

// The whole tree as flat arrays, groups in document order: a group's
// children follow it, in order, each naming it as parent.
function tree({id}) {
  const entry = files.get(id);
  const {document, fault} = documentOf(entry);
  if (fault) {
    postMessage({type: 'tree', id, fault});
    return;
  }
  const scratch = vell._malloc(8 + 8 + 8);
  const [nameAt, keyAt, valueAt] = [scratch, scratch + 8, scratch + 16];
  const count = vell._vell_document_group_count(document) >>> 0;
  const names = new Array(count);
  const parents = new Uint32Array(count);
  const firstAttribute = new Uint32Array(count + 1);
  const keys = [];
  const values = [];
  for (let group = 0; group < count; ++group) {
    vell._vell_group_name(nameAt, document, group);
    names[group] = text(u32(nameAt), u32(nameAt + 4));
    parents[group] = vell._vell_group_parent(document, group) >>> 0;
    firstAttribute[group] = keys.length;
    const attributes = vell._vell_group_attribute_count(document, group) >>> 0;
    for (let i = 0; i < attributes; ++i) {
      vell._vell_group_attribute(document, group, i, keyAt, valueAt);
      keys.push(text(u32(keyAt), u32(keyAt + 4)));
      values.push(text(u32(valueAt), u32(valueAt + 4)));
    }
  }
  firstAttribute[count] = keys.length;
  vell._free(scratch);
  postMessage({type: 'tree', id, names, parents, firstAttribute, keys, values, noGroup: NO_GROUP},
              [parents.buffer, firstAttribute.buffer]);
}

// The paths that name `groups` alone, as the library's find() takes them:
// for the filter's matches, or the one path a "Copy path" asks for.
function paths({id, groups, request}) {
  const entry = files.get(id);
  const {document, fault} = documentOf(entry);
  if (fault) {
    postMessage({type: 'paths', id, request, fault});
    return;
  }
  const scratch = vell._malloc(8);
  const found = groups.map((group) =>
      vell._vell_group_path(document, group, scratch) === VELL_OK ? takeText(scratch) : '');
  vell._free(scratch);
  postMessage({type: 'paths', id, request, groups, paths: found});
}

function json({id}) {
  const entry = files.get(id);
  const output = vell._malloc(8 + FAULT_SIZE);
  const faultAt = output + 8;
  const code = vell._vell_web_json(entry.binary, entry.binarySize, entry.reading, output, faultAt);
  if (code !== VELL_OK) {
    const fault = readFault(faultAt);
    vell._free(output);
    postMessage({type: 'json', id, fault});
    return;
  }
  const data = u32(output);
  const bytes = heap().slice(data, data + u32(output + 4)).buffer;
  vell._vell_bytes_free(output);
  vell._free(output);
  postMessage({type: 'json', id, bytes}, [bytes]);
}

function release({id}) {
  const entry = files.get(id);
  if (!entry) return;
  if (entry.document) vell._vell_document_close(entry.document);
  if (entry.output) {
    vell._vell_bytes_free(entry.output);
    vell._free(entry.output);
  }
  vell._free(entry.input);
  files.delete(id);
}

const handlers = {convert, tree, paths, json, format, release};

// Requests are handled one after another, in the order they came.
let queue = createVellModule().then((module) => {
  vell = module;
  outOfMemoryFault = {code: VELL_OUT_OF_MEMORY, line: 0, message: ''};
  outOfMemoryFault = describe(VELL_OUT_OF_MEMORY);
  postMessage({type: 'ready', outOfMemory: outOfMemoryFault});
});

onmessage = (event) => {
  const request = event.data;
  queue = queue.then(() => handlers[request.type](request)).catch((error) => {
    // The module or the browser could not find the memory for a step: the
    // file gets the library's out-of-memory fault, the page lives on.
    const fault = error instanceof RangeError || /memory/i.test(String(error))
        ? outOfMemoryFault
        : {code: -1, line: 0, message: String(error)};
    postMessage({type: request.type === 'convert' ? 'done' : request.type, id: request.id, fault,
                 context: []});
  });
};
