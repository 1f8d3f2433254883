#!/usr/bin/env bash
# Anchor scanning and line loading, each figure beside its baseline.
#  - ScanAnchorLinks over a generated 200 MB page, against
#    grep -o -i '<a href' | wc -l finding the same pattern in the same file;
#  - loading a 1,000,000-line URL file through LineBuffer, against wc -l on
#    the same file and against the goals (1 s, 300 MB).
# Run by bench/run, which builds Release into $KORVEL_BENCH_BUILD.
set -euo pipefail
bin="$KORVEL_BENCH_BUILD/bench/harvest/korvel_bench_harvest"
out="$KORVEL_BENCH_OUT"
page="$out/scan-page.htm"
urls="$out/scan-urls.txt"
page_mb=200
url_lines=1000000

[ "$(stat -c %s "$page" 2>/dev/null || echo 0)" -ge $((page_mb * 1000000)) ] || "$bin" gen-page "$page" "$page_mb"
[ -s "$urls" ] || "$bin" gen-urls "$urls" "$url_lines"
cat "$page" "$urls" >/dev/null # both files in the page cache, for every contender alike

now() { date +%s.%N; }
# Best of two runs of a command: seconds in $best_s, its output in $best_out.
best_of_two() {
  local start end took
  best_s=""
  for _ in 1 2; do
    start=$(now); best_out=$("$@"); end=$(now)
    took=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')
    if [ -z "$best_s" ] || awk -v t="$took" -v b="$best_s" 'BEGIN { exit !(t < b) }'; then best_s=$took; fi
  done
}
grep_count() { LC_ALL=C grep -o -i '<a href' "$page" | wc -l; }
wc_lines() { wc -l <"$urls"; }
get() { sed -n "s/^$1=//p" <<<"$2"; }

ours=$("$bin" scan "$page")
best_of_two grep_count; grep_s=$best_s; grep_found=$best_out
bytes=$(get bytes "$ours")

awk -v bytes="$bytes" -v links="$(get links "$ours")" -v found="$grep_found" \
    -v warm="$(get scan_s "$ours")" -v cold="$(get scan_cold_s "$ours")" \
    -v e2e="$(get end_to_end_s "$ours")" -v load="$(get load_s "$ours")" \
    -v g="$grep_s" -v fresh="$(get fresh_memory_mbps "$ours")" 'BEGIN {
  mb = bytes / 1e6; gm = mb / g
  printf "page: %.0f MB; ScanAnchorLinks finds %d links, grep finds %d pattern matches\n", mb, links, found
  printf "%-44s %8.0f MB/s   grep -o -i: %6.0f MB/s   ratio %5.1fx\n", "scan, in memory (best of 5 warm passes)", mb / warm, gm, (mb / warm) / gm
  printf "%-44s %8.0f MB/s   grep -o -i: %6.0f MB/s   ratio %5.1fx\n", "scan, first pass (results in fresh memory)", mb / cold, gm, (mb / cold) / gm
  printf "%-44s %8.0f MB/s   grep -o -i: %6.0f MB/s   ratio %5.1fx\n", "read file + page text + scan", mb / e2e, gm, (mb / e2e) / gm
  printf "  (of which reading the file and its page text: %.2f s; this machine maps fresh memory at %.0f MB/s)\n", load, fresh
}'

load=$("$bin" load "$urls")
best_of_two wc_lines; wc_s=$best_s
awk -v lines="$(get lines "$load")" -v t="$(get load_s "$load")" -v lt="$(get lines_s "$load")" \
    -v rss="$(get peak_rss_mb "$load")" -v w="$wc_s" 'BEGIN {
  total = t + lt
  printf "LineBuffer, %d-line URL file, load + lines(): %.3f s   wc -l: %.3f s (%.1fx its time)   goal 1 s: %.2f of it\n", lines, total, w, total / w, total / 1.0
  printf "LineBuffer, %d-line URL file, peak RSS:        %.0f MB   goal 300 MB: %.2f of it\n", lines, rss, rss / 300
}'
