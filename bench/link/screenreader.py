#!/usr/bin/python3
"""Stands in for a screen reader during a benchmark: listens on the
accessibility bus for the object and focus events a screen reader listens
for, so that the program sends them, and counts what arrives. Touches READY
once listening; on SIGTERM prints the number of events received and ends.
Usage: screenreader.py READY"""
import signal
import sys

import pyatspi
from gi.repository import GLib

received = 0


def on_event(event):
    global received
    received += 1


def stop():
    pyatspi.Registry.stop()
    return GLib.SOURCE_REMOVE


pyatspi.Registry.registerEventListener(
    on_event, "object:state-changed", "object:property-change",
    "object:children-changed", "object:visible-data-changed",
    "object:active-descendant-changed", "object:text-changed", "focus:")
GLib.unix_signal_add(GLib.PRIORITY_HIGH, signal.SIGTERM, stop)
open(sys.argv[1], "w").close()
pyatspi.Registry.start()
print(f"events={received}")
