"""The language server on one large text source: the processor time `vell lsp`
spends from one typed character to its diagnostics, its peak memory beside
the text's size, and how many analyses a burst of keystrokes sent at once
costs (each burst's changes are merged before one analysis).

Linux only (reads /proc). usage: python3 bench/lsp_keystroke_bench.py VELL [MB] [BURST]"""
import json
import os
import subprocess
import sys
import time

from lsp_bench import framed, open_in_server, read_message


def source(megabytes):
    """lsp_bench's shape (groups 3 levels deep, a slip every 50 groups), grown to the size."""
    parts = ["XMLB game {\n"]
    size = len(parts[0])
    n = 0
    while size < megabytes << 20:
        height = "      height=%d;" % (n % 90) if n % 50 == 0 else "      height = %d ;" % (n % 90)
        block = "\n".join(["   level%d {" % n, "   name = Level %d ;" % n, "      room {",
                           "      width = %d ;" % (n * 7 % 300), height, "      }", "", "   }", ""]) + "\n"
        parts.append(block)
        size += len(block)
        n += 1
    parts.append("}\n")
    return "".join(parts)


def processor_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def memory_mb(pid, field):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024
    return 0.0


def until_diagnostics(stream, version):
    """Reads until the diagnostics of `version`; how many diagnostics messages came."""
    count = 0
    while True:
        message = read_message(stream)
        if message.get("method") == "textDocument/publishDiagnostics":
            count += 1
            if message["params"].get("version") == version:
                return count, message


def main():
    vell = sys.argv[1]
    megabytes = int(sys.argv[2]) if len(sys.argv) > 2 else 32
    burst = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    text = source(megabytes)
    lines = text.count("\n")
    uri = "file:///large.txt"
    server, send = open_in_server(vell, uri, text)
    until_diagnostics(server.stdout, 1)
    open_peak = memory_mb(server.pid, "VmHWM")
    # From here the peak is the keystrokes' own (writing 5 resets it).
    with open("/proc/%d/clear_refs" % server.pid, "w") as f:
        f.write("5")

    def keystroke(version):
        line = lines // 2
        return {"jsonrpc": "2.0", "method": "textDocument/didChange", "params": {
            "textDocument": {"uri": uri, "version": version},
            # A space typed, then taken away again.
            "contentChanges": [{"range": {"start": {"line": line, "character": 0},
                                          "end": {"line": line, "character": version % 2}},
                                "text": " " if version % 2 == 0 else ""}]}}

    times = []
    for version in range(2, 7):
        before = processor_seconds(server.pid)
        send(keystroke(version))
        _, published = until_diagnostics(server.stdout, version)
        times.append(processor_seconds(server.pid) - before)
    # A burst: every keystroke written before the server has analysed the first.
    first = 7
    burst_bytes = b"".join(framed(keystroke(v)) for v in range(first, first + burst))
    before = processor_seconds(server.pid)
    start = time.perf_counter()
    server.stdin.write(burst_bytes)
    server.stdin.flush()
    analyses, _ = until_diagnostics(server.stdout, first + burst - 1)
    burst_seconds = processor_seconds(server.pid) - before
    burst_wall = time.perf_counter() - start
    peak = memory_mb(server.pid, "VmHWM")
    resident = memory_mb(server.pid, "VmRSS")
    send({"jsonrpc": "2.0", "id": 2, "method": "shutdown"})
    read_message(server.stdout)
    send({"jsonrpc": "2.0", "method": "exit"})
    server.wait(timeout=60)

    size = len(text) / (1 << 20)
    print("| text | lines | keystroke: processor (min / max of 5) | peak RSS opening it "
          "| peak RSS over the keystrokes | RSS at the end "
          "| %d keystrokes at once: diagnostics sent, processor, wall |" % burst)
    print("|---|---|---|---|---|---|---|")
    print("| %.0f MB | %d | %.2f s / %.2f s | %.0f MB (%.1fx) | %.0f MB (%.1fx) | %.0f MB (%.1fx) "
          "| %d, %.2f s, %.2f s |"
          % (size, lines, min(times), max(times), open_peak, open_peak / size, peak, peak / size,
             resident, resident / size, analyses, burst_seconds, burst_wall))
    print("diagnostics in the last answer: %d" % len(published["params"]["diagnostics"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
