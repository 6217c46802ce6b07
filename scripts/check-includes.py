#!/usr/bin/env python3
"""Checks that the folders include each other one way only.

app -> pages (account, reports, social) -> common -> device -> service, store
-> platform; nothing includes app/ but app/SessionState.h (plain data).
The day-record format is plain C++ shared by sim/ and server/, which never
include each other. Prints every include that goes the wrong way and any
cycle between folders; exits 1 when there is one.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
PAGES = {"account", "reports", "social"}
LOWER = {
    "platform": set(),
    "store": {"platform"},
    "service": {"platform"},
    "device": {"platform", "store", "service"},
    "common": {"platform", "store", "service", "device"},
    "account": {"platform", "store", "service", "device", "common"},
    "reports": {"platform", "store", "service", "device", "common"},
    "social": {"platform", "store", "service", "device", "common"},
    "app": {"platform", "store", "service", "device", "common"} | PAGES,
    "dayrecord": set(),
    "sim": {"dayrecord", "device", "platform"},
    "server": {"dayrecord", "platform"},
    "demo": {"platform", "store", "service", "device", "common", "app", "dayrecord", "sim", "server"} | PAGES,
}
ANYONE_MAY_INCLUDE = {"app/SessionState.h"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/([^"]+)"')
QT = re.compile(r"^\s*#\s*include\s+<Q")


def folder_of(path):
    parts = path.relative_to(ROOT).parts
    return parts[1] if parts[0] == "src" else parts[0]


def sources():
    for top in ["src", "dayrecord", "sim", "server", "demo"]:
        for path in sorted((ROOT / top).rglob("*")):
            if path.suffix in (".h", ".cpp"):
                yield path


def main():
    problems = []
    edges = {}
    for path in sources():
        here = folder_of(path)
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            where = f"{path.relative_to(ROOT)}:{number}"
            if here == "dayrecord" and QT.match(line):
                problems.append(f"{where}: the day-record format stays free of Qt")
            match = INCLUDE.match(line)
            if not match:
                continue
            there, name = match.groups()
            if there == here or f"{there}/{name}" in ANYONE_MAY_INCLUDE:
                continue
            edges.setdefault(here, set()).add(there)
            if there not in LOWER.get(here, set()):
                problems.append(f"{where}: {here}/ may not include {there}/{name}")

    # Cycles among the folders as they are, whatever the table says.
    state = {}

    def visit(node, trail):
        state[node] = "open"
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == "open":
                problems.append("folder cycle: " + " -> ".join(trail[trail.index(nxt):] + [nxt]))
            elif nxt not in state:
                visit(nxt, trail + [nxt])
        state[node] = "done"

    for node in sorted(edges):
        if node not in state:
            visit(node, [node])

    for problem in problems:
        print(problem)
    if problems:
        return 1
    print("includes: every folder depends one way; no folder cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
