#!/usr/bin/env bash
# Memory against a site that answers with large pages: nginx on 127.0.0.1
# serves a start page linking to $KORVEL_BENCH_BUDGET_PAGES (64) HTML pages
# of $KORVEL_BENCH_BUDGET_MIB (30) MiB each, all one file on disk. The crawl
# reads every one of them: korvel-check --recurse with --per-host 32
# --jobs 32 (as many transfers at once as it allows) and with its defaults,
# beside linkinator 6.3.0 --recurse from npm. For each: peak resident
# memory, seconds on the clock, and pages read at nginx (GET 200 of a large
# page); then korvel-check's peak memory as a ratio to linkinator's. Without
# a budget, the pages arriving at once are all held: 32 of 30 MiB make
# about a gigabyte; korvel-check's bodies share 256 MiB.
# Run by bench/run, which builds Release into $KORVEL_BENCH_BUILD.
set -euo pipefail
export LC_ALL=C
check="$KORVEL_BENCH_BUILD/src/cli/korvel-check"
pages=${KORVEL_BENCH_BUDGET_PAGES:-64}
mib=${KORVEL_BENCH_BUDGET_MIB:-30}
limit=${KORVEL_BENCH_BUDGET_LIMIT:-300}
out="$KORVEL_BENCH_OUT/bytebudget"
run="$out/run"
rm -rf "$run"
mkdir -p "$run/nginx" "$out/site/p"
# nginx's workers run as nobody: what they read must be open to anyone.
chmod 755 "$KORVEL_BENCH_OUT" "$out" "$run" "$out/site" "$out/site/p"
cleanup() {
  [ -f "$run/nginx/nginx.pid" ] && kill "$(cat "$run/nginx/nginx.pid")" 2>/dev/null || true
}
trap cleanup EXIT

free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 30000))
    ss -ltn | awk '{print $4}' | grep -q ":$port\$" || { echo "$port"; return; }
  done
}

# --- checkers -----------------------------------------------------------------
missing=()
for p in nginx-light time; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >/dev/null 2>&1 || true
fi
if ! command -v nginx >/dev/null || [ ! -x /usr/bin/time ]; then
  echo "  unavailable: Debian packages nginx-light and time could not be installed"
  exit 0
fi
korvel_unavailable=""
[ -x "$check" ] || korvel_unavailable="$check was not built"
# The same linkinator as bench/crawl.sh's, installed once for both.
linkinator_dir="$KORVEL_BENCH_OUT/crawl/linkinator"
linkinator="$linkinator_dir/node_modules/.bin/linkinator"
linkinator_unavailable=""
if [ ! -x "$linkinator" ] && command -v npm >/dev/null; then
  mkdir -p "$linkinator_dir"
  npm install --no-audit --no-fund --prefix "$linkinator_dir" linkinator@6.3.0 >/dev/null 2>&1 || true
fi
if ! command -v npm >/dev/null; then
  linkinator_unavailable="npm is not installed"
elif [ ! -x "$linkinator" ]; then
  linkinator_unavailable="npm install linkinator@6.3.0 failed"
elif ! "$linkinator" --help >/dev/null 2>&1; then
  linkinator_unavailable="linkinator does not start on this Node.js"
fi

# --- the site -------------------------------------------------------------------
# One large page of text, served under every /p/N.html; kept while its size is.
big="$out/site/big.html"
if [ "$(stat -c %s "$big" 2>/dev/null || echo 0)" != $((mib * 1048576)) ]; then
  python3 - "$big" "$mib" <<'PY'
import sys
path, size = sys.argv[1], int(sys.argv[2]) << 20
head = b"<!doctype html>\n<html><head><title>A large page</title></head><body>\n<p><a href=\"/\">home</a></p>\n"
tail = b"</body></html>\n"
line = b"<p>Words of a long page, in paragraphs, with <em>some</em> markup and no links.</p>\n"
body = bytearray(head)
while len(body) + len(line) + len(tail) <= size:
    body += line
body += b" " * (size - len(body) - len(tail)) + tail
open(path, "wb").write(body)
PY
fi
{
  echo "<!doctype html><html><head><title>Large pages</title></head><body>"
  for ((i = 0; i < pages; i++)); do echo "<a href=\"/p/$i.html\">page $i</a>"; done
  echo "</body></html>"
} >"$out/site/index.html"
chmod -R a+rX "$out/site"

port=$(free_port)
log="$run/nginx/access.log"
cat >"$run/nginx/nginx.conf" <<CONF
worker_processes 2;
error_log $run/nginx/error.log;
pid $run/nginx/nginx.pid;
events { worker_connections 1024; }
http {
  include /etc/nginx/mime.types;
  default_type application/octet-stream;
  log_format budget '\$request_method \$status \$body_bytes_sent \$request_uri';
  access_log $log budget;
  client_body_temp_path $run/nginx; proxy_temp_path $run/nginx; fastcgi_temp_path $run/nginx;
  uwsgi_temp_path $run/nginx; scgi_temp_path $run/nginx;
  keepalive_requests 1000000;
  server {
    listen 127.0.0.1:$port;
    root $out/site;
    location /p/ { try_files /big.html =404; }
  }
}
CONF
if ! nginx -c "$run/nginx/nginx.conf" 2>"$run/nginx/start.err"; then
  echo "  unavailable: nginx did not start: $(head -1 "$run/nginx/start.err")"
  exit 0
fi
url="http://127.0.0.1:$port/"

# --- measuring ------------------------------------------------------------------
# measure NAME LABEL COMMAND...: one run (at most $limit s); its peak memory
# in MB in peak[NAME], and its row printed.
declare -A peak=()
measure() {
  local name=$1 text=$2 from secs kb read clock
  shift 2
  from=$(stat -c %s "$log")
  (cd "$run" && /usr/bin/time -f "%e %M" -o "$run/$name.time" timeout -s INT -k 30 "$limit" "$@" \
     >"$run/$name.out" 2>"$run/$name.err") || true
  read -r secs kb < <(tail -1 "$run/$name.time")
  read=$(tail -c +$((from + 1)) "$log" | awk -v n=$((mib * 1048576)) '$1 == "GET" && $2 == 200 && $3 == n' | wc -l)
  clock=$secs
  grep -Eq "exited with non-zero status (124|137)" "$run/$name.time" && clock="stopped at $limit"
  peak[$name]=$(awk -v k="$kb" 'BEGIN { printf "%.0f", k / 1024 }')
  printf "  %-52s %8s %8s %6s\n" "$text" "${peak[$name]}" "$clock" "$read/$pages"
}

echo "$pages pages of $mib MiB served by nginx: $url"
printf "  %-52s %8s %8s %6s\n" "" "peak MB" "clock s" "pages"
if [ -n "$korvel_unavailable" ]; then
  printf "  %-52s unavailable (%s)\n" "korvel-check --recurse" "$korvel_unavailable"
else
  measure korvel32 "korvel-check --recurse --per-host 32 --jobs 32" \
    "$check" --no-progress --recurse --per-host 32 --jobs 32 --format csv "$url"
  measure korvel "korvel-check --recurse (--per-host 4 --jobs 32)" \
    "$check" --no-progress --recurse --format csv "$url"
fi
if [ -n "$linkinator_unavailable" ]; then
  printf "  %-52s unavailable (%s)\n" "linkinator 6.3.0 --recurse" "$linkinator_unavailable"
else
  measure linkinator "linkinator 6.3.0 --recurse" "$linkinator" "$url" --recurse --format csv
fi
for k in korvel32 korvel; do
  [ -n "${peak[$k]:-}" ] || continue
  if [ -n "${peak[linkinator]:-}" ]; then
    awk -v a="${peak[$k]}" -v b="${peak[linkinator]}" -v k="$k" \
      'BEGIN { printf "  peak memory, %s vs linkinator 6.3.0: %.2f x (lower is better)\n", (k == "korvel32" ? "korvel-check --per-host 32 --jobs 32" : "korvel-check (defaults)"), (b > 0 ? a / b : 0) }'
  else
    echo "  peak memory, korvel-check vs linkinator 6.3.0: no ratio, linkinator is unavailable"
  fi
done
