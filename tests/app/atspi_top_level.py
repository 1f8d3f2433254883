#!/usr/bin/python3
"""Reads the desktop over the accessibility bus, as a screen reader does, and
checks the program's top level: its role must be "frame" and its name TITLE,
with the pages and a button of the first page reachable below it.
Usage: atspi_top_level.py TITLE"""
import sys
import time

import pyatspi

title = sys.argv[1]


def find_top_level():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        for child in app:
            if child is not None and child.name == title:
                return child
    return None


def descendants(node, depth=0):
    if node is None or depth > 12:
        return
    yield node
    for child in node:
        yield from descendants(child, depth + 1)


top = None
deadline = time.monotonic() + 20
while top is None and time.monotonic() < deadline:
    top = find_top_level()
    if top is None:
        time.sleep(0.2)

if top is None:
    apps = [(a.name, [(c.name, c.getRoleName()) for c in a if c is not None])
            for a in pyatspi.Registry.getDesktop(0) if a is not None]
    print(f"no top level named {title!r} on the bus; seen: {apps}")
    sys.exit(1)

failures = []
if top.getRoleName() != "frame":
    failures.append(f"top level role is {top.getRoleName()!r}, not 'frame'")
found = {(n.getRoleName(), n.name) for n in descendants(top)}
for wanted in [("page tab", "Check links"), ("page tab", "About"),
               ("push button", "Check above URLs")]:
    if wanted not in found:
        failures.append(f"{wanted[0]} {wanted[1]!r} not reachable below the top level")

print(f"top level: role {top.getRoleName()!r}, name {top.name!r}")
for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
