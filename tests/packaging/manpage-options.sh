#!/usr/bin/env bash
# The manual page documents exactly the options the program's --help lists:
# every option named on a tag line of the page (an option's heading in
# OPTIONS or INPUTS) against the options of --help.
#   manpage-options.sh PROGRAM PAGE
set -euo pipefail
. "$(dirname "$0")/helpoptions.sh"
program=$1 page=$2

# Rendered wide, a tag line starts at the indent of 7 with the option.
documented=$(LC_ALL=C.UTF-8 MANWIDTH=250 man -l -E ascii "$page" 2>/dev/null | col -bx | awk '
  /^[A-Z]/ { section = $0 }
  (section == "INPUTS" || section == "OPTIONS") && /^       -/ {
    n = split($0, words, /[ ,]+/)
    # "--fix=diff" is --fix with its value
    for (i = 1; i <= n; i++) if (words[i] ~ /^--?[A-Za-z0-9]/) { sub(/=.*/, "", words[i]); print words[i] }
  }' | sort -u)
listed=$(help_options "$program")

if [ "$documented" != "$listed" ]; then
  echo "options in --help but not on the manual page:"
  comm -13 <(echo "$documented") <(echo "$listed") | sed 's/^/  /'
  echo "options on the manual page but not in --help:"
  comm -23 <(echo "$documented") <(echo "$listed") | sed 's/^/  /'
  exit 1
fi
echo "$(echo "$listed" | wc -l) options agree"
