// Starts `vell lsp` for Vell text sources: the server checks, formats and
// outlines them; this only tells the editor where the program is.
const vscode = require('vscode');
const {LanguageClient} = require('vscode-languageclient/node');

let client;

function activate(context) {
  const program = vscode.workspace.getConfiguration('vell').get('path') || 'vell';
  client = new LanguageClient('vell', 'Vell', {command: program, args: ['lsp']},
                              {documentSelector: [{language: 'vell'}]});
  context.subscriptions.push(vscode.workspace.onDidChangeConfiguration((event) => {
    if (event.affectsConfiguration('vell.path')) {
      vscode.window.showInformationMessage('Reload the window to start the new vell program.');
    }
  }));
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = {activate, deactivate};
