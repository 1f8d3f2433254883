#!/usr/bin/env bash
# Starts the built program in a real X server, waits for its window titled
# "Korvel Link Checker", saves a screenshot and ends the program.
# Usage: smoke_x11.sh PROGRAM SCREENSHOT.png
set -euo pipefail
program=$1
screenshot=$2
unset QT_QPA_PLATFORM
workdir=$(mktemp -d)
trap 'rm -rf "$workdir"' EXIT
cd "$workdir"

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  program=$1; screenshot=$2
  "$program" & pid=$!
  found=""
  for _ in $(seq 150); do
    if xwininfo -root -tree | grep -q "\"Korvel Link Checker\""; then found=1; break; fi
    sleep 0.1
  done
  if [ -z "$found" ]; then echo "no window titled Korvel Link Checker"; kill "$pid"; exit 1; fi
  sleep 1
  import -window root "$screenshot"
  kill -TERM "$pid"
  wait "$pid" || true
  echo "window seen; screenshot in $screenshot"
' smoke "$program" "$screenshot"
