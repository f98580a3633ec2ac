#!/usr/bin/python3
"""The converter page against the native library: the time to compile a
20 MB text in the page (the worker's call into the WebAssembly module) and
natively in memory through the same C call, fastest of RUNS each; and the
sizes of the module and the scripts, also gzipped.

    /usr/bin/python3 bench/web_bench.py [RUNS]

Needs the web build (cmake --workflow --preset web) and the release build's
library (build/release/core/libvell.a); Debian's chromium and python3-websocket."""

import gzip
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'web'))
from browser_test import large_text  # noqa: E402
from devtools import Browser, Site  # noqa: E402


def page_times(site, path, runs):
    server = Site(site)
    browser = Browser(server.origin + '/index.html')
    try:
        browser.wait_for('!document.getElementById("pick").disabled', what='the converter loads')
        times = []
        for run in range(runs):
            browser.pick_files([path])
            browser.wait_for('document.querySelectorAll(".result.converted").length === %d'
                             % (run + 1), seconds=120, what='run %d' % (run + 1))
            times.append(browser.evaluate(
                'Number(document.querySelectorAll(".result.converted")[%d].dataset.milliseconds)'
                % run))
        return times
    finally:
        browser.close()
        server.close()


def native_time(path, runs, work):
    program = os.path.join(work, 'c_compile_time')
    library = os.path.join(ROOT, 'build', 'release', 'core', 'libvell.a')
    subprocess.run(['cc', '-O2', '-std=c99', '-I', os.path.join(ROOT, 'include'),
                    os.path.join(ROOT, 'bench', 'c_compile_time.c'), library, '-lstdc++', '-lm',
                    '-o', program], check=True)
    clock, processor = subprocess.run([program, path, str(runs)], check=True, capture_output=True,
                                      text=True).stdout.split()
    return float(clock), float(processor)


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    site = os.path.join(ROOT, 'build', 'web', 'site')
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, 'large-20mb.txt')
        with open(path, 'wb') as out:
            out.write(large_text(20))
        size = os.path.getsize(path)
        page = min(page_times(site, path, runs))
        native, native_processor = native_time(path, runs, work)
    print('Converter page against native, %.1f MB text, fastest of %d' % (size / 1e6, runs))
    print('%-34s %10s' % ('compile', 'ms'))
    print('%-34s %10.1f   (processor time %.1f)' % ('native, in memory (vell_compile)', native,
                                                     native_processor))
    print('%-34s %10.1f   %.2fx native' % ('page, in the worker (vell.wasm)', page, page / native))
    print('load average %.1f (2 cores); the clock figures are each the fastest run' %
          os.getloadavg()[0])
    print()
    print('%-12s %10s %10s' % ('file', 'bytes', 'gzipped'))
    for name in ('vell.wasm', 'vell.js', 'worker.js', 'page.js', 'index.html', 'style.css'):
        data = open(os.path.join(site, name), 'rb').read()
        print('%-12s %10d %10d' % (name, len(data), len(gzip.compress(data, 9))))


if __name__ == '__main__':
    sys.exit(main())
