#!/usr/bin/env bash
# Every manual page renders with no warning from man and groff, as lintian
# reads them.
#   manpages-render.sh FOLDER
set -euo pipefail
status=0
for page in "$1"/*.[1-8]; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "FAIL $(basename "$page")"; echo "$warnings"; status=1
  else
    echo "PASS $(basename "$page")"
  fi
done
exit $status
