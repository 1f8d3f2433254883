#!/usr/bin/env bash
# korvel-check --recurse over a site of more than a million pages, for its
# peak memory (goal: under 1 GB), and its pace. The site is made by nginx as
# each page is asked for, nothing on disk: /p/ is a ten-way tree six levels
# deep, page /p/DIGITS linking to /p/DIGITS0 .. /p/DIGITS9, so 111,111 inner
# pages and 1,000,000 leaves; each leaf links back to /p/#top, and the 1,000
# leaves whose number ends in 777 link to a missing page (/gone/DIGITS, 404)
# too. The home page links to the tree and to a trap, /trap/x/, whose every
# page links one folder deeper; --max-depth ends it. No peer runs here (it
# would take them hours): the baseline is the goal.
# Prints seconds, peak memory beside the goal, korvel-check's summary, and
# what nginx saw: requests, the URLs asked for more than once, requests/s
# from the first request to the last.
# Run by bench/run, which builds Release into $KORVEL_BENCH_BUILD.
set -euo pipefail
export LC_ALL=C
check="$KORVEL_BENCH_BUILD/src/cli/korvel-check"
limit=${KORVEL_BENCH_MILLION_LIMIT:-3600}
goal_mb=1024
out="$KORVEL_BENCH_OUT/crawl-million"
rm -rf "$out"
mkdir -p "$out/nginx"
chmod 755 "$KORVEL_BENCH_OUT" "$out"
cleanup() {
  [ -f "$out/nginx/nginx.pid" ] && kill "$(cat "$out/nginx/nginx.pid")" 2>/dev/null || true
}
trap cleanup EXIT

for p in nginx-light time; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
    { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$p"; } >/dev/null 2>&1 || true
  fi
done
label="korvel-check --recurse, 1,111,111 pages"
if ! command -v nginx >/dev/null; then
  printf "  %-44s unavailable (%s)\n" "$label" "Debian package nginx-light could not be installed"
  exit 0
fi
if [ ! -x "$check" ]; then
  printf "  %-44s unavailable (%s)\n" "$label" "$check was not built"
  exit 0
elif ! "$check" --help 2>&1 | grep -c -- "--recurse" >/dev/null; then
  printf "  %-44s unavailable (%s)\n" "$label" "this korvel-check has no --recurse"
  exit 0
fi

port=""
while [ -z "$port" ]; do
  port=$((20000 + RANDOM % 30000))
  if ss -ltn | awk '{print $4}' | grep -q ":$port\$"; then port=""; fi
done
# Regular-expression locations are tried in order: the leaves with a broken
# link before the other leaves.
cat >"$out/nginx/nginx.conf" <<CONF
worker_processes 1;
error_log $out/nginx/error.log;
pid $out/nginx/nginx.pid;
events { worker_connections 1024; }
http {
  log_format tree '\$msec \$status \$request_uri';
  access_log $out/nginx/access.log tree buffer=256k;
  client_body_temp_path $out/nginx; proxy_temp_path $out/nginx; fastcgi_temp_path $out/nginx;
  uwsgi_temp_path $out/nginx; scgi_temp_path $out/nginx;
  keepalive_requests 10000000;
  server {
    listen 127.0.0.1:$port;
    default_type text/html;
    location = / {
      return 200 '<!doctype html><title>Tree</title><h1>Tree</h1><p><a href="/p/">the tree</a> <a href="/trap/x/">a trap</a></p>\n';
    }
    location ~ "^/p/(?<d>[0-9]{3}777)\$" {
      return 200 '<!doctype html><title>Leaf \$d</title><h1 id="top">Leaf \$d</h1><p><a href="/gone/\$d">gone</a> <a href="/p/#top">top</a></p>\n';
    }
    location ~ "^/p/(?<d>[0-9]{6})\$" {
      return 200 '<!doctype html><title>Leaf \$d</title><h1 id="top">Leaf \$d</h1><p><a href="/p/#top">top</a></p>\n';
    }
    location ~ "^/p/(?<d>[0-9]{0,5})\$" {
      return 200 '<!doctype html><title>Page \$d</title><h1 id="top">Page \$d</h1><ul>
<li><a href="/p/\${d}0">\${d}0</a><li><a href="/p/\${d}1">\${d}1</a><li><a href="/p/\${d}2">\${d}2</a>
<li><a href="/p/\${d}3">\${d}3</a><li><a href="/p/\${d}4">\${d}4</a><li><a href="/p/\${d}5">\${d}5</a>
<li><a href="/p/\${d}6">\${d}6</a><li><a href="/p/\${d}7">\${d}7</a><li><a href="/p/\${d}8">\${d}8</a>
<li><a href="/p/\${d}9">\${d}9</a></ul><p><a href="/">home</a></p>\n';
    }
    location /trap/ {
      return 200 '<!doctype html><title>Deeper</title><p><a href="x/">deeper</a></p>\n';
    }
    location / { return 404; }
  }
}
CONF
if ! nginx -c "$out/nginx/nginx.conf" 2>"$out/nginx/start.err"; then
  printf "  %-44s unavailable (nginx did not start: %s)\n" "$label" "$(head -1 "$out/nginx/start.err")"
  exit 0
fi

export RES_OPTIONS=attempts:0
echo "1,111,111 pages made by nginx on http://127.0.0.1:$port/, 1,000 broken links, a trap ended at depth 10"
/usr/bin/time -f "%e %M" -o "$out/time" timeout "$limit" "$check" --no-progress --recurse --max-pages 2000000 \
  --max-depth 10 --format csv --output "$out/report.csv" "http://127.0.0.1:$port/" >/dev/null 2>"$out/summary" || true
# nginx writes its buffered log when it stops.
kill -QUIT "$(cat "$out/nginx/nginx.pid")"
for _ in $(seq 100); do [ -f "$out/nginx/nginx.pid" ] || break; sleep 0.1; done
read -r secs kb < <(tail -1 "$out/time")
if grep -q "exited with non-zero status 124" "$out/time"; then
  printf "  %-44s stopped after %d s\n" "$label" "$limit"
fi
awk -v s="$secs" -v k="$kb" -v g="$goal_mb" -v l="$label" \
  'BEGIN { printf "  %-44s %8.1f s  peak %6.0f MB (goal under %d MB: %.2f of it)\n", l, s, k / 1024, g, k / 1024 / g }'
# Its summary, and what it says of the limits it reached.
grep -v '^$' "$out/summary" | tail -5 | sed 's/^/  /'
if [ -f "$out/report.csv" ]; then
  awk -F, 'NR > 1 { c[$2]++ } END { printf "  its report: %d ok, %d broken, %d skipped\n", c["ok"], c["broken"], c["skipped"] }' "$out/report.csv"
  rm -f "$out/report.csv"
fi
awk '{ if (NR == 1) first = $1; last = $1; n++ } END { if (n) printf "  at nginx: %d requests in %.1f s from the first to the last, %.0f requests/s\n", n, last - first, n / (last - first > 0 ? last - first : 1) }' "$out/nginx/access.log"
printf "  URLs asked for more than once: %d\n" "$(awk '{ print $3 }' "$out/nginx/access.log" | sort | uniq -d | wc -l)"
echo "  (machine load when done: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores)"
