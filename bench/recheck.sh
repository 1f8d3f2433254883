#!/usr/bin/env bash
# What the second chance costs when nothing fails: korvel-check on a page of
# 5,000 links, all fine, to 10 loopback hosts (127.0.0.41 to 127.0.0.50) of
# our bench server, answering at once; with the second chance (the default,
# its 5 s pause) beside --no-recheck in the same run. Each figure is the best
# of 5 runs, the two taking turns. Prints the times and the ratio of each to
# --no-recheck's: a pause waited for nothing would show as 5 s more.
# Run by bench/run, which builds Release into $KORVEL_BENCH_BUILD.
set -euo pipefail
check="$KORVEL_BENCH_BUILD/src/cli/korvel-check"
server="$KORVEL_BENCH_BUILD/bench/cli/korvel_bench_cli_server"
run=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$run"
}
trap cleanup EXIT

n=5000
{
  echo "<html><body>"
  for i in $(seq 0 $((n - 1))); do echo "<a href=\"http://127.0.0.$((41 + i % 10)):{port}/l/$i\">$i</a>"; done
  echo "</body></html>"
} >"$run/page.html"
"$server" "$run/port" 127.0.0.41 10 0 "$run/page.html" &
pids+=($!)
for _ in $(seq 100); do [ -s "$run/port" ] && break; sleep 0.05; done
port=$(cat "$run/port")
page="http://127.0.0.41:$port/page.html"

now() { date +%s.%N; }
declare -A best=()
best_in_turns() {
  local f start end took
  for f in "$@"; do best[$f]=""; done
  for _ in 1 2 3 4 5; do
    for f in "$@"; do
      start=$(now); "$f" >/dev/null 2>&1 || true; end=$(now)
      took=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')
      if [ -z "${best[$f]}" ] || awk -v t="$took" -v b="${best[$f]}" 'BEGIN { exit !(t < b) }'; then best[$f]=$took; fi
    done
  done
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

with_recheck() { "$check" --no-progress --page "$page"; }
without_recheck() { "$check" --no-progress --no-recheck --page "$page"; }
# The run did the work: every link checked, all fine.
verdicts=$("$check" --no-progress --format csv --page "$page" | awk -F, 'NR > 1 { c[$2]++ } END { printf "%d ok, %d broken", c["ok"], c["broken"] }')
best_in_turns with_recheck without_recheck
echo "nothing fails: $((n + 1)) URLs ($verdicts)"
printf "  %-44s %7.3f s  %s\n" "korvel-check --no-recheck" "${best[without_recheck]}" "1.00"
printf "  %-44s %7.3f s  %s\n" "korvel-check (second chance, 5 s pause)" "${best[with_recheck]}" \
  "$(ratio "${best[with_recheck]}" "${best[without_recheck]}")"
echo "  (ratio to --no-recheck: the second chance costs nothing when it is 1.00 within noise)"
