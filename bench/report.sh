#!/usr/bin/env bash
# The reports for people on a large real site: Python's documentation as
# Debian ships it (python3-doc), served by nginx on 127.0.0.1 and crawled by
# korvel-check --recurse --check-fragments, the links off the site skipped
# (--exclude), so that nothing leaves the machine. Its broken links repeat:
# a missing changelog linked with about a thousand fragments, from many pages.
# For the HTML report: its size (goal: at most 2 MB) and the time headless
# Chromium takes to open and draw it (--screenshot; goal: within 2 s), beside
# the same of the report that $baseline's korvel-check writes for the same
# crawl, built from this repository's history once (git archive) and kept
# in the output folder. Chromium's own start, on an empty page, is shown
# beside them: it is part of each figure. Then the Markdown report's size
# (goal: under 1 MiB, a GitHub job summary's limit) beside the baseline's,
# and whether it says what it left out.
# Run by bench/run, which builds Release into $KORVEL_BENCH_BUILD.
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
check="$KORVEL_BENCH_BUILD/src/cli/korvel-check"
# The last commit whose html and markdown reports listed every place of every
# URL: the baseline.
baseline=5610953
out="$KORVEL_BENCH_OUT/report"
run="$out/run"
rm -rf "$run"
mkdir -p "$run/nginx"
chmod 755 "$KORVEL_BENCH_OUT" "$out" "$run"
cleanup() {
  [ -f "$run/nginx/nginx.pid" ] && kill "$(cat "$run/nginx/nginx.pid")" 2>/dev/null || true
}
trap cleanup EXIT

apt_missing=()
for p in nginx-light python3-doc chromium time; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || apt_missing+=("$p")
done
if [ ${#apt_missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${apt_missing[@]}"; } >/dev/null 2>&1 || true
fi
docs=$(readlink -f /usr/share/doc/python3/html 2>/dev/null || true)
for need in nginx chromium; do
  if ! command -v "$need" >/dev/null; then
    echo "  unavailable: $need could not be installed"
    exit 0
  fi
done
if [ -z "$docs" ] || [ ! -f "$docs/index.html" ]; then
  echo "  unavailable: Debian package python3-doc could not be installed"
  exit 0
fi

# --- the baseline's korvel-check ----------------------------------------------
old="$out/baseline-$baseline/build/src/cli/korvel-check"
if [ ! -x "$old" ]; then
  rm -rf "$out/baseline-$baseline"
  mkdir -p "$out/baseline-$baseline/src"
  if git -C "$root" archive "$baseline" 2>/dev/null | tar -x -C "$out/baseline-$baseline/src"; then
    { cmake -S "$out/baseline-$baseline/src" -B "$out/baseline-$baseline/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DKORVEL_BUILD_WINDOW=OFF -DBUILD_TESTING=OFF && ninja -C "$out/baseline-$baseline/build" korvel-check; } \
      >"$out/baseline-$baseline/build.log" 2>&1 || true
  fi
fi
[ -x "$old" ] || old=""

# --- the site -------------------------------------------------------------------
port=""
while [ -z "$port" ]; do
  port=$((20000 + RANDOM % 30000))
  ! ss -ltn | awk '{print $4}' | grep -q ":$port\$" || port=""
done
cat >"$run/nginx/nginx.conf" <<CONF
worker_processes 1;
error_log $run/nginx/error.log;
pid $run/nginx/nginx.pid;
events { worker_connections 4096; }
http {
  include /etc/nginx/mime.types;
  default_type application/octet-stream;
  access_log off;
  client_body_temp_path $run/nginx; proxy_temp_path $run/nginx; fastcgi_temp_path $run/nginx;
  uwsgi_temp_path $run/nginx; scgi_temp_path $run/nginx;
  keepalive_requests 1000000;
  server { listen 127.0.0.1:$port; root $docs; }
}
CONF
if ! nginx -c "$run/nginx/nginx.conf" 2>"$run/nginx/start.err"; then
  echo "  unavailable: nginx did not start: $(head -1 "$run/nginx/start.err")"
  exit 0
fi
url="http://127.0.0.1:$port/index.html"
# The pages link to real hosts; nothing may look their names up.
export RES_OPTIONS=attempts:0

# report PROGRAM FORMAT FILE: the crawl's report in FORMAT, written to FILE.
report() {
  "$1" --no-progress --recurse --check-fragments --exclude "^(?!http://127\\.0\\.0\\.1:$port/)" \
    --format "$2" --output "$3" "$url" 2>"$3.err" || true
}

# drawn FILE: the shortest of three headless Chromium runs that open FILE and
# draw it into a screenshot, in seconds, in $drawn_s.
sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)
drawn() {
  local best="" took profile
  for _ in 1 2 3; do
    profile=$(mktemp -d "$run/profile.XXXXXX")
    /usr/bin/time -f "%e" -o "$run/chromium.time" timeout 120 chromium --headless --disable-gpu --no-first-run \
      --disable-background-networking --disable-component-update --disable-sync "${sandbox[@]}" \
      --host-resolver-rules="MAP * ~NOTFOUND" --user-data-dir="$profile" --window-size=1280,900 \
      --screenshot="$run/shot.png" "file://$1" >/dev/null 2>"$run/chromium.err" || true
    took=$(tail -1 "$run/chromium.time")
    rm -rf "$profile"
    if [ -z "$best" ] || awk -v t="$took" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$took; fi
  done
  drawn_s=$best
}
mb() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.2f", b / 1e6 }'; }

report "$check" html "$run/new.html"
report "$check" markdown "$run/new.md"
if [ -n "$old" ]; then
  report "$old" html "$run/old.html"
  report "$old" markdown "$run/old.md"
fi
summary=$(grep -o '^\*\*korvel-check\*\*: .*' "$run/new.md" | sed 's/\*//g')
echo "  Python $(basename "$(dirname "$docs")" | sed 's/^python//') documentation ($(find "$docs" -name '*.html' | wc -l) HTML pages), --recurse --check-fragments: ${summary#korvel-check: }"
echo '<!DOCTYPE html><title>empty</title>' >"$run/empty.html"
drawn "$run/empty.html"
empty_s=$drawn_s
printf "  %-36s %10s %14s\n" "" "size MB" "drawn in s"
printf "  %-36s %10s %14s\n" "Chromium's start, an empty page" "-" "$empty_s"
drawn "$run/new.html"
new_s=$drawn_s new_mb=$(mb "$run/new.html")
printf "  %-36s %10s %14s\n" "html report" "$new_mb" "$new_s"
if [ -n "$old" ]; then
  drawn "$run/old.html"
  old_s=$drawn_s old_mb=$(mb "$run/old.html")
  printf "  %-36s %10s %14s\n" "html report of $baseline (baseline)" "$old_mb" "$old_s"
  awk -v n="$new_mb" -v o="$old_mb" -v ns="$new_s" -v os="$old_s" 'BEGIN {
    printf "  html report vs the baseline: %.1f x smaller, drawn %.1f x sooner\n", (n > 0 ? o / n : 0), (ns > 0 ? os / ns : 0) }'
else
  echo "  html report of $baseline (baseline): unavailable (it could not be built from this repository's history)"
fi
awk -v n="$new_mb" -v s="$new_s" 'BEGIN {
  printf "  goals: at most 2 MB (%s), drawn within 2 s (%s)\n", (n <= 2 ? "met" : "missed"), (s <= 2 ? "met" : "missed") }'
md_kib=$(awk -v b="$(stat -c %s "$run/new.md")" 'BEGIN { printf "%.1f", b / 1024 }')
left=$(grep -c '^\*\*Left out\*\*' "$run/new.md" || true)
# rows FILE: the rows of the Markdown tables, their headers left out (each
# header is followed by the line of dashes under it).
rows() { echo $(( $(grep -c '^| ' "$1" || true) - $(grep -c '^|---' "$1" || true) )); }
line="  markdown report: $md_kib KiB (goal: under 1024 KiB), $(rows "$run/new.md") rows"
[ "$left" -gt 0 ] && line="$line, and a line saying what was left out"
[ -z "$old" ] || line="$line; the baseline's: $(awk -v b="$(stat -c %s "$run/old.md")" 'BEGIN { printf "%.1f", b / 1024 }') KiB, $(rows "$run/old.md") rows"
echo "$line"
