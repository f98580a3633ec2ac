#!/usr/bin/env python3
"""Runs or compiles every fenced code block of README.md and docs/*.md, by
the language its fence names (docs/code_blocks.md tells the rules):

  sh          run with bash (errexit, pipefail) in a scratch folder
  console     a transcript: each "$ COMMAND" line runs there, and what it
              prints (standard output and error, line ends as LF) must be
              the lines below it
  c, cpp      compiled against the library and run there
  python      run there with the built module
  json        parsed, and a group object compiled by `vell compile --json`
  cmake       configured and built against an installed package (--cmake)
  sh quick-start   run from the top folder by .ci/run (--quick-start)
  LANG illustration   shown only: counted, never run

Each scratch folder holds the shipped examples/ and its config.txt compiled
to config.txtb beside a copy of config.txt, with the build's programs first
on PATH. A block without a language, or with one not above, is a failure.

  code_blocks.py --source DIR --build DIR --library FILE [--python-path DIR]
  code_blocks.py --source DIR --quick-start
  code_blocks.py --source DIR --cmake PREFIX
"""

import argparse
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^(`{3,})(.*)$")
LINK = re.compile(r"\]\(([^)\s]+)\)")
RUN_HERE = {"sh", "console", "c", "cpp", "python", "json"}
KNOWN = RUN_HERE | {"cmake", "text"}
RUN_ELSEWHERE = {"editors.md"}


class Block:
    def __init__(self, path, line, info, body):
        self.path, self.line, self.body = path, line, body
        words = info.split()
        self.language = words[0] if words else ""
        self.tags = set(words[1:])

    def __str__(self):
        return f"{self.path}:{self.line} ({self.language or 'no language'})"


def blocks_of(path, root):
    """Every fenced block of a Markdown file, fences inside lists included."""
    found = []
    lines = path.read_text(encoding="utf-8").split("\n")
    i = 0
    while i < len(lines):
        stripped = lines[i].lstrip()
        match = FENCE.match(stripped)
        if match:
            indent = len(lines[i]) - len(stripped)
            fence, info = match.group(1), match.group(2).strip()
            body = []
            start = i + 1
            i += 1
            while i < len(lines) and not lines[i].lstrip().startswith(fence):
                body.append(lines[i][indent:] if lines[i][:indent].isspace() else lines[i])
                i += 1
            found.append(Block(path.relative_to(root), start, info, "\n".join(body) + "\n"))
        i += 1
    return found


def broken_links(path, root):
    """Links to files of the tree that are not there (outside code blocks)."""
    text = re.sub(r"```.*?```", "", path.read_text(encoding="utf-8"), flags=re.S)
    broken = []
    for target in LINK.findall(text):
        if re.match(r"[a-z]+:", target) or target.startswith("#"):
            continue
        if not (path.parent / target.split("#")[0]).exists():
            broken.append(f"{path.relative_to(root)}: {target}")
    return broken


def scratch(args, into):
    """A folder with the examples, config.txt and config.txtb."""
    shutil.copytree(args.source / "examples", into / "examples")
    shutil.copy(args.source / "examples" / "config.txt", into / "config.txt")
    subprocess.run(["vell", "compile", "config.txt"], cwd=into, check=True, env=args.env)


def run(command, cwd, env, data=None, merged=False):
    """The finished command; `data` as its standard input, `merged` to read
    standard error in its standard output."""
    return subprocess.run(command, cwd=cwd, env=env, timeout=300,
                          input=data, stdin=None if data is not None else subprocess.DEVNULL,
                          stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT if merged else subprocess.PIPE)


def check_transcript(block, folder, env):
    """Each "$ COMMAND" with the lines it must print."""
    steps = []
    for line in block.body.rstrip("\n").split("\n"):
        if line.startswith("$ "):
            steps.append((line[2:], []))
        elif steps:
            steps[-1][1].append(line)
        else:
            return f"output before the first command: {line!r}"
    if not steps:
        return "no command"
    for command, expected in steps:
        # A command's status shows in what it prints; the lines are the test.
        done = run(["bash", "-o", "pipefail", "-c", command], folder, env, merged=True)
        printed = done.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
        if printed != "".join(line + "\n" for line in expected):
            return f"$ {command}\nexpected:\n" + "\n".join(expected) + "\nprinted:\n" + printed
    return None


def check_block(block, args):
    with tempfile.TemporaryDirectory(prefix="vell-doc-") as name:
        folder = pathlib.Path(name)
        scratch(args, folder)
        env = args.env
        if block.language == "sh":
            done = run(["bash", "-e", "-o", "pipefail", "-c", block.body], folder, env)
        elif block.language == "console":
            return check_transcript(block, folder, env)
        elif block.language in ("c", "cpp"):
            source = folder / ("block." + block.language)
            source.write_text(block.body, encoding="utf-8")
            compiler = ["cc", "-std=c99"] if block.language == "c" else ["c++", "-std=c++17"]
            # The build writes vell/version.hpp beside the sources' headers.
            includes = ["-I", str(args.source / "include")]
            if args.build:
                includes += ["-I", str(args.build / "generated" / "include")]
            done = run(compiler + ["-Wall", "-Werror"] + includes + [str(source), args.library, "-lstdc++", "-lpthread", "-lm",
                                   "-o", str(folder / "block")], folder, env)
            if done.returncode == 0:
                done = run([str(folder / "block")], folder, env)
        elif block.language == "python":
            if not args.python_path:
                return "the Python module was not built: give --python-path"
            done = run([sys.executable, "-c", block.body], folder, env)
        elif block.language == "json":
            data = json.loads(block.body)
            if not (isinstance(data, dict) and "name" in data):
                return None
            done = run(["vell", "compile", "--json", "-", "-o", "from-json.txtb"], folder, env,
                       data=block.body.encode())
        else:
            return f"no rule for {block.language!r}"
        if done.returncode != 0:
            return (f"status {done.returncode}\n" + done.stdout.decode("utf-8", "replace") +
                    done.stderr.decode("utf-8", "replace"))
    return None


def check_cmake(block, args):
    """Configured and built as a project's CMakeLists.txt, with the targets it
    names (app, game) and the sources tests/package/compile_sources holds."""
    with tempfile.TemporaryDirectory(prefix="vell-doc-cmake-") as name:
        folder = pathlib.Path(name)
        shutil.copytree(args.source / "tests" / "package" / "compile_sources", folder / "src")
        (folder / "src" / "main.cpp").write_text("int main() { return 0; }\n")
        (folder / "src" / "CMakeLists.txt").write_text(
            "cmake_minimum_required(VERSION 3.25)\nproject(DocsBlock LANGUAGES CXX)\n"
            # The programs apart from the folders the block writes.
            "set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)\n"
            "add_executable(app main.cpp)\nadd_executable(game main.cpp)\n" + block.body)
        for command in (["cmake", "-S", "src", "-B", "build", "-G", "Ninja",
                         f"-DCMAKE_PREFIX_PATH={args.cmake}",
                         "-DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF"],
                        ["cmake", "--build", "build"]):
            done = run(command, folder, os.environ)
            if done.returncode != 0:
                return " ".join(command) + "\n" + done.stdout.decode() + done.stderr.decode()
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", type=pathlib.Path, required=True)
    parser.add_argument("--build", type=pathlib.Path)
    parser.add_argument("--library")
    parser.add_argument("--python-path")
    parser.add_argument("--quick-start", action="store_true")
    parser.add_argument("--cmake", type=pathlib.Path)
    args = parser.parse_args()
    args.source = args.source.resolve()
    # The CMake blocks are configured in a folder of their own: the package's
    # prefix must not depend on where this was started.
    if args.cmake:
        args.cmake = args.cmake.resolve()
    files = [args.source / "README.md"] + sorted((args.source / "docs").glob("*.md"))
    # docs/editors.md sets up editors: its blocks (sh in editors/vscode, lua
    # for Neovim, toml for Helix) are run by .ci/editor_docs.py in the editors
    # stage, where npm and Neovim are at hand. Its links are checked here.
    blocks = [b for f in files if f.name not in RUN_ELSEWHERE for b in blocks_of(f, args.source)]

    if args.quick_start:
        chosen = [b for b in blocks if b.language == "sh" and "quick-start" in b.tags]
        check = lambda b: None if subprocess.run(  # noqa: E731
            ["bash", "-e", "-o", "pipefail", "-c", b.body], cwd=args.source,
            stdin=subprocess.DEVNULL).returncode == 0 else "failed"
    elif args.cmake:
        chosen = [b for b in blocks if b.language == "cmake" and "illustration" not in b.tags]
        check = lambda b: check_cmake(b, args)  # noqa: E731
    else:
        build = args.build.resolve()
        args.library = str(pathlib.Path(args.library).resolve())
        path = [str(build / "tool"), str(build / "twoway"), str(build / "single")]
        args.env = dict(os.environ, PATH=os.pathsep.join(path + [os.environ.get("PATH", "")]),
                        PYTHONDONTWRITEBYTECODE="1")
        if args.python_path:
            args.env["PYTHONPATH"] = str(pathlib.Path(args.python_path).resolve())
        links = [link for f in files for link in broken_links(f, args.source)]
        for link in links:
            print(f"FAIL a link to nothing: {link}")
        unknown = [b for b in blocks if b.language not in KNOWN or
                   (b.language == "text" and "illustration" not in b.tags)]
        for block in unknown:
            print(f"FAIL {block}: a fence names its language (and `text` is for "
                  "illustration-only blocks); see docs/code_blocks.md")
        chosen = [b for b in blocks if b.language in RUN_HERE and
                  not b.tags & {"illustration", "quick-start"}]
        check = lambda b: check_block(b, args)  # noqa: E731
        shown = sum(1 for b in blocks if "illustration" in b.tags)
        print(f"{shown} illustration-only blocks, {len(chosen)} to run of {len(blocks)}")

    failed = len(unknown) + len(links) if not (args.quick_start or args.cmake) else 0
    passed = 0
    for block in chosen:
        problem = check(block)
        if problem:
            failed += 1
            print(f"FAIL {block}\n{problem}")
        else:
            passed += 1
            print(f"ok   {block}")
    if not chosen:
        print("no block to run")
        failed += 1
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
