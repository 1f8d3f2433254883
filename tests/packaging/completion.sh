#!/usr/bin/env bash
# The bash completion, run in a real bash with bash-completion loaded, offers
# for korvel-check: every option of its --help, the report formats the
# program accepts, files after a file option and as inputs, and nothing after
# an option that takes a number.
#   completion.sh PROGRAM COMPLETION-SCRIPT
set -euo pipefail
. "$(dirname "$0")/helpoptions.sh"
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
script=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
framework=/usr/share/bash-completion/bash_completion
[ -f "$framework" ] || { echo "bash-completion is not installed"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/site"
touch "$work/site/urls.txt" "$work/site/index.html"
mkdir "$work/site/docs"
mkdir "$work/bin"
ln -s "$program" "$work/bin/korvel-check"

# Prints what completing the words would offer, one a line, sorted. The last
# word is the one being completed.
complete_words() {
  (cd "$work/site" && PATH="$work/bin:$PATH" bash --norc --noprofile -c '
    . "$1"; . "$2"; shift 2
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    # bash splits "--format=" into "--format" "=" "" but the line has no blanks
    COMP_LINE="$*"; COMP_LINE=${COMP_LINE// = /=}; COMP_POINT=${#COMP_LINE}
    _korvel_check korvel-check "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}"' _ "$framework" "$script" korvel-check "$@" | sort -u | sed '/^$/d')
}

failures=0
expect() {
  local name=$1 expected=$2 actual=$3
  if [ "$expected" = "$actual" ]; then
    echo "PASS $name"
  else
    echo "FAIL $name"; echo "  expected: $(echo $expected)"; echo "  offered:  $(echo $actual)"
    failures=$((failures + 1))
  fi
}

expect "long options are those of --help" \
  "$(help_options "$program" | grep '^--')" "$(complete_words --)"
expect "short options are those of --help" \
  "$(help_options "$program" | grep -v '^--')" "$(complete_words - | grep -v '^--')"
expect "a prefix narrows the options" \
  "$(help_options "$program" | grep '^--per')" "$(complete_words --per)"

formats=$(complete_words --format '')
expect "-o offers files, as --output does" "$(printf 'docs\nindex.html\nurls.txt')" "$(complete_words -o '')"
expect "--format= offers the same" "$formats" "$(complete_words --format = '')"
# The values the program names when it refuses one, as in "...: text, json
# or csv", one a line, sorted.
accepted_values() {
  "$program" "$1" -bogus- 2>&1 | sed -n "s/.* for $1: //p" | head -1 |
    sed 's/ or /, /g; s/, /\n/g' | sort -u
}
expect "--format offers every format korvel-check accepts" "$(accepted_values --format)" "$formats"
# Every offered format is one the program accepts.
for f in $formats; do
  "$program" --format "$f" --version >/dev/null 2>&1 ||
    { echo "FAIL --format offers '$f', which korvel-check refuses"; failures=$((failures + 1)); }
done
methods=$(complete_words --method '')
for m in $methods; do
  "$program" --method "$m" --version >/dev/null 2>&1 ||
    { echo "FAIL --method offers '$m', which korvel-check refuses"; failures=$((failures + 1)); }
done
expect "--method offers head, get and both" "$(printf 'get\nhead\nhead,get')" "$methods"
expect "--color offers what it accepts" "$(accepted_values --color)" "$(complete_words --color '')"

expect "a file option offers files and folders" "$(printf 'docs\nindex.html\nurls.txt')" "$(complete_words --file '')"
# Every option whose value --help writes with FILE (FILE|URL, URL|FILE too)
# offers files, however long its name and value are.
for option in $(LC_ALL=C "$program" --help | sed -nE 's/^ {2,6}(-[A-Za-z0-9], )?(--[a-z0-9-]+) [^ ]*FILE.*/\2/p'); do
  expect "$option offers files and folders" "$(printf 'docs\nindex.html\nurls.txt')" "$(complete_words "$option" '')"
done
expect "a file is completed from its start" "urls.txt" "$(complete_words -f u)"
expect "an input may be a file" "index.html" "$(complete_words https://example.org/ i)"
expect "a number is not completed" "" "$(complete_words --jobs '')"

[ "$failures" -eq 0 ]
