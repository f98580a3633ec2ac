"""The language server against `vell check` on one text source of 100,000
lines: the time `vell check FILE` takes, and the time from a one-character
edit sent to `vell lsp` to its new diagnostics (the whole text re-checked).
Prints one table row; the re-check is to take at most twice the check.

usage: python3 bench/lsp_bench.py VELL [REPEAT]"""
import json
import os
import subprocess
import sys
import tempfile
import time

LINES = 100_000


def source():
    """Groups 3 levels deep with attributes, a few slips among them, 100,000 lines."""
    lines = ["XMLB game {"]
    n = 0
    while len(lines) < LINES - 8:
        lines += ["   level%d {" % n, "   name = Level %d ;" % n, "      room {",
                  "      width = %d ;" % (n * 7 % 300), "      height=%d;" % (n % 90) if n % 50 == 0
                  else "      height = %d ;" % (n % 90), "      }", "", "   }", ""]
        n += 1
    lines.append("}")
    while len(lines) < LINES:
        lines.insert(-1, "")
    return "\n".join(lines) + "\n"


def framed(message):
    body = json.dumps(message).encode()
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


def read_message(stream):
    head = b""
    while not head.endswith(b"\r\n\r\n"):
        byte = stream.read(1)
        if not byte:
            raise SystemExit("vell lsp ended")
        head += byte
    return json.loads(stream.read(int(head.split(b":")[1])))


def open_in_server(vell, uri, text):
    """`vell lsp` started and initialised, with `text` opened as `uri`: the
    server and a function that sends it one message."""
    server = subprocess.Popen([vell, "lsp"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    send = lambda m: (server.stdin.write(framed(m)), server.stdin.flush())
    send({"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {"capabilities": {}}})
    read_message(server.stdout)
    send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
          "params": {"textDocument": {"uri": uri, "languageId": "vell", "version": 1, "text": text}}})
    return server, send


def until_diagnostics(stream):
    while True:
        message = read_message(stream)
        if message.get("method") == "textDocument/publishDiagnostics":
            return message


def main():
    vell, repeat = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 5
    text = source()
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write(text)
    checks = []
    for _ in range(repeat):
        start = time.perf_counter()
        subprocess.run([vell, "check", f.name], stderr=subprocess.DEVNULL)
        checks.append(time.perf_counter() - start)
    os.unlink(f.name)

    uri = "file:///bench.txt"
    server, send = open_in_server(vell, uri, text)
    until_diagnostics(server.stdout)
    rechecks = []
    for version in range(2, repeat + 2):
        start = time.perf_counter()
        line = LINES // 2
        send({"jsonrpc": "2.0", "method": "textDocument/didChange", "params": {
            "textDocument": {"uri": uri, "version": version},
            # A space typed, then taken away again.
            "contentChanges": [{"range": {"start": {"line": line, "character": 0},
                                          "end": {"line": line, "character": version % 2}},
                                "text": " " if version % 2 == 0 else ""}]}})
        published = until_diagnostics(server.stdout)
        rechecks.append(time.perf_counter() - start)
    send({"jsonrpc": "2.0", "id": 2, "method": "shutdown"})
    read_message(server.stdout)
    send({"jsonrpc": "2.0", "method": "exit"})
    server.wait(timeout=30)

    check, recheck = min(checks), min(rechecks)
    print("| text source | lines | `vell check` | `vell lsp` re-check after an edit | ratio | diagnostics |")
    print("|---|---|---|---|---|---|")
    print("| generated, a slip every 50 groups | %d | %.0f ms | %.0f ms | %.2f | %d |"
          % (LINES, check * 1000, recheck * 1000, recheck / check, len(published["params"]["diagnostics"])))
    return 0 if recheck <= 2 * check else 1


if __name__ == "__main__":
    sys.exit(main())
