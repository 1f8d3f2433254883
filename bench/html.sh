#!/usr/bin/env bash
# The HTML tokenizer's speed on one core, beside grep on the same files:
#  - over a real documentation site: git's HTML manual pages from git-doc;
#  - over 2,000 generated pages (about 117 MB) as a static site would have.
# Each figure is printed beside LC_ALL=C grep -o '<[aA] [hH][rR][eE][fF]'
# over the same files, piped to wc -l (into /dev/null, grep could stop at
# the first match), and beside the goal of 500 MB/s. Times are CPU time on
# one core, the best of several runs.
# Run by bench/run, which builds Release into $KORVEL_BENCH_BUILD.
set -euo pipefail
bin="$KORVEL_BENCH_BUILD/bench/html/korvel_bench_html"
out="$KORVEL_BENCH_OUT"
generated="$out/html-pages"
pages=2000
goal=500

if [ "$(find "$generated" -name '*.html' 2>/dev/null | wc -l)" -ne $pages ]; then
  rm -rf "$generated"
  mkdir -p "$generated"
  "$bin" gen-pages "$generated" $pages
fi

# Best of two runs of a command, in CPU seconds (user + system) of the
# command and its children, as the program counts its own: on a machine
# shared with other work, wall time would measure the neighbours.
# Seconds in $best_s, the command's output in $best_out.
best_of_two() {
  local took cpu
  best_s=""
  for _ in 1 2; do
    cpu=$( { TIMEFORMAT='%3U %3S'; time "$@" >"$out/html-grep.out"; } 2>&1 )
    best_out=$(cat "$out/html-grep.out")
    took=$(awk -v t="$cpu" 'BEGIN { split(t, p, " "); printf "%.4f", p[1] + p[2] }')
    if [ -z "$best_s" ] || awk -v t="$took" -v b="$best_s" 'BEGIN { exit !(t < b) }'; then best_s=$took; fi
  done
}
get() { sed -n "s/^$1=//p" <<<"$2"; }

# One set of pages: NAME LISTFILE
measure() {
  local name=$1 list=$2
  local -a files
  mapfile -t files <"$list"
  cat "${files[@]}" >/dev/null # in the page cache, for every contender alike
  grep_count() { LC_ALL=C grep -ho '<[aA] [hH][rR][eE][fF]' "${files[@]}" | wc -l; }
  local ours
  ours=$("$bin" tokenize "$list")
  best_of_two grep_count
  awk -v name="$name" -v files="$(get files "$ours")" -v bytes="$(get bytes "$ours")" \
      -v anchors="$(get anchors_with_href "$ours")" -v links="$(get links "$ours")" \
      -v found="$best_out" -v g="$best_s" -v goal=$goal \
      -v tags="$(get tokenize_s "$ours")" -v text="$(get tokenize_text_s "$ours")" \
      -v read="$(get read_links_s "$ours")" 'BEGIN {
    mb = bytes / 1e6; gm = mb / g
    printf "%s: %d pages, %.1f MB; the tokenizer finds %d <a> with href (%d links of every kind), grep %d pattern matches\n", name, files, mb, anchors, links, found
    printf "  %-40s %7.0f MB/s   grep -o: %5.0f MB/s   ratio %5.2fx   goal %d MB/s: %4.2fx\n", "tokenizer, tags (best of 5)", mb / tags, gm, (mb / tags) / gm, goal, (mb / tags) / goal
    printf "  %-40s %7.0f MB/s   grep -o: %5.0f MB/s   ratio %5.2fx   goal %d MB/s: %4.2fx\n", "tokenizer, tags and text", mb / text, gm, (mb / text) / gm, goal, (mb / text) / goal
    printf "  %-40s %7.0f MB/s   grep -o: %5.0f MB/s   ratio %5.2fx\n", "readHtmlLinks: links, lines, columns", mb / read, gm, (mb / read) / gm
  }'
}

echo "one core; CPU time, best of several runs; load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
gitdoc=/usr/share/doc/git/html
if [ -d "$gitdoc" ]; then
  find -L "$gitdoc" -name '*.html' | sort >"$out/html-gitdoc.list"
  measure "git-doc" "$out/html-gitdoc.list"
else
  echo "git-doc: unavailable ($gitdoc missing; scripts/install-deps installs git-doc)"
fi
find "$generated" -name '*.html' | sort >"$out/html-generated.list"
measure "generated" "$out/html-generated.list"
