#!/usr/bin/env bash
# Starts the built program in a real X server with the accessibility bus
# running and the bridge asked for, as a screen reader would, and reads its
# top level over D-Bus: it must be a "frame" named "Korvel Link Checker" with
# the pages and controls below it. Exits 77 (skipped) with the reason when a
# part of the accessibility stack is missing or the bus cannot start.
# Usage: atspi_window.sh PROGRAM
set -euo pipefail
program=$(readlink -f "$1")
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIP: $*"; exit 77; }

command -v xvfb-run >/dev/null || skip "xvfb-run is not installed"
command -v dbus-run-session >/dev/null || skip "dbus-run-session is not installed"
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi2-core (the accessibility bus) is not installed"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"

unset QT_QPA_PLATFORM QT_ACCESSIBILITY QT_LINUX_ACCESSIBILITY_ALWAYS_ON
workdir=$(mktemp -d)
trap 'rm -rf "$workdir"' EXIT
cd "$workdir"

xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- bash -c '
  program=$1; reader=$2
  # Asking the session bus for the accessibility bus starts it; turning it
  # on is what a screen reader does, and what makes the program expose itself.
  if ! dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
       org.a11y.Bus.GetAddress >/dev/null 2>err.txt; then
    echo "SKIP: the accessibility bus cannot start: $(cat err.txt)"; exit 77
  fi
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled \
    variant:boolean:true >/dev/null
  "$program" & pid=$!
  status=0
  /usr/bin/python3 "$reader" "Korvel Link Checker" || status=$?
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  exit $status
' atspi "$program" "$here/atspi_top_level.py"
