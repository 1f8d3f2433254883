#!/usr/bin/env bash
# korvel-check beside other link checkers, side by side in one run, on the
# same URL sets, all on loopback addresses:
#  (a) a page of 2,100 links to one fast loopback server (nginx);
#  (b) a page of 2,000 links spread over 20 loopback hosts (127.0.0.11 to
#      127.0.0.30) whose server waits 50 ms before each answer, as a real
#      network would;
#  (c) a page of 2,000 links to one HTTPS host (nginx) that speaks HTTP/2,
#      its certificate from a test authority made for the run.
# Peers: curl in one process (sequential, and with --parallel; --http2 on
# (c)), linkinator from the npm registry, LinkChecker from Debian's packages
# (its per-host throttle lifted); on (c) each trusts the test authority.
# Every checker gets the same number of requests in flight, 32 on (a) and
# (c), 100 on (b); korvel-check runs with its defaults as well. Each figure is
# the best of 3 runs, the checkers taking turns. Prints URLs/s for each and
# korvel-check's ratio to the fastest peer, and korvel-check's peak memory on
# (a). A peer that cannot be installed or run is shown as "unavailable
# (reason)".
# Run by bench/run, which builds Release into $KORVEL_BENCH_BUILD.
set -euo pipefail
check="$KORVEL_BENCH_BUILD/src/cli/korvel-check"
server="$KORVEL_BENCH_BUILD/bench/cli/korvel_bench_cli_server"
# LinkChecker drops root to "nobody", and nginx's workers run as nobody: what
# they read must be world-readable, so no private temporary folder.
out="$KORVEL_BENCH_OUT/cli"
rm -rf "$out/run"
mkdir -p "$out/run"
chmod 755 "$out" "$out/run"
run="$out/run"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -f "$run/nginx/nginx.pid" ] && kill "$(cat "$run/nginx/nginx.pid")" 2>/dev/null || true
  [ -f "$run/nginx-c/nginx.pid" ] && kill "$(cat "$run/nginx-c/nginx.pid")" 2>/dev/null || true
}
trap cleanup EXIT

now() { date +%s.%N; }
# The best of three runs of each of several commands (functions that take no
# arguments), output discarded, in best[NAME] seconds. The runs go in turns,
# one of each command a round, so that the machine's load changing during the
# set falls on every checker alike rather than on whichever ran then. A
# command's exit status does not matter (a checker exits 1 on a broken link),
# only that it ran.
declare -A best=()
best_in_turns() {
  local f start end took
  for f in "$@"; do best[$f]=""; done
  for _ in 1 2 3; do
    for f in "$@"; do
      start=$(now); "$f" >/dev/null 2>&1 || true; end=$(now)
      took=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')
      if [ -z "${best[$f]}" ] || awk -v t="$took" -v b="${best[$f]}" 'BEGIN { exit !(t < b) }'; then best[$f]=$took; fi
    done
  done
}
free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 30000))
    ss -ltn | awk '{print $4}' | grep -q ":$port\$" || { echo "$port"; return; }
  done
}

# --- peers ------------------------------------------------------------------
declare -A unavailable=()
apt_missing=()
for p in curl nginx-light linkchecker openssl time; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || apt_missing+=("$p")
done
if [ ${#apt_missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${apt_missing[@]}"; } >/dev/null 2>&1 || true
fi
command -v curl >/dev/null || unavailable[curl]="Debian package curl could not be installed"
command -v nginx >/dev/null || unavailable[nginx]="Debian package nginx-light could not be installed"
command -v linkchecker >/dev/null || unavailable[linkchecker]="Debian package linkchecker could not be installed"
# linkinator 6: later majors need a newer Node.js than Debian 12 has.
linkinator="$out/linkinator/node_modules/.bin/linkinator"
if [ ! -x "$linkinator" ]; then
  if command -v npm >/dev/null; then
    mkdir -p "$out/linkinator"
    npm install --no-audit --no-fund --prefix "$out/linkinator" linkinator@6 >/dev/null 2>&1 || true
  fi
fi
if [ ! -x "$linkinator" ]; then
  unavailable[linkinator]="npm install linkinator@6 failed"
elif ! "$linkinator" --help >/dev/null 2>&1; then
  unavailable[linkinator]="linkinator does not start on this Node.js"
fi
linkinator_version=$(node -p "require('$out/linkinator/node_modules/linkinator/package.json').version" 2>/dev/null || echo "?")
linkchecker_version=$(dpkg-query -W -f='${Version}' linkchecker 2>/dev/null | sed 's/-.*//' || echo "?")

cat >"$run/linkcheckerrc" <<CFG
[checking]
maxrequestspersecond=100000
[filtering]
checkextern=1
CFG
chmod 644 "$run/linkcheckerrc"

# --- the two URL sets -------------------------------------------------------
n_a=2100
n_b=2000
n_c=2000
mkdir -p "$run/www"
{
  echo "<html><body>"
  for i in $(seq $n_a); do echo "<a href=\"/p/$i\">$i</a>"; done
  echo "</body></html>"
} >"$run/www/page.html"
echo ok >"$run/www/ok.txt"
printf 'User-agent: *\nAllow: /\n' >"$run/www/robots.txt"
{
  echo "<html><body>"
  for i in $(seq 0 $((n_b - 1))); do echo "<a href=\"http://127.0.0.$((11 + i % 20)):{port}/l/$i\">$i</a>"; done
  echo "</body></html>"
} >"$run/slow-page.html"
chmod -R a+rX "$run"

# (a): nginx on 127.0.0.1, every path an "ok" page.
port_a=""
if [ -z "${unavailable[nginx]:-}" ]; then
  port_a=$(free_port)
  mkdir -p "$run/nginx"
  cat >"$run/nginx/nginx.conf" <<CONF
worker_processes 1;
error_log $run/nginx/error.log;
pid $run/nginx/nginx.pid;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $run/nginx; proxy_temp_path $run/nginx; fastcgi_temp_path $run/nginx;
  uwsgi_temp_path $run/nginx; scgi_temp_path $run/nginx;
  server {
    listen 127.0.0.1:$port_a;
    root $run/www;
    location / { try_files \$uri /ok.txt; add_header LinkChecker 1; }
  }
}
CONF
  if ! nginx -c "$run/nginx/nginx.conf" 2>"$run/nginx/start.err"; then
    unavailable[nginx]="nginx did not start: $(head -1 "$run/nginx/start.err")"
    port_a=""
  fi
fi

# (c): nginx over TLS with HTTP/2 on 127.0.0.1, a certificate from a test
# authority made here.
port_c=""
mkdir -p "$run/tls" "$run/www-c"
{
  echo "<html><body>"
  for i in $(seq $n_c); do echo "<a href=\"/p/$i\">$i</a>"; done
  echo "</body></html>"
} >"$run/www-c/page.html"
echo ok >"$run/www-c/ok.txt"
printf 'User-agent: *\nAllow: /\n' >"$run/www-c/robots.txt"
chmod -R a+rX "$run/www-c"
if [ -z "${unavailable[nginx]:-}" ] && (
  cd "$run/tls" &&
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key -out ca.pem \
    -subj /CN=korvel-bench-authority -days 2 &&
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout server.key -out server.csr \
    -subj /CN=127.0.0.1 &&
  printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n' >ext &&
  openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 -extfile ext
) >/dev/null 2>&1; then
  chmod a+r "$run/tls/ca.pem"
  port_c=$(free_port)
  mkdir -p "$run/nginx-c"
  cat >"$run/nginx-c/nginx.conf" <<CONF
worker_processes 1;
error_log $run/nginx-c/error.log;
pid $run/nginx-c/nginx.pid;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $run/nginx-c; proxy_temp_path $run/nginx-c; fastcgi_temp_path $run/nginx-c;
  uwsgi_temp_path $run/nginx-c; scgi_temp_path $run/nginx-c;
  keepalive_requests 100000;
  http2_max_requests 100000;
  server {
    listen 127.0.0.1:$port_c ssl http2;
    ssl_certificate $run/tls/server.pem;
    ssl_certificate_key $run/tls/server.key;
    root $run/www-c;
    location / { try_files \$uri /ok.txt; add_header LinkChecker 1; }
  }
}
CONF
  if ! nginx -c "$run/nginx-c/nginx.conf" 2>"$run/nginx-c/start.err"; then
    unavailable_c="nginx did not start: $(head -1 "$run/nginx-c/start.err")"
    port_c=""
  fi
else
  unavailable_c=${unavailable[nginx]:-"openssl could not make a test authority"}
fi
cat >"$run/linkcheckerrc-c" <<CFG
[checking]
maxrequestspersecond=100000
sslverify=$run/tls/ca.pem
[filtering]
checkextern=1
CFG
chmod 644 "$run/linkcheckerrc-c"

# (b): our delaying server on 20 addresses.
"$server" "$run/port-b" 127.0.0.11 20 50 "$run/slow-page.html" &
pids+=($!)
for _ in $(seq 100); do [ -s "$run/port-b" ] && break; sleep 0.05; done
port_b=$(cat "$run/port-b")

# curl's configuration: HEAD for every URL of a set, answers discarded.
curl_config() { sed -n 's/.*href="\([^"]*\)".*/\1/p' | sed "s|^/|$1/|" | awk '{ printf "url = \"%s\"\noutput = \"/dev/null\"\n", $0 }'; }

# --- measuring --------------------------------------------------------------
# row LABEL N SECONDS: one line, URLs/s; remembers the fastest peer.
row() {
  local rate
  rate=$(awk -v n="$2" -v s="$3" 'BEGIN { printf "%.0f", n / s }')
  printf "  %-58s %7s URLs/s\n" "$1" "$rate"
  if [ "$4" = peer ] && [ "$rate" -gt "${fastest_rate:-0}" ]; then fastest_rate=$rate; fastest_name=$1; fi
  if [ "$4" = ours ]; then ours_rate=$rate; fi
}
unavailable_row() { printf "  %-58s unavailable (%s)\n" "$1" "$2"; }
# korvel-check and the peers, with what a set needs of each (on (c): the
# test authority, HTTP/2 for curl).
check_extra=(); curl_extra=(); curl_label=""; peer_env=(); linkcheckerrc="$run/linkcheckerrc"
korvel() { "$check" "${check_extra[@]}" "$@"; }
curl_peer() { curl "${curl_extra[@]}" "$@"; }
linkinator_peer() { env "${peer_env[@]}" "$linkinator" "$@"; }
# korvel-check's own count of its verdicts, as a check that it did the work.
korvel_counts() {
  korvel --no-progress --format csv "$@" | awk -F, 'NR > 1 { c[$2]++ } END { printf "%d ok, %d broken", c["ok"], c["broken"] }'
}

bench_set() { # NAME URL N INFLIGHT PERHOST BASE PAGE SPEED
  local name=$1 url=$2 n=$3 inflight=$4 perhost=$5 base=$6 page=$7 speed=$8
  local curl_sequential_n=$n curl_sequential_cfg="$run/curl.cfg"
  fastest_rate=0; fastest_name=""; ours_rate=0; curl_rate=""
  echo "$name"
  echo "  (korvel-check's verdicts: $(korvel_counts --jobs "$inflight" --per-host "$perhost" --page "$url"))"
  # The same URLs as the plain list curl reads, for a like-for-like row
  # beside curl (the page checkers, korvel-check included, fetch the page
  # first).
  sed -n 's/.*href="\([^"]*\)".*/\1/p' <"$page" | sed "s|^/|$base/|" >"$run/list.txt"
  curl_config "$base" <"$page" >"$run/curl.cfg"
  if [ "$n" -gt 1000 ] && [ "$speed" = slow ]; then
    # 50 ms a request one after the other would take minutes: 200 of them
    # give the same rate.
    head -400 "$run/curl.cfg" >"$run/curl-part.cfg"
    curl_sequential_n=200 curl_sequential_cfg="$run/curl-part.cfg"
  fi
  ours_page() { korvel --no-progress --jobs "$inflight" --per-host "$perhost" --page "$url"; }
  ours_defaults() { korvel --no-progress --page "$url"; }
  ours_list() { korvel --no-progress --jobs "$inflight" --per-host "$perhost" -f "$run/list.txt"; }
  curl_sequential() { curl_peer -s -I -K "$curl_sequential_cfg"; }
  curl_parallel() { curl_peer -s -I -Z --parallel-max "$inflight" -K "$run/curl.cfg"; }
  linkinator_run() { linkinator_peer "$url" --concurrency "$inflight" --format csv; }
  linkchecker_run() {
    env "${peer_env[@]}" linkchecker -f "$linkcheckerrc" --no-status --no-warnings --no-robots -o none -r 1 -t "$inflight" "$url"
  }
  local turns=(ours_page ours_defaults ours_list)
  [ -n "${unavailable[curl]:-}" ] || turns+=(curl_sequential curl_parallel)
  [ -n "${unavailable[linkinator]:-}" ] || turns+=(linkinator_run)
  [ -n "${unavailable[linkchecker]:-}" ] || turns+=(linkchecker_run)
  best_in_turns "${turns[@]}"

  row "korvel-check --jobs $inflight --per-host $perhost" "$n" "${best[ours_page]}" ours
  if [ "$speed" = fast ] && [ -x /usr/bin/time ]; then
    peak_kb=$(/usr/bin/time -f %M "$check" "${check_extra[@]}" --no-progress --jobs "$inflight" --per-host "$perhost" \
      --page "$url" 2>&1 >/dev/null | tail -1)
    awk -v k="$peak_kb" 'BEGIN { printf "  %-58s %7.1f MB (goal at most 64 MB: %.2f of it)\n", "korvel-check peak memory (resident)", k / 1024, k / 1024 / 64 }'
  fi
  row "korvel-check, defaults (--jobs 32 --per-host 4)" "$n" "${best[ours_defaults]}" info
  row "korvel-check --jobs $inflight --per-host $perhost, the list curl reads" "$n" "${best[ours_list]}" info
  list_rate=$(awk -v n="$n" -v s="${best[ours_list]}" 'BEGIN { printf "%.0f", n / s }')
  if [ -n "${unavailable[curl]:-}" ]; then
    unavailable_row "curl" "${unavailable[curl]}"
  else
    if [ "$curl_sequential_n" -ne "$n" ]; then
      row "curl, one process, sequential ($curl_sequential_n of the URLs)" "$curl_sequential_n" "${best[curl_sequential]}" peer
    else
      row "curl${curl_label}, one process, sequential" "$n" "${best[curl_sequential]}" peer
    fi
    row "curl${curl_label}, one process, --parallel --parallel-max $inflight" "$n" "${best[curl_parallel]}" peer
    curl_rate=$(awk -v n="$n" -v s="${best[curl_parallel]}" 'BEGIN { printf "%.0f", n / s }')
  fi
  if [ -n "${unavailable[linkinator]:-}" ]; then
    unavailable_row "linkinator" "${unavailable[linkinator]}"
  else
    row "linkinator $linkinator_version --concurrency $inflight" "$n" "${best[linkinator_run]}" peer
  fi
  if [ -n "${unavailable[linkchecker]:-}" ]; then
    unavailable_row "LinkChecker" "${unavailable[linkchecker]}"
  else
    row "LinkChecker $linkchecker_version, $inflight threads, throttle lifted" "$n" "${best[linkchecker_run]}" peer
  fi
  if [ "$fastest_rate" -gt 0 ]; then
    awk -v o="$ours_rate" -v f="$fastest_rate" -v name="$fastest_name" \
      'BEGIN { printf "  korvel-check / fastest peer (%s): %.2f\n", name, o / f }'
  fi
  if [ -n "${curl_rate:-}" ]; then
    awk -v o="$list_rate" -v f="$curl_rate" \
      'BEGIN { printf "  korvel-check / curl --parallel, both reading the same URL list: %.2f\n", o / f }'
  fi
}

if [ -n "$port_a" ]; then
  bench_set "(a) $n_a URLs, one fast loopback server (nginx), 32 requests in flight" \
    "http://127.0.0.1:$port_a/page.html" $n_a 32 32 "http://127.0.0.1:$port_a" "$run/www/page.html" fast
else
  echo "(a) $n_a URLs, one fast loopback server: unavailable (${unavailable[nginx]})"
fi
sed "s/{port}/$port_b/g" "$run/slow-page.html" >"$run/slow-page-links.html"
bench_set "(b) $n_b URLs over 20 loopback hosts answering after 50 ms, 100 requests in flight" \
  "http://127.0.0.11:$port_b/page.html" $n_b 100 5 "" "$run/slow-page-links.html" slow
if [ -n "$port_c" ]; then
  check_extra=(--ca-file "$run/tls/ca.pem")
  curl_extra=(--http2 --cacert "$run/tls/ca.pem")
  curl_label=" --http2"
  peer_env=(NODE_EXTRA_CA_CERTS="$run/tls/ca.pem" REQUESTS_CA_BUNDLE="$run/tls/ca.pem")
  linkcheckerrc="$run/linkcheckerrc-c"
  bench_set "(c) $n_c URLs, one HTTPS host speaking HTTP/2 (nginx), 32 requests in flight" \
    "https://127.0.0.1:$port_c/page.html" $n_c 32 32 "https://127.0.0.1:$port_c" "$run/www-c/page.html" fast-tls
else
  echo "(c) $n_c URLs, one HTTPS host speaking HTTP/2: unavailable ($unavailable_c)"
fi
