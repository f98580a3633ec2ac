"""A small client for the DevTools protocol: starts Debian's chromium
headless with a fresh profile, serves a folder on 127.0.0.1, and sends
commands to the page and to the browser."""

import base64
import functools
import http.server
import itertools
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket


class Site:
    """A folder served on 127.0.0.1 on a free port, in a thread."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        self.origin = 'http://127.0.0.1:%d' % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript'}

    def log_message(self, *args):
        pass


class Connection:
    """One DevTools websocket: commands wait for their answer; events that
    arrive meanwhile are kept in order."""

    def __init__(self, url):
        self.socket = websocket.create_connection(url, timeout=120, suppress_origin=True)
        self.ids = itertools.count(1)
        self.events = []

    def send(self, method, **params):
        number = next(self.ids)
        self.socket.send(json.dumps({'id': number, 'method': method, 'params': params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get('id') == number:
                if 'error' in message:
                    raise RuntimeError('%s: %s' % (method, message['error']))
                return message.get('result', {})
            if 'method' in message:
                self.events.append(message)

    def wait_event(self, method, seconds=30):
        deadline = time.monotonic() + seconds
        while True:
            for i, event in enumerate(self.events):
                if event['method'] == method:
                    return self.events.pop(i)
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError('no %s event' % method)
            self.socket.settimeout(left)
            try:
                message = json.loads(self.socket.recv())
            except websocket.WebSocketTimeoutException:
                raise TimeoutError('no %s event' % method) from None
            finally:
                self.socket.settimeout(120)
            if 'method' in message:
                self.events.append(message)

    def close(self):
        self.socket.close()


class Browser:
    """Headless chromium on a fresh profile with one page at `url`."""

    def __init__(self, url, chromium='/usr/bin/chromium'):
        self.profile = tempfile.mkdtemp(prefix='vell-chromium-')
        self.process = subprocess.Popen(
            [chromium, '--headless', '--no-sandbox', '--disable-gpu',
             '--disable-background-networking', '--disable-component-update', '--disable-sync',
             '--no-first-run', '--no-default-browser-check', '--remote-allow-origins=*',
             '--remote-debugging-address=127.0.0.1', '--remote-debugging-port=0',
             '--window-size=1100,900', '--user-data-dir=' + self.profile, 'about:blank'],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, 'DevToolsActivePort')
        deadline = time.monotonic() + 60
        while not (os.path.exists(port_file) and open(port_file).read().count('\n') >= 1):
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise RuntimeError('chromium did not start')
            time.sleep(0.1)
        port = int(open(port_file).read().split('\n')[0])
        endpoint = 'http://127.0.0.1:%d' % port
        version = json.load(urllib.request.urlopen(endpoint + '/json/version'))
        self.browser = Connection(version['webSocketDebuggerUrl'])
        pages = [t for t in json.load(urllib.request.urlopen(endpoint + '/json/list'))
                 if t['type'] == 'page']
        self.page = Connection(pages[0]['webSocketDebuggerUrl'])
        self.page.send('Page.enable')
        self.page.send('Runtime.enable')
        self.page.send('Network.enable')
        self.page.send('Page.navigate', url=url)
        self.page.wait_event('Page.loadEventFired')

    def evaluate(self, expression, wait=True):
        """The value of a JavaScript expression (awaited when a promise)."""
        result = self.page.send('Runtime.evaluate', expression=expression, returnByValue=True,
                                awaitPromise=wait)
        if 'exceptionDetails' in result:
            raise RuntimeError('%s: %s' % (expression, result['exceptionDetails']))
        return result['result'].get('value')

    def wait_for(self, expression, seconds=60, what=None):
        deadline = time.monotonic() + seconds
        while True:
            value = self.evaluate('!!(%s)' % expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise TimeoutError('waited for ' + (what or expression))
            time.sleep(0.05)

    def node(self, selector):
        root = self.page.send('DOM.getDocument', depth=0)['root']['nodeId']
        return self.page.send('DOM.querySelector', nodeId=root, selector=selector)['nodeId']

    def pick_files(self, paths, selector='#files'):
        self.page.send('DOM.setFileInputFiles', nodeId=self.node(selector), files=list(paths))

    def drop_files(self, paths, selector='#drop'):
        x, y = self.centre(selector)
        data = {'items': [], 'files': list(paths), 'dragOperationsMask': 1}
        for kind in ('dragEnter', 'dragOver', 'drop'):
            self.page.send('Input.dispatchDragEvent', type=kind, x=x, y=y, data=data)

    def centre(self, selector):
        box = self.evaluate('(() => { const e = document.querySelector(%s); e.scrollIntoView('
                            '{block: "center"}); const r = e.getBoundingClientRect(); '
                            'return [r.x + r.width / 2, r.y + r.height / 2]; })()'
                            % json.dumps(selector))
        return box

    def click(self, selector):
        x, y = self.centre(selector)
        for kind in ('mousePressed', 'mouseReleased'):
            self.page.send('Input.dispatchMouseEvent', type=kind, x=x, y=y, button='left',
                           clickCount=1)

    def key(self, key, code, text=None):
        for kind in ('keyDown', 'keyUp'):
            params = {'type': kind, 'key': key, 'code': code,
                      'windowsVirtualKeyCode': {'Tab': 9, 'Enter': 13}.get(key, 0)}
            if text and kind == 'keyDown':
                params['text'] = text
            self.page.send('Input.dispatchKeyEvent', **params)

    def screenshot(self, path):
        data = self.page.send('Page.captureScreenshot', format='png', captureBeyondViewport=True)
        with open(path, 'wb') as out:
            out.write(base64.b64decode(data['data']))

    def close(self):
        for connection in (self.page, self.browser):
            try:
                connection.close()
            except Exception:
                pass
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        shutil.rmtree(self.profile, ignore_errors=True)
