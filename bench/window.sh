#!/usr/bin/env bash
# The window's own costs, each beside its goal or baseline:
#  - "Open text file with URLs" on a 1,000,000-line file: time and peak memory
#    (goals: under 1 s, under 300 MB), then "Select OK" over every row and a
#    scroll to the last row;
#  - a check run of 10,000 rows against a fast local server beside the same
#    10,000 requests of the bare component (goal: the window adds under 20%).
# Run by bench/run, which builds Release into $KORVEL_BENCH_BUILD.
set -euo pipefail
bin="$KORVEL_BENCH_BUILD/bench/link/korvel_bench_window"
urls="$KORVEL_BENCH_OUT/window-urls.txt"
lines=1000000
requests=10000

if [ "$(wc -l <"$urls" 2>/dev/null || echo 0)" -ne $lines ]; then
  awk -v n=$lines 'BEGIN { for (i = 0; i < n; i++) printf "http://host%d.example/dir/page%d.html\r\n", i % 977, i }' >"$urls"
fi
get() { sed -n "s/^$1=//p" <<<"$2"; }

load=$("$bin" load "$urls")
awk -v rows="$(get rows "$load")" -v s="$(get load_s "$load")" -v rss="$(get peak_rss_mb "$load")" \
    -v before="$(get rss_before_mb "$load")" -v sel="$(get select_s "$load")" \
    -v scroll="$(get scroll_s "$load")" 'BEGIN {
  printf "load %d-line URL file into the list: %.3f s   goal 1 s     ratio %.2f\n", rows, s, s / 1
  printf "peak memory after the load:          %.0f MB   goal 300 MB  ratio %.2f (window alone: %.0f MB)\n", rss, rss / 300, before
  printf "Select OK over %d rows:         %.3f s\n", rows, sel
  printf "scroll to the last row:              %.4f s\n", scroll
}'

run=$("$bin" run $requests)
awk -v n="$(get requests "$run")" -v bare="$(get bare_s "$run")" -v win="$(get run_s "$run")" 'BEGIN {
  printf "bare component, %d HEAD requests:  %.0f req/s\n", n, n / bare
  printf "check run in the window, %d rows:  %.0f rows/s   ratio to bare %.2f (goal under 1.20)\n", n, n / win, win / bare
}'
