"""Every code block of docs/editors.md, each checked by its language: sh is
run from the top of the tree, toml and json are parsed, and lua is Neovim's
init.lua: Neovim starts with it on each file below, which must get the
expected filetype and, for a text source, `vell lsp`'s warning for its slip
(the `vell` given, or the release build's, is first on the PATH).
Usage: python3 .ci/editor_docs.py [nvim [vell]]"""
import json
import os
import re
import subprocess
import sys
import tempfile
import tomllib

# The second line is indented where it should not be: `vell check` warns.
SLIPPED = "XMLB game {\n  volume=80;\n}\n"
# name, contents, the filetype Neovim must give, whether the slip's warning must arrive
FILES = [
    ("slipped.vell", SLIPPED, "vell", True),
    ("slipped.txt", SLIPPED, "vell", True),
    ("notes.txt", "Notes: the root comes second\nXMLB game {\n  volume=80;\n}\n", "text", False),
]
# Run after init.lua on the opened file: waits for a diagnostic coded
# `indentation` on line 2 where one is expected, then writes what it saw and
# quits with its verdict.
CHECK = r"""
local want_ft, want_warning = os.getenv('WANT_FILETYPE'), os.getenv('WANT_WARNING') == '1'
local buffer = vim.api.nvim_get_current_buf()
local function slip_shown()
  for _, d in ipairs(vim.diagnostic.get(buffer)) do
    if d.lnum == 1 and d.code == 'indentation' then return true end
  end
  return false
end
if want_warning then vim.wait(10000, slip_shown, 50) end
local ok = vim.bo.filetype == want_ft and slip_shown() == want_warning
  and (want_warning or #vim.diagnostic.get(buffer) == 0)
io.stdout:write(string.format('%s: filetype %s, %d diagnostics%s\n', vim.fn.expand('%:t'),
  vim.bo.filetype, #vim.diagnostic.get(buffer), slip_shown() and ', the slip among them' or ''))
vim.cmd(ok and 'qall!' or 'cquit 1')
"""


def run_init_lua(nvim, vell, body):
    env = dict(os.environ, PATH=os.path.dirname(os.path.abspath(vell)) + os.pathsep + os.environ["PATH"])
    with tempfile.TemporaryDirectory() as folder:
        init = os.path.join(folder, "init.lua")
        check = os.path.join(folder, "check.lua")
        with open(init, "w", encoding="utf-8") as f:
            f.write(body)
        with open(check, "w", encoding="utf-8") as f:
            f.write(CHECK)
        for name, contents, filetype, warning in FILES:
            path = os.path.join(folder, name)
            with open(path, "w", encoding="utf-8") as f:
                f.write(contents)
            env.update(WANT_FILETYPE=filetype, WANT_WARNING="1" if warning else "0")
            run = subprocess.run([nvim, "--headless", "-i", "NONE", "-u", init, "-c", "luafile " + check, path],
                                 env=env, cwd=folder, timeout=60, capture_output=True, text=True)
            print(run.stdout, end="")
            if run.returncode != 0:
                sys.exit("docs/editors.md: the lua block in Neovim on %s: wanted filetype %s%s\n%s"
                         % (name, filetype, " and the slip's warning" if warning else " and no diagnostics",
                            run.stderr))


text = open("docs/editors.md", encoding="utf-8").read()
blocks = re.findall(r"^```(\w+)\n(.*?)^```", text, re.S | re.M)
nvim = sys.argv[1] if len(sys.argv) > 1 else None
vell = sys.argv[2] if len(sys.argv) > 2 else "build/release/tool/vell"
if nvim and not os.access(vell, os.X_OK):
    sys.exit("docs/editors.md: no vell program at %s for the lua blocks" % vell)
checked = 0
for language, body in blocks:
    if language == "sh":
        subprocess.run(["bash", "-euo", "pipefail", "-c", body], check=True)
    elif language == "lua":
        if not nvim:
            print("skipped a lua block: no nvim")
            continue
        run_init_lua(nvim, vell, body)
    elif language == "toml":
        tomllib.loads(body)
    elif language == "json":
        json.loads(body)
    else:
        sys.exit("docs/editors.md: a %s block nothing checks" % language)
    checked += 1
print("docs/editors.md: %d code blocks checked" % checked)
