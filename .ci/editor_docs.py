"""Every code block of docs/editors.md, each checked by its language: sh is
run from the top of the tree, lua is loaded by Neovim (when it is there),
toml and json are parsed. Usage: python3 .ci/editor_docs.py [nvim]"""
import json
import re
import subprocess
import sys
import tempfile
import tomllib

text = open("docs/editors.md", encoding="utf-8").read()
blocks = re.findall(r"^```(\w+)\n(.*?)^```", text, re.S | re.M)
nvim = sys.argv[1] if len(sys.argv) > 1 else None
checked = 0
for language, body in blocks:
    if language == "sh":
        subprocess.run(["bash", "-euo", "pipefail", "-c", body], check=True)
    elif language == "lua":
        if not nvim:
            print("skipped a lua block: no nvim")
            continue
        with tempfile.NamedTemporaryFile("w", suffix=".lua", delete=False) as script:
            script.write(body + "\nvim.cmd('qall!')\n")
        subprocess.run([nvim, "--headless", "--clean", "-c", "luafile " + script.name], check=True,
                       timeout=60)
    elif language == "toml":
        tomllib.loads(body)
    elif language == "json":
        json.loads(body)
    else:
        sys.exit("docs/editors.md: a %s block nothing checks" % language)
    checked += 1
print("docs/editors.md: %d code blocks checked" % checked)
