#!/usr/bin/python3
"""The converter page in a real browser: a table of files is picked and
dropped on the page in headless chromium; the outputs' bytes and names are
compared with the native programs', the faults with `vell check`'s lines.
Also: the tree, its filter and copy-path, the JSON export, cancelling,
running out of memory, keyboard use, and that no request leaves the page's
origin. A screenshot with a tree open is saved in the work folder.

    /usr/bin/python3 tests/web/browser_test.py SITE_DIR PROGRAM_DIR WORK_DIR

PROGRAM_DIR is a native build (build/release) with the programs and `vell`.
Debian's python3-websocket and chromium are needed."""

import hashlib
import json
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import Browser, Site  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT_OF_MEMORY = 'Error: Not enough memory to convert the input file'
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print('FAILED: ' + what, file=sys.stderr)
    return condition


def header():
    return struct.pack('<II', 0x11B1, 1)


def words(*values):
    return struct.pack('<%dI' % len(values), *values)


def large_text(megabytes, seed=7):
    """A configuration-like text of about `megabytes` MB, CR LF line ends,
    groups three to five levels deep."""
    rng = random.Random(seed)
    names = ['window', 'audio', 'player', 'stats', 'item', 'level', 'enemy', 'quest', 'shop',
             'zone', 'npc', 'dialog', 'effect', 'channel', 'spawn']
    keys = ['name', 'width', 'height', 'volume', 'speed', 'health', 'mana', 'label', 'mode',
            'colour', 'x', 'y', 'z', 'count', 'price', 'title', 'flag', 'level']
    values = ['%s %d' % (w, i) for i in range(300) for w in ('alpha', 'beta', 'gamma')]
    lines = ['XMLB data {']
    size = 0
    target = megabytes << 20

    def add(line):
        nonlocal size
        lines.append(line)
        size += len(line) + 2

    def group(depth):
        indent = '   ' * depth
        add('%s%s {' % (indent, rng.choice(names)))
        for _ in range(rng.randint(2, 7)):
            add('%s%s = %s ;' % (indent, rng.choice(keys), rng.choice(values)))
        if depth < rng.randint(3, 5):
            for _ in range(rng.randint(1, 3)):
                group(depth + 1)
        add(indent + '}')
        add('')

    while size < target:
        group(1)
    lines.append('}')
    return ('\r\n'.join(lines) + '\r\n').encode()


SLIPPED = b'XMLB game {\r\ntitle = Quest ;\r\n  window {\r\n   width = 1 ;\r\n   }\r\n}\r\n'
MENDED = b'XMLB game {\r\ntitle = Quest ;\r\n   window {\r\n   width = 1 ;\r\n   }\r\n}\r\n'
# The same slip in a text whose root is never closed: the formatter leaves it
# alone, so the page offers no formatted text for it.
SLIPPED_OPEN = SLIPPED[:-len(b'}\r\n')]


def make_fixtures(work):
    """The files dropped on the page, by name: bytes."""
    example = open(os.path.join(ROOT, 'examples', 'config.txt'), 'rb').read()
    # One group with each level of nesting: its text would be gigabytes.
    depth = 100000
    pool = 8 + 16 * depth
    records = b''.join(words(pool, 0xFFFFFFFF, 8 + 16 * (i + 1) if i + 1 < depth else 0xFFFFFFFF, 0)
                       for i in range(depth))
    return {
        'config.txt': example,
        'unix.txt': example.replace(b'\r\n', b'\n'),
        'blank.txt': b'',
        'first-line.txt': b'XMLB game\r\n}\r\n',
        'indentation.txt': b'XMLB game {\r\nsize = 1 ;\r\n   window {\r\n   w = 2 ;\r\n  x {\r\n'
                           b'   }\r\n}\r\n',
        'equals.txt': b'XMLB game {\r\na = 1 ;\r\nb = 2 ;\r\nc =\r\nd = 4 ;\r\ne = 5 ;\r\n}\r\n',
        'brackets.txt': b'XMLB game {\r\n   window {\r\n   w = 1 ;\r\n   }\r\n\r\n}\r\n}\r\n',
        'damaged.txtb': header() + words(4) + b'\0',
        'hostile.txtb': header() + words(24, 0xFFFFFFFF, 0xFFFFFFFF, 0x7FFFFFFF) + b'r\0',
        'deep.txtb': header() + records + b'n\0',
        # A slip of hand editing: compiles, but the group's name reads "indow".
        'slips.txt': SLIPPED,
        'slips-open.txt': SLIPPED_OPEN,
        # A value offset past the end of the file: damaged, at the offset's
        # word (byte 28); read as the programs read, it decompiles.
        'cut.txtb': header() + words(32, 0xFFFFFFFF, 0xFFFFFFFF, 1, 34, 100) + b'r\0k\0',
        # A child link that leads to no record, a record no link leads to.
        'link.txtb': header() + words(24, 0xFFFFFFFF, 999, 0) + b'r\0',
        'stray.txtb': header() + words(40, 0xFFFFFFFF, 0xFFFFFFFF, 0, 40, 0xFFFFFFFF,
                                       0xFFFFFFFF, 0) + b'r\0',
        # Sound, but its key "{" would turn its line into an opening line.
        'brace-key.txtb': header() + words(32, 0xFFFFFFFF, 0xFFFFFFFF, 1, 34, 36) + b'r\0{\0v\0',
    }


def native(program_dir, work, files):
    """What the programs make of each file: output name and bytes, or the
    fault line `vell check` prints."""
    expected = {}
    run = os.path.join(work, 'native')
    shutil.rmtree(run, ignore_errors=True)
    os.makedirs(run)
    for name, data in files.items():
        with open(os.path.join(run, name), 'wb') as out:
            out.write(data)
    vell = os.path.join(program_dir, 'tool', 'vell')
    for name, data in files.items():
        if name == 'deep.txtb':
            continue  # converting it natively writes gigabytes of text
        binary = data[:8] == header()
        check_run = subprocess.run([vell, 'check', name], cwd=run, capture_output=True)
        lines = check_run.stderr.decode().splitlines()
        warnings = [line for line in lines if ': warning: ' in line]
        if check_run.returncode != 0:
            expected[name] = {'fault': '\n'.join(line for line in lines if line not in warnings),
                              'warnings': warnings}
            continue
        if binary:
            # A sound file whose string the text cannot carry: decompiling
            # refuses it. The page shows vell's fault line with the library's
            # reason, without vell's own advice on the commands that keep it.
            refused = subprocess.run([vell, 'decompile', '-o', '-', name], cwd=run,
                                     capture_output=True)
            if refused.returncode != 0:
                line = refused.stderr.decode().strip()
                expected[name] = {'fault': line.split('; vell dump --json')[0] + ')',
                                  'warnings': warnings}
                continue
        program = os.path.join(program_dir, 'single',
                               'Velldecompile_SE' if binary else 'Vellcompile_SE')
        subprocess.run([program, name], cwd=run, stdin=subprocess.DEVNULL,
                       capture_output=True, check=True)
        output = name[:-1] if binary else name + 'b'
        expected[name] = {'output': output, 'warnings': warnings,
                          'bytes': open(os.path.join(run, output), 'rb').read()}
    return expected


def lenient_program_output(program_dir, work, name, data):
    """What Velldecompile_SE writes for a file it reads as it always has."""
    run = os.path.join(work, 'lenient')
    os.makedirs(run, exist_ok=True)
    with open(os.path.join(run, name), 'wb') as out:
        out.write(data)
    subprocess.run([os.path.join(program_dir, 'single', 'Velldecompile_SE'), name], cwd=run,
                   stdin=subprocess.DEVNULL, capture_output=True, check=True)
    return open(os.path.join(run, name[:-1]), 'rb').read()


def results(browser):
    return browser.evaluate('''[...document.querySelectorAll('.result')].map((node) => ({
        name: node.querySelector('.input-name').textContent,
        state: node.querySelector('.state').textContent,
        converted: node.classList.contains('converted'),
        failed: node.classList.contains('failed'),
        cancelled: node.classList.contains('cancelled'),
        sizes: node.querySelector('.sizes').textContent,
        fault: node.querySelector('.fault').hidden ? null : node.querySelector('.fault').textContent,
        context: [...node.querySelectorAll('.context span')].map((s) => s.textContent),
        marked: [...node.querySelectorAll('.context span.at')].map((s) => s.textContent),
        download: node.querySelector('a.download-output')
            ? node.querySelector('a.download-output').download : null,
        milliseconds: Number(node.dataset.milliseconds || 0)}))''')


def settled(browser, count):
    browser.wait_for('document.querySelectorAll(".result").length >= %d && '
                     '[...document.querySelectorAll(".result")].every((n) => '
                     'n.classList.contains("converted") || n.classList.contains("failed") || '
                     'n.classList.contains("cancelled"))' % count, seconds=120,
                     what='%d files converted' % count)


def digest_of_download(browser, index):
    """SHA-256 of the bytes behind result `index`'s download link."""
    return browser.evaluate('''(async () => {
        const link = document.querySelectorAll('.result')[%d].querySelector('a.download-output');
        const bytes = await (await fetch(link.href)).arrayBuffer();
        const digest = await crypto.subtle.digest('SHA-256', bytes);
        return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
    })()''' % index)


def sha(data):
    return hashlib.sha256(data).hexdigest()


def compare_table(browser, files, expected, start):
    """Every file's result on the page against the native programs'."""
    shown = results(browser)
    for offset, name in enumerate(files):
        index = start + offset
        got = shown[index]
        check(got['name'] == name, '%s: listed in order' % name)
        want = expected.get(name)
        if name == 'deep.txtb':
            check(got['fault'] == '%s: %s' % (name, OUT_OF_MEMORY),
                  'deep.txtb: a text the page cannot hold is out of memory, got %r' % got['fault'])
            continue
        if 'fault' in want:
            check(got['failed'] and got['fault'] == want['fault'],
                  '%s: fault %r, vell says %r' % (name, got['fault'], want['fault']))
            line = want['fault'].split(':')[1] if want['fault'].count(':') >= 3 else None
            if line and line.isdigit():
                check(any(row.lstrip().startswith(line + ' |') for row in got['marked']),
                      '%s: line %s is marked in the text around it: %r' % (name, line, got['marked']))
                check(len(got['context']) > 1, '%s: lines around the fault are shown' % name)
            continue
        check(got['converted'], '%s: converted (state %r, fault %r)' % (name, got['state'], got['fault']))
        check(got['download'] == want['output'],
              '%s: download named %r, the program writes %r' % (name, got['download'], want['output']))
        check(digest_of_download(browser, index) == sha(want['bytes']),
              '%s: the downloaded bytes are the program\'s' % name)
        sizes = '%s → %s' % (format_bytes(len(files[name])), format_bytes(len(want['bytes'])))
        check(got['sizes'] == sizes, '%s: sizes %r, expected %r' % (name, got['sizes'], sizes))


def format_bytes(count):
    return '{:,} {}'.format(count, 'byte' if count == 1 else 'bytes')


def write_files(folder, files):
    os.makedirs(folder, exist_ok=True)
    paths = []
    for name, data in files.items():
        path = os.path.join(folder, name)
        with open(path, 'wb') as out:
            out.write(data)
        paths.append(path)
    return paths


def json_paths(group, path=None):
    """Every group's path below the root (the one find() resolves to it alone:
    "\\", "/" and "[" escaped, "[n]" where siblings share the name; the root
    shows as its name and "(the root)"), its name and its attributes, from
    vell's JSON mapping."""
    shown = '%s (the root)' % group['name'] if path is None else path
    yield shown, group['name'], [tuple(pair) for pair in group.get('attributes', [])]
    children = group.get('children', [])
    for child in children:
        step = re.sub(r'([\\/\[])', r'\\\1', child['name'])
        named = [c for c in children if c['name'] == child['name']]
        if len(named) > 1:
            step += '[%d]' % next(i for i, c in enumerate(named) if c is child)
        yield from json_paths(child, step if path is None else path + '/' + step)


def main():
    site, program_dir, work = (os.path.abspath(a) for a in sys.argv[1:4])
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    files = make_fixtures(work)
    expected = native(program_dir, work, files)
    example_binary = expected['config.txt']['bytes']
    picked = os.path.join(work, 'picked')
    paths = write_files(picked, files)

    server = Site(site)
    browser = Browser(server.origin + '/index.html')
    try:
        browser.page.send('Page.setInterceptFileChooserDialog', enabled=True)
        browser.wait_for('!document.getElementById("pick").disabled', what='the converter loads')

        # Keyboard: Tab reaches the pick button first, Enter opens the chooser.
        browser.evaluate('document.activeElement && document.activeElement.blur()')
        browser.key('Tab', 'Tab')
        check(browser.evaluate('document.activeElement.id') == 'pick',
              'Tab reaches the pick button first')
        browser.key('Enter', 'Enter', '\r')
        try:
            browser.page.wait_event('Page.fileChooserOpened', seconds=10)
        except TimeoutError:
            check(False, 'Enter on the pick button opens the file chooser')

        # The table, picked in one go.
        browser.pick_files(paths)
        settled(browser, len(files))
        # The batch's last status line counts the files that failed.
        failed = sum(1 for result in results(browser) if result['failed'])
        status = browser.evaluate('document.getElementById("status").textContent')
        check(failed > 0 and status == 'Converted %d of %d files; %d failed.'
              % (len(files) - failed, len(files), failed),
              'the batch\'s status line counts its failures: %r' % status)
        compare_table(browser, files, expected, 0)

        # Safe editing: each file's warnings are `vell check`'s (where this
        # build's `vell check` prints warnings; else the page's rows are
        # checked for their places); the formatted text mends the slip.
        vell_warns = bool(expected['slips.txt']['warnings'])
        places = {'slips.txt': 'slips.txt:3:1: warning: ', 'cut.txtb': 'cut.txtb: warning: byte 28: '}
        for index, name in enumerate(files):
            if name not in expected:
                continue
            browser.wait_for('document.querySelectorAll(".result")[%d].dataset.warnings !== undefined'
                             % index, what='warnings of ' + name)
            rows = browser.evaluate(
                '[...document.querySelectorAll(".result")[%d].querySelectorAll(".warnings li .said")]'
                '.map((row) => row.textContent)' % index)
            if vell_warns:
                check(rows == expected[name]['warnings'],
                      '%s: warnings %r, vell check says %r' % (name, rows, expected[name]['warnings']))
            elif name in places:
                check(len(rows) == 1 and rows[0].startswith(places[name]),
                      '%s: one warning at %r: %r' % (name, places[name], rows))
            else:
                check(rows == [], '%s: no warnings: %r' % (name, rows))
        index = list(files).index('slips.txt')
        # The slip's row offers its line as the formatter writes it.
        mended_line = browser.evaluate(
            '[...document.querySelectorAll(".result")[%d].querySelectorAll(".warnings li code.mended-line")]'
            '.map((code) => code.textContent)' % index)
        check(mended_line == [MENDED.decode().split('\r\n')[2]],
              'slips.txt: the mended line offered: %r' % mended_line)
        browser.evaluate('document.querySelectorAll(".result")[%d].querySelector("button.format")'
                         '.click()' % index)
        browser.wait_for('document.querySelectorAll(".result")[%d].querySelector('
                         '"a.download-formatted")' % index, what='the formatted text')
        formatted = browser.evaluate('''(async () => {
            const link = document.querySelectorAll('.result')[%d].querySelector('a.download-formatted');
            return [link.download, await (await fetch(link.href)).text()]; })()''' % index)
        check(formatted == ['slips.txt', MENDED.decode()],
              'the formatted text mends the slip: %r' % formatted)
        # Warned about, but not formattable: no offer that would only fail.
        index = list(files).index('slips-open.txt')
        check(browser.evaluate('document.querySelectorAll(".result")[%d].dataset.warnings' % index)
              not in (None, '0'), 'slips-open.txt has warnings')
        check(not browser.evaluate('!!document.querySelectorAll(".result")[%d]'
                                   '.querySelector("button.format")' % index),
              'no formatted text offered for a text whose brackets do not balance')

        # A binary file dropped on the page decompiles to the example again.
        dropped = write_files(os.path.join(work, 'dropped'), {'game.txtb': example_binary})
        browser.drop_files(dropped)
        settled(browser, len(files) + 1)
        expected_drop = {'game.txtb': {'output': 'game.txt',
                                       'bytes': files['config.txt']}}
        compare_table(browser, {'game.txtb': example_binary}, expected_drop, len(files))

        # The tree of the example: the JSON export describes the same groups;
        # the filter finds them by name, key or value, with their path.
        index = list(files).index('config.txt')
        browser.evaluate('document.querySelectorAll(".result")[%d].querySelector(".export-json")'
                         '.click()' % index)
        browser.wait_for('document.querySelectorAll(".result")[%d].querySelector("a.download-json")'
                         % index, what='the JSON export')
        exported = browser.evaluate('''(async () => {
            const link = document.querySelectorAll('.result')[%d].querySelector('a.download-json');
            return [link.download, await (await fetch(link.href)).text()]; })()''' % index)
        check(exported[0] == 'config.txt.json', 'JSON named %r' % exported[0])
        native_json = subprocess.run(
            [os.path.join(program_dir, 'tool', 'vell'), 'dump', '--json', 'config.txtb'],
            cwd=os.path.join(work, 'native'), capture_output=True, check=True).stdout.decode()
        check(exported[1] == native_json, 'the JSON is `vell dump --json`\'s')
        document = json.loads(exported[1])
        groups = list(json_paths(document))
        browser.evaluate('document.querySelectorAll(".result")[%d].querySelector(".show-tree")'
                         '.click()' % index)
        browser.wait_for('!document.getElementById("tree-view").hidden', what='the tree')
        check(browser.evaluate('document.getElementById("filter-count").textContent')
              == '%d groups' % len(groups), 'the tree has the JSON\'s groups')
        check(browser.evaluate('document.querySelector("#tree > details > summary .tree-name")'
                               '.textContent') == document['name'], 'the root is named')
        for query in ('volume', 'channel', 'Aria', 'wolf'):
            browser.evaluate('(() => { const f = document.getElementById("filter"); f.value = %s; '
                             'f.dispatchEvent(new Event("input")); })()' % json.dumps(query))
            want = [path for path, name, pairs in groups
                    if query.lower() in name.lower()
                    or any(query.lower() in k.lower() or query.lower() in v.lower() for k, v in pairs)]
            browser.wait_for('document.querySelectorAll("#matches li").length === %d' % len(want),
                             seconds=5, what='%d matches for %s' % (len(want), query))
            browser.wait_for('!document.querySelector("#matches .path.pending")', seconds=5,
                             what='the paths of the matches for %s' % query)
            shown = browser.evaluate('[...document.querySelectorAll("#matches .path")]'
                                     '.map((p) => p.textContent)')
            check(shown == want, 'filter %r shows %r, expected %r' % (query, shown, want))
        # Copy a path and show a match in the tree.
        browser.browser.send('Browser.grantPermissions', origin=server.origin,
                          permissions=['clipboardReadWrite', 'clipboardSanitizedWrite'])
        browser.click('#matches li:last-child button.copy:not(.show)')
        browser.wait_for('document.getElementById("status").textContent.startsWith("Copied")',
                         seconds=5, what='copy path')
        copied = browser.evaluate('navigator.clipboard.readText()')
        check(copied == want[-1] == 'level/enemy[1]',
              'copied path %r, expected %r' % (copied, want[-1]))
        # The copied path resolves in find() to that group: the second wolf.
        got = subprocess.run([os.path.join(program_dir, 'tool', 'vell'), 'get', 'config.txtb', copied],
                             cwd=os.path.join(work, 'native'), capture_output=True, check=True)
        second_wolf = [pairs for path, name, pairs in groups if path == copied][0]
        check(got.stdout.decode() == ''.join('%s = %s\n' % pair for pair in second_wolf),
              'vell get %s gives %r' % (copied, got.stdout))
        browser.click('#matches li:first-child button.show')
        opened = browser.evaluate('[...document.querySelectorAll("#tree details[open]")].length')
        check(opened >= 2, 'showing a match opens the tree down to it')
        os.makedirs(os.path.dirname(work), exist_ok=True)
        browser.screenshot(os.path.join(work, 'screenshot.png'))

        # A real download by a click: the file and its name.
        downloads = os.path.join(work, 'downloads')
        os.makedirs(downloads, exist_ok=True)
        browser.browser.send('Browser.setDownloadBehavior', behavior='allow',
                             downloadPath=downloads, eventsEnabled=True)
        browser.click('.result:nth-child(%d) a.download-output' % (index + 1))
        saved = os.path.join(downloads, 'config.txtb')
        for _ in range(100):
            if os.path.exists(saved) and open(saved, 'rb').read() == example_binary:
                break
            time.sleep(0.1)
        check(os.path.exists(saved) and open(saved, 'rb').read() == example_binary,
              'a click downloads config.txtb with the program\'s bytes')

        # Cancelling a large read: the file is marked cancelled and the page
        # converts the next file as before.
        before = len(files) + 1
        sparse = os.path.join(work, 'large.txt')
        with open(sparse, 'wb') as out:
            out.truncate(600 << 20)
        browser.pick_files([sparse])
        browser.wait_for('document.getElementById("status").textContent.startsWith("Reading large.txt:")',
                         seconds=60, what='reading progress')
        browser.click('#cancel')
        settled(browser, before + 1)
        check(results(browser)[before]['cancelled'], 'a cancelled file is marked cancelled')
        browser.pick_files([paths[0]])
        settled(browser, before + 2)
        after = results(browser)[before + 1]
        check(after['converted'] and after['download'] == 'config.txtb',
              'after a cancel the next file converts')

        # More than the page can hold: the out-of-memory message, and the
        # page goes on.
        huge = os.path.join(work, 'huge.txt')
        with open(huge, 'wb') as out:
            out.truncate(3 << 30)
        browser.pick_files([huge, paths[0]])
        settled(browser, before + 4)
        got = results(browser)
        check(got[before + 2]['fault'] == 'huge.txt: ' + OUT_OF_MEMORY,
              'a file larger than the page can hold: %r' % got[before + 2]['fault'])
        check(got[before + 3]['converted'], 'the page converts the next file after that')

        # The 20 MB text: the same bytes as the program; the time the page
        # took, for the benchmark.
        big = {'large-20mb.txt': large_text(20)}
        big_expected = native(program_dir, os.path.join(work, 'big'), big)
        big_paths = write_files(os.path.join(work, 'big-picked'), big)
        browser.pick_files(big_paths)
        settled(browser, before + 5)
        compare_table(browser, big, big_expected, before + 4)
        milliseconds = results(browser)[before + 4]['milliseconds']
        with open(os.path.join(work, 'page-time.txt'), 'w') as out:
            out.write('%.3f\n' % milliseconds)
        print('20 MB text compiled in the page in %.1f ms' % milliseconds)

        # With the programs' lenient reading asked for, the cut file that was
        # refused above converts to the program's bytes.
        browser.evaluate('document.getElementById("lenient").click()')
        lenient = lenient_program_output(program_dir, work, 'cut.txtb', files['cut.txtb'])
        browser.pick_files([os.path.join(picked, 'cut.txtb')])
        settled(browser, before + 6)
        got = results(browser)[before + 5]
        check(got['converted'] and got['download'] == 'cut.txt',
              'cut.txtb read leniently converts (state %r, fault %r)' % (got['state'], got['fault']))
        check(digest_of_download(browser, before + 5) == sha(lenient),
              'cut.txtb read leniently gives the program\'s bytes')
        # Read leniently, the file's own warnings are still shown.
        browser.wait_for('document.querySelectorAll(".result")[%d].dataset.warnings !== undefined'
                         % (before + 5), what='cut.txtb\'s warnings')
        shown = int(browser.evaluate('document.querySelectorAll(".result")[%d].dataset.warnings'
                                     % (before + 5)))
        check(shown > 0, 'cut.txtb read leniently shows its warnings (%d shown)' % shown)

        # Nothing was asked of any other origin.
        requests = [e['params']['request']['url'] for e in browser.page.events
                    if e['method'] == 'Network.requestWillBeSent']
        foreign = [url for url in requests
                   if not url.startswith((server.origin + '/', 'blob:' + server.origin, 'data:'))]
        check(requests and not foreign, 'every request stays on the page\'s origin: %r' % foreign)
    finally:
        browser.close()
        server.close()
    if failures:
        print('%d browser checks failed' % len(failures), file=sys.stderr)
        return 1
    print('browser tests: every check passed')
    return 0


if __name__ == '__main__':
    sys.exit(main())
