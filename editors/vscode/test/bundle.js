// The packaged extension is one script: loaded from a folder with no
// node_modules beside it, it may ask only for `vscode` (which the editor
// provides) and Node's own modules, and it must give activate and deactivate.
const assert = require('assert');
const fs = require('fs');
const Module = require('module');
const os = require('os');
const path = require('path');

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vell-bundle-'));
const bundle = path.join(folder, 'extension.js');
fs.copyFileSync(path.join(__dirname, '..', 'dist', 'extension.js'), bundle);

// Any property of the stand-in editor API is another stand-in, so loading
// touches nothing real.
const standIn = new Proxy(function() {}, {get: (target, key) => key === '__esModule' ? false : standIn});
const asked = [];
const load = Module._load;
Module._load = function(request, parent, isMain) {
  if (parent && parent.filename === bundle) asked.push(request);
  if (request === 'vscode') return standIn;
  return load.call(this, request, parent, isMain);
};
let extension;
try {
  extension = require(bundle);
} finally {
  Module._load = load;
  fs.rmSync(folder, {recursive: true, force: true});
}
const foreign = asked.filter((name) => name !== 'vscode' && !Module.isBuiltin(name));
assert.deepStrictEqual(foreign, [], 'the bundle asks for modules it should hold: ' + foreign.join(', '));
assert.strictEqual(typeof extension.activate, 'function', 'no activate');
assert.strictEqual(typeof extension.deactivate, 'function', 'no deactivate');
console.log('bundle: one script, asks only for vscode and Node (' + asked.length + ' requires)');
