"""Drives `vell lsp` through a table of exchanges over its standard streams,
malformed frames included, and checks each answer; then that it ends with
status 0 after shutdown and exit. Usage: protocol_test.py VELL"""
import json
import subprocess
import sys

URI = "file:///slips.txt"
SLIPS = "XMLB game {\n   music {\n  volume=80;\n   speed = 3\n   }\n}\n"


def framed(message):
    body = json.dumps(message).encode() if not isinstance(message, bytes) else message
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


def request(id_, method, params=None):
    message = {"jsonrpc": "2.0", "id": id_, "method": method}
    if params is not None:
        message["params"] = params
    return message


def notify(method, params):
    return {"jsonrpc": "2.0", "method": method, "params": params}


def doc(**more):
    return dict({"textDocument": {"uri": URI}}, **more)


def read_messages(stream):
    messages = []
    while stream:
        head, sep, rest = stream.partition(b"\r\n\r\n")
        assert sep, "a frame without its blank line: %r" % stream[:80]
        length = int(head.split(b":")[1])
        messages.append(json.loads(rest[:length]))
        stream = rest[length:]
    return messages


# (what is sent, a check of the answers it draws)
def answer(id_):
    return lambda got: next(m for m in got if m.get("id") == id_)


TABLE = [
    # Before initialize a request is refused, a notification dropped.
    (framed(request(1, "textDocument/hover", doc(position={"line": 0, "character": 0}))),
     lambda got: answer(1)(got)["error"]["code"] == -32002),
    (framed(request(2, "initialize", {"capabilities": {}})),
     lambda got: answer(2)(got)["result"]["capabilities"]["positionEncoding"] == "utf-16"),
    (framed(notify("initialized", {})), lambda got: got == []),
    (framed(notify("textDocument/didOpen",
                   {"textDocument": {"uri": URI, "languageId": "vell", "version": 1, "text": SLIPS}})),
     lambda got: [(d["range"]["start"]["line"], d["code"]) for d in got[0]["params"]["diagnostics"]]
     == [(2, "indentation"), (3, "terminator")]),
    # A change that mends line 3 clears its diagnostic.
    (framed(notify("textDocument/didChange", {
        "textDocument": {"uri": URI, "version": 2},
        "contentChanges": [{"range": {"start": {"line": 2, "character": 0},
                                      "end": {"line": 2, "character": 12}},
                            "text": "   volume = 80 ;"}]})),
     lambda got: [d["code"] for d in got[0]["params"]["diagnostics"]] == ["terminator"]),
    # Keystrokes that come together are checked once: one set of diagnostics, for the last.
    (b"".join(framed(notify("textDocument/didChange", {
        "textDocument": {"uri": URI, "version": version},
        "contentChanges": [{"range": {"start": {"line": 0, "character": 0},
                                      "end": {"line": 0, "character": version % 2}},
                            "text": "" if version % 2 else " "}]}))
              for version in range(10, 16)),
     lambda got: [(m["method"], m["params"]["version"]) for m in got]
     == [("textDocument/publishDiagnostics", 15)]),
    (framed(request(3, "textDocument/hover", doc(position={"line": 2, "character": 3}))),
     lambda got: 'key: "volume"' in answer(3)(got)["result"]["contents"]["value"]),
    (framed(request(4, "textDocument/formatting", doc(options={"tabSize": 3, "insertSpaces": True}))),
     lambda got: [e["newText"] for e in answer(4)(got)["result"]] == ["   speed = 3 ;\n"]),
    (framed(request(5, "textDocument/codeAction", doc(
        range={"start": {"line": 3, "character": 0}, "end": {"line": 3, "character": 0}},
        context={"diagnostics": [], "only": ["quickfix"]}))),
     lambda got: [a["edit"]["changes"][URI][0]["newText"] for a in answer(5)(got)["result"]]
     == ["   speed = 3 ;"]),
    (framed(request(6, "textDocument/foldingRange", doc())),
     lambda got: answer(6)(got)["result"] == [{"startLine": 0, "endLine": 4},
                                              {"startLine": 1, "endLine": 3}]),
    (framed(request(7, "textDocument/documentSymbol", doc())),
     lambda got: answer(7)(got)["result"][0]["children"][0]["children"][1]["name"] == "speed"),
    # Faults of the message itself.
    (framed(request(8, "no/such/method", {})), lambda got: answer(8)(got)["error"]["code"] == -32601),
    (framed(b"{not json"), lambda got: got[0]["error"]["code"] == -32700 and got[0]["id"] is None),
    (framed(b"[" * 100000), lambda got: got[0]["error"]["code"] == -32700),
    (framed(b"[1, 2]"), lambda got: got[0]["error"]["code"] == -32600),
    (b"Content-Length: abc\r\n\r\n", lambda got: got[0]["error"]["code"] == -32700),
    (b"X-Nothing: 1\r\n\r\n", lambda got: got[0]["error"]["code"] == -32700),
    # Frames refused with a body: the body is passed over, and the probe after it is answered.
    (b"Content-Length: +2\r\n\r\n{}", lambda got: [m["error"]["code"] for m in got] == [-32700]),
    (b"Content-Length: 2\x00\r\n\r\n{}", lambda got: [m["error"]["code"] for m in got] == [-32700]),
    (b"X-Nothing: 1\r\n\r\n" + framed(request(90, "shutdown"))[-20:],
     lambda got: [m["error"]["code"] for m in got] == [-32700]),
    (b"".join(b"X-Line: %d\r\n" % i for i in range(40)) + framed(request(91, "shutdown")),
     lambda got: [m["error"]["code"] for m in got] == [-32700]),
    (framed(request(9, "textDocument/hover", {"textDocument": {"uri": 5}})),
     lambda got: answer(9)(got)["error"]["code"] == -32602),
    (framed(request(10, "textDocument/hover", doc(position={"line": -1, "character": 0}))),
     lambda got: answer(10)(got)["error"]["code"] == -32602),
    (framed(request(11, "textDocument/formatting", {"textDocument": {"uri": "file:///closed.txt"}})),
     lambda got: answer(11)(got)["error"]["code"] == -32602),
    # Brackets that do not balance: no edits, and a message.
    (framed(notify("textDocument/didChange", {
        "textDocument": {"uri": URI, "version": 20},
        "contentChanges": [{"text": "XMLB game {\n   music {\n}\n"}]})),
     lambda got: "left_open" in [d["code"] for d in got[0]["params"]["diagnostics"]]),
    (framed(request(12, "textDocument/formatting", doc(options={}))),
     lambda got: answer(12)(got)["result"] == [] and
     any(m.get("method") == "window/showMessage" for m in got)),
    (framed(request(13, "shutdown")), lambda got: answer(13)(got)["result"] is None),
    (framed(request(14, "textDocument/hover", doc(position={"line": 0, "character": 0}))),
     lambda got: answer(14)(got)["error"]["code"] == -32600),
]


def main():
    vell = sys.argv[1]
    process = subprocess.Popen([vell, "lsp"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    failures = 0
    for number, (sent, expect) in enumerate(TABLE, 1):
        process.stdin.write(sent)
        # A probe that always answers marks where this exchange's answers end.
        probe = {"jsonrpc": "2.0", "id": "probe", "method": "no/probe"}
        process.stdin.write(framed(probe))
        process.stdin.flush()
        got = []
        while True:
            head = b""
            while not head.endswith(b"\r\n\r\n"):
                byte = process.stdout.read(1)
                assert byte, "vell lsp ended early, at exchange %d" % number
                head += byte
            length = int(head.split(b":")[1])
            message = json.loads(process.stdout.read(length))
            if message.get("id") == "probe":
                break
            got.append(message)
        try:
            ok = expect(got)
        except (KeyError, IndexError, StopIteration, TypeError):
            ok = False
        if not ok:
            failures += 1
            print("exchange %d failed: sent %r, got %s" % (number, sent[:120], json.dumps(got)[:600]))
    process.stdin.write(framed(notify("exit", {})))
    process.stdin.close()
    status = process.wait(timeout=30)
    if status != 0:
        failures += 1
        print("vell lsp ended with status %d after shutdown and exit" % status)
    print("%d passed, %d failed" % (len(TABLE) + 1 - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
