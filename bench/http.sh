#!/usr/bin/env bash
# The HTTP component's speed, each figure beside its baseline:
#  - N sequential HEAD requests to a fast local server through THttpClient,
#    beside the same N done by curl in one process (HTTP/1.0, header and body
#    each written to a file per request); requests per second and the ratio of
#    the time per request (ours / curl; at most 1.0 is the goal). Once with an
#    answer that ends at the server's close, which both must read to, and once
#    with "Content-Length: 0", at which curl may stop while we read on to the
#    close, as the component must;
#  - the CPU time of one request that waits 2 s on a stalled server (goal: an
#    idle wait costs under 1% of a core).
# Run by bench/run, which builds Release into $KORVEL_BENCH_BUILD.
set -euo pipefail
bin="$KORVEL_BENCH_BUILD/bench/http/korvel_http_bench"
n=${KORVEL_HTTP_REQUESTS:-2000}
rounds=3
work=$(mktemp -d)
servers=()
cleanup() {
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

now() { date +%s.%N; }
# Starts a server ("serve" arguments after the port file); its port in $port.
start_server() {
  local portfile="$work/port$#$*"
  portfile=${portfile// /_}
  "$bin" serve "$portfile" "$@" &
  servers+=($!)
  for _ in $(seq 100); do [ -s "$portfile" ] && break; sleep 0.05; done
  port=$(cat "$portfile")
}
# Seconds of the fastest of $rounds runs of a command, in $best_s.
best_of() {
  local start end took
  best_s=""
  for _ in $(seq $rounds); do
    start=$(now); "$@" >/dev/null; end=$(now)
    took=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')
    if [ -z "$best_s" ] || awk -v t="$took" -v b="$best_s" 'BEGIN { exit !(t < b) }'; then best_s=$took; fi
  done
}
# curl's config for n HEAD requests, each with its own header and body file
# (the same two names every time, as the component's).
curl_config() {
  for i in $(seq "$n"); do
    [ "$i" -gt 1 ] && echo next
    printf 'url = "http://127.0.0.1:%s/"\nhttp1.0\nrequest = "HEAD"\nsilent\n' "$1"
    printf 'dump-header = "%s/curl/Head.txt"\noutput = "%s/curl/Body.htm"\n' "$work" "$work"
  done
}
ours() { (cd "$work/ours" && "$bin" heads "http://127.0.0.1:$1/" "$n"); }
mkdir -p "$work/curl" "$work/ours"

for variant in close length; do
  if [ $variant = close ]; then start_server; label="answer ends at the close"; else start_server length; label="answer has Content-Length: 0"; fi
  curl_config "$port" >"$work/curl.cfg"
  best_of curl --fail -K "$work/curl.cfg"; curl_s=$best_s
  best_of ours "$port"; ours_s=$best_s
  awk -v n="$n" -v o="$ours_s" -v c="$curl_s" -v l="$label" 'BEGIN {
    printf "%d HEAD requests, %-30s THttpClient %6.0f req/s   curl %6.0f req/s   ratio %.2f (goal <= 1.00)\n", n, l ":", n / o, n / c, o / c
  }'
done

start_server stall
idle=$("$bin" stalled "http://127.0.0.1:$port/" 2)
awk -v cpu="${idle% *}" -v wall="${idle#* }" 'BEGIN {
  printf "one request waiting %.1f s on a stalled server: CPU %.1f ms = %.3f%% of a core (goal < 1%%)\n", wall, cpu * 1000, 100 * cpu / wall
}'
