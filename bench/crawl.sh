#!/usr/bin/env bash
# Whole-site crawls over HTTP: korvel-check --recurse beside the crawling
# peers, side by side in one run, on two sites nginx serves on 127.0.0.1:
#  (a) git's documentation as Debian ships it (git-doc), a real site whose
#      broken links are not known beforehand;
#  (b) a generated site of 20,000 pages (bench/site/generate-site.py, the one
#      bench/site.sh checks as files) with its known set of 100 broken
#      targets: 40 missing pages, 40 missing fragments, 20 missing images.
# Checkers, each from the site's root: korvel-check --recurse, without and
# with --check-fragments; linkinator 6.3.0 --recurse from npm (it checks no
# fragments; links off the site are skipped); LinkChecker from Debian's
# packages, without and with its anchor check, its throttle lifted (32
# threads, maxrequestspersecond far above what it reaches, which it allows
# only from a server that sends a "LinkChecker" header, so nginx sends one).
# A checker still running after $KORVEL_BENCH_CRAWL_LIMIT seconds (600) is
# stopped and shown as such. KORVEL_BENCH_CPUS (a taskset list, "0,1") keeps
# nginx and every checker on those processors, as on a smaller machine.
#
# For each: seconds on the clock, seconds from its first to its last request
# at nginx (from nginx's access log, $msec: start-up and shutdown differ
# between checkers and are left out), peak memory, HTML pages read (GET 200
# text/html at nginx), links checked (the checker's own count: korvel-check's
# URLs found ok or broken, linkinator's report rows, LinkChecker's "URLs
# checked"), requests at nginx, and in-site broken links found (links off
# the site cannot be reached here, so only the site's own are compared). Then each in-site
# broken link that one checker reports and another that looks for its kind
# does not; whether korvel-check with fragments finds every in-site broken
# link of the most thorough peer; and korvel-check's speed as a ratio to the
# fastest crawling peer, first to last request (goal: 10 x).
# Then, on the generated site, korvel-check's crawl in each report format
# beside csv, the leanest: seconds and peak memory as ratios to csv's
# (goal: at most 1.2 x the time and 1.0 x the memory; the shortest of
# $rounds runs each, in turns), and the report's size.
# Run by bench/run, which builds Release into $KORVEL_BENCH_BUILD.
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "$0")" && pwd)
check="$KORVEL_BENCH_BUILD/src/cli/korvel-check"
pages=${KORVEL_BENCH_CRAWL_PAGES:-20000}
limit=${KORVEL_BENCH_CRAWL_LIMIT:-600}
# What runs a command on the processors of KORVEL_BENCH_CPUS; nothing when unset.
pin=()
[ -z "${KORVEL_BENCH_CPUS:-}" ] || pin=(taskset -c "$KORVEL_BENCH_CPUS")
# LinkChecker drops root to "nobody", and nginx's workers run as nobody: what
# they read or write must be reachable by anyone.
out="$KORVEL_BENCH_OUT/crawl"
run="$out/run"
rm -rf "$run"
mkdir -p "$run/nginx"
chmod 755 "$KORVEL_BENCH_OUT" "$out" "$run"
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
declare -A unavailable=()
apt_missing=()
for p in nginx-light linkchecker git-doc time; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || apt_missing+=("$p")
done
if [ ${#apt_missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${apt_missing[@]}"; } >/dev/null 2>&1 || true
fi
if ! command -v nginx >/dev/null; then
  echo "  unavailable: Debian package nginx-light could not be installed, and every site is served by it"
  exit 0
fi
if [ ! -x "$check" ]; then
  unavailable[korvel]="$check was not built"
elif ! "$check" --help 2>&1 | grep -c -- "--recurse" >/dev/null; then
  unavailable[korvel]="this korvel-check has no --recurse"
fi
command -v linkchecker >/dev/null || unavailable[linkchecker]="Debian package linkchecker could not be installed"
linkinator="$out/linkinator/node_modules/.bin/linkinator"
if [ ! -x "$linkinator" ] && command -v npm >/dev/null; then
  mkdir -p "$out/linkinator"
  npm install --no-audit --no-fund --prefix "$out/linkinator" linkinator@6.3.0 >/dev/null 2>&1 || true
fi
if [ ! -x "$linkinator" ]; then
  unavailable[linkinator]="npm install linkinator@6.3.0 failed"
elif ! "$linkinator" --help >/dev/null 2>&1; then
  unavailable[linkinator]="linkinator does not start on this Node.js"
fi
linkchecker_version=$(dpkg-query -W -f='${Version}' linkchecker 2>/dev/null | sed 's/-.*//' || echo "?")
# From here on no checker may look a name up off this machine: the pages
# link to real hosts, and glibc answers "not found" at once with this.
export RES_OPTIONS=attempts:0
printf '[checking]\nthreads=32\nmaxrequestspersecond=100000\n' >"$run/linkcheckerrc"
printf '[checking]\nthreads=32\nmaxrequestspersecond=100000\n[AnchorCheck]\n' >"$run/linkcheckerrc-anchors"
chmod 644 "$run"/linkcheckerrc*

# --- the sites ----------------------------------------------------------------
docs=$(readlink -f /usr/share/doc/git/html 2>/dev/null || true)
[ -n "$docs" ] && [ -f "$docs/index.html" ] || docs=""
# The generated site is kept while its generator and size are unchanged.
stamp="$pages $(sha1sum "$here/site/generate-site.py" | cut -c1-12)"
if [ "$(cat "$out/site.stamp" 2>/dev/null)" != "$stamp" ]; then
  rm -rf "$out/site" "$out/known.txt"
  python3 "$here/site/generate-site.py" "$out/site" "$pages" "$out/known.txt"
  echo "$stamp" >"$out/site.stamp"
fi
chmod -R a+rX "$out/site"

port_docs=$(free_port)
port_site=$(free_port)
while [ "$port_site" = "$port_docs" ]; do port_site=$(free_port); done
log="$run/nginx/access.log"
{
  cat <<CONF
worker_processes 1;
error_log $run/nginx/error.log;
pid $run/nginx/nginx.pid;
events { worker_connections 4096; }
http {
  include /etc/nginx/mime.types;
  default_type application/octet-stream;
  log_format crawl '\$msec \$request_time \$request_method \$status "\$sent_http_content_type" "\$request_uri"';
  access_log $log crawl;
  client_body_temp_path $run/nginx; proxy_temp_path $run/nginx; fastcgi_temp_path $run/nginx;
  uwsgi_temp_path $run/nginx; scgi_temp_path $run/nginx;
  keepalive_requests 1000000;
  add_header LinkChecker 1 always;
  server { listen 127.0.0.1:$port_site; root $out/site; }
CONF
  [ -n "$docs" ] && echo "  server { listen 127.0.0.1:$port_docs; root $docs; }"
  echo "}"
} >"$run/nginx/nginx.conf"
if ! "${pin[@]}" nginx -c "$run/nginx/nginx.conf" 2>"$run/nginx/start.err"; then
  echo "  unavailable: nginx did not start: $(head -1 "$run/nginx/start.err")"
  exit 0
fi

# --- measuring ----------------------------------------------------------------
# timed NAME COMMAND...: runs it (at most $limit s), leaving its output in
# $run/NAME.out and .err, seconds in $secs, peak memory in $peak_mb,
# $stopped=1 when the limit stopped it, and its requests at nginx in
# $run/NAME.log. The exit status does not matter: a checker exits non-zero
# when it finds a broken link.
timed() {
  local name=$1 from kb user sys; shift
  stopped=0
  from=$(stat -c %s "$log")
  # Stopped as by Ctrl-C, so that it can still write what it found.
  (cd "$run" && /usr/bin/time -f "%e %U %S %M" -o "$run/$name.time" timeout -s INT -k 30 "$limit" "${pin[@]}" "$@" >"$run/$name.out" 2>"$run/$name.err") || true
  if grep -Eq "exited with non-zero status (124|137)" "$run/$name.time"; then stopped=1; fi
  read -r secs user sys kb < <(tail -1 "$run/$name.time")
  peak_mb=$(awk -v k="$kb" 'BEGIN { printf "%.0f", k / 1024 }')
  tail -c +$((from + 1)) "$log" >"$run/$name.log"
}
# at_nginx NAME: from its requests, "SPAN PAGES REQUESTS DISTINCT": seconds
# from the start of its first request to the end of its last, HTML pages
# read, requests, distinct paths requested.
at_nginx() {
  awk -F'"' '
    { split($1, f, " "); start = f[1] - f[2]
      if (NR == 1 || start < first) first = start
      if (f[1] > last) last = f[1]
      if (!($4 in seen)) { seen[$4] = 1; distinct++ }
      if (f[3] == "GET" && f[4] == 200 && $2 ~ /^text\/html/ && !($4 in page)) { page[$4] = 1; pages++ } }
    END { printf "%.2f %d %d %d\n", (NR ? last - first : 0), pages, NR, distinct }' "$run/$1.log"
}

declare -A span=() label=() done_ok=() fragments=() row=()
# crawl KEY KIND LABEL CHECKS-FRAGMENTS BASE KNOWN COMMAND...: one run of a
# checker; its figures become KEY's row when its first to last request span
# is KEY's shortest so far (print_row shows it).
crawl() {
  local key=$1 kind=$2 text=$3 frag=$4 base=$5 known=$6 links report summary s p r d found clock
  shift 6
  label[$key]=$text fragments[$key]=$frag
  timed "$key" "$@"
  case $kind in
    korvel) report=$run/$key.out summary=$run/$key.err ;;
    linkinator) report=$run/$key.out summary="" ;;
    linkchecker) report=$run/$key.csv summary=$run/$key.out ;;
  esac
  links=$(python3 "$here/crawl/findings.py" "$kind" "$report" "$base" "$run/$key.broken" "$summary")
  read -r s p r d < <(at_nginx "$key")
  if [ -n "${span[$key]:-}" ] && ! awk -v a="$s" -v b="${span[$key]}" 'BEGIN { exit !(a < b) }'; then
    return 0
  fi
  span[$key]=$s
  found="$(wc -l <"$run/$key.broken")"
  if [ -n "$known" ]; then
    found="$found: $(comm -12 "$known" "$run/$key.broken" | wc -l) of the $(wc -l <"$known") known, $(comm -13 "$known" "$run/$key.broken" | wc -l) others"
  fi
  if [ "$stopped" = 1 ]; then
    clock="stopped at $limit"
    done_ok[$key]=""
  else
    clock=$secs
    done_ok[$key]=1
  fi
  row[$key]=$(printf "  %-44s %8s %11s %7s %6s %6s %8s  %s" "$text" "$clock" "$s" "$peak_mb" "$p" "$links" "$r" "$found")
}
print_row() { [ -z "${row[$1]:-}" ] || echo "${row[$1]}"; }
unavailable_row() { printf "  %-44s unavailable (%s)\n" "$1" "$2"; }

# compare KEY...: every in-site broken link that some checker reports and
# another does not, leaving out a checker that does not look for its kind
# (a fragment, when it checks no fragments) or was stopped before the end;
# then whether korvel-check finds those of the most thorough peer, and its
# speed beside the fastest peer.
compare() {
  local keys=() k t by notby most="" most_n=-1 n fastest="" missed
  for k in "$@"; do [ -n "${label[$k]:-}" ] && keys+=("$k"); done
  [ ${#keys[@]} -ge 2 ] || return 0
  local all="$run/union.broken"
  for k in "${keys[@]}"; do cat "$run/$k.broken"; done | sort -u >"$all"
  local disagree=0
  while read -r t; do
    by="" notby=""
    for k in "${keys[@]}"; do
      if grep -Fxq -- "$t" "$run/$k.broken"; then
        by="$by, ${label[$k]}"
      elif [ -n "${done_ok[$k]}" ] && { [ "${fragments[$k]}" = 1 ] || [[ "$t" != *"#"* ]]; }; then
        notby="$notby, ${label[$k]}"
      fi
    done
    if [ -n "$notby" ]; then
      [ "$disagree" = 1 ] || echo "  in-site broken links some report and others do not:"
      disagree=1
      echo "    /$t  reported by ${by#, }; not by ${notby#, }"
    fi
  done <"$all"
  [ "$disagree" = 1 ] || echo "  every checker that looks for a kind of broken link reports the same ones ($(wc -l <"$all"))"
  for k in "${keys[@]}"; do
    case $k in korvel*) continue ;; esac
    n=$(wc -l <"$run/$k.broken")
    if [ "$n" -gt "$most_n" ]; then most=$k most_n=$n; fi
    if [ -n "${done_ok[$k]}" ] && { [ -z "$fastest" ] || awk -v a="${span[$k]}" -v b="${span[$fastest]}" 'BEGIN { exit !(a < b) }'; }; then
      fastest=$k
    fi
  done
  if [ -n "${label[korvel-fragments]:-}" ] && [ -n "$most" ]; then
    missed=$(comm -23 "$run/$most.broken" "$run/korvel-fragments.broken" | wc -l)
    if [ "$missed" -eq 0 ]; then
      echo "  korvel-check --check-fragments finds all $most_n in-site broken links of the most thorough peer (${label[$most]}): yes"
    else
      echo "  korvel-check --check-fragments finds all $most_n in-site broken links of the most thorough peer (${label[$most]}): no, $missed missed"
    fi
  fi
  for k in korvel korvel-fragments; do
    [ -n "${label[$k]:-}" ] || continue
    if [ -n "$fastest" ]; then
      awk -v o="${span[$k]}" -v f="${span[$fastest]}" -v a="${label[$k]}" -v b="${label[$fastest]}" \
        'BEGIN { printf "  %s vs the fastest crawling peer (%s), first to last request: %.1f x faster; goal 10 x\n", a, b, (o > 0 ? f / o : 0) }'
    else
      awk -v o="${span[$k]}" -v l="$limit" -v a="${label[$k]}" \
        'BEGIN { printf "  %s vs the crawling peers: every peer was stopped at %d s, more than %.1f x faster; goal 10 x\n", a, l, (o > 0 ? l / o : 0) }'
    fi
  done
}

# site NAME URL KNOWN: every checker over one site. korvel-check (without
# and with fragments) and linkinator run in turns, one run of each a round,
# $rounds rounds, and each one's shortest span counts, so that a change in
# the machine's load falls on all of them alike; LinkChecker, which takes
# minutes, runs once each way.
rounds=${KORVEL_BENCH_CRAWL_ROUNDS:-3}
site() {
  local name=$1 url=$2 known=$3 base round
  base="${url%/}/"
  label=() span=() done_ok=() fragments=() row=()
  printf "  %-44s %8s %11s %7s %6s %6s %8s  %s\n" "" "clock s" "1st-last s" "peak MB" "pages" "links" "requests" "in-site broken"
  for ((round = 1; round <= rounds; round++)); do
    if [ -z "${unavailable[korvel]:-}" ]; then
      crawl korvel korvel "korvel-check --recurse" 0 "$base" "$known" \
        "$check" --no-progress --recurse --format csv "$url"
      crawl korvel-fragments korvel "korvel-check --recurse --check-fragments" 1 "$base" "$known" \
        "$check" --no-progress --recurse --check-fragments --format csv "$url"
    fi
    if [ -z "${unavailable[linkinator]:-}" ] && [ "${done_ok[linkinator]-1}" = 1 ]; then
      crawl linkinator linkinator "linkinator 6.3.0 --recurse" 0 "$base" "$known" \
        "$linkinator" "$url" --recurse --format csv --skip "^(?!${base//./\\.})"
    fi
  done
  if [ -n "${unavailable[korvel]:-}" ]; then
    unavailable_row "korvel-check --recurse" "${unavailable[korvel]}"
  else
    print_row korvel
    print_row korvel-fragments
  fi
  if [ -n "${unavailable[linkinator]:-}" ]; then
    unavailable_row "linkinator --recurse" "${unavailable[linkinator]}"
  else
    print_row linkinator
  fi
  if [ -n "${unavailable[linkchecker]:-}" ]; then
    unavailable_row "LinkChecker" "${unavailable[linkchecker]}"
  else
    # It drops root for "nobody", who must be able to write its report.
    install -m 666 /dev/null "$run/linkchecker.csv"
    install -m 666 /dev/null "$run/linkchecker-anchors.csv"
    crawl linkchecker linkchecker "LinkChecker $linkchecker_version" 0 "$base" "$known" \
      linkchecker -f "$run/linkcheckerrc" --no-status -o text -F "csv/utf-8/$run/linkchecker.csv" "$url"
    print_row linkchecker
    crawl linkchecker-anchors linkchecker "LinkChecker $linkchecker_version, anchors" 1 "$base" "$known" \
      linkchecker -f "$run/linkcheckerrc-anchors" --no-status -o text -F "csv/utf-8/$run/linkchecker-anchors.csv" "$url"
    print_row linkchecker-anchors
  fi
  compare korvel korvel-fragments linkinator linkchecker linkchecker-anchors
  # Each site's reports and requests stay for a look afterwards.
  mkdir -p "$run/$name"
  for k in "${!label[@]}"; do mv "$run/$k".* "$run/$name/"; done
}

if [ -n "$docs" ]; then
  echo "(a) git-doc ($(find "$docs" -name '*.html' | wc -l) HTML pages) served by nginx: http://127.0.0.1:$port_docs/"
  site docs "http://127.0.0.1:$port_docs/" ""
else
  echo "(a) git-doc: unavailable (Debian package git-doc could not be installed)"
fi
echo "(b) generated site: $pages pages of 50 links, $(wc -l <"$out/known.txt") known broken targets, served by nginx: http://127.0.0.1:$port_site/"
site generated "http://127.0.0.1:$port_site/" "$out/known.txt"
# formats URL: the crawl of URL in every report format, csv's first, in
# turns, $rounds rounds; each one's shortest run counts.
formats() {
  local url=$1 round f
  local names=(csv text json jsonl junit sarif markdown html)
  declare -A clock=() peak=() size=()
  for ((round = 1; round <= rounds; round++)); do
    for f in "${names[@]}"; do
      timed "format-$f" "$check" --no-progress --recurse --format "$f" "$url"
      if [ -z "${clock[$f]:-}" ] || awk -v a="$secs" -v b="${clock[$f]}" 'BEGIN { exit !(a < b) }'; then
        clock[$f]=$secs
      fi
      if [ -z "${peak[$f]:-}" ] || [ "$peak_mb" -lt "${peak[$f]}" ]; then peak[$f]=$peak_mb; fi
      size[$f]=$(stat -c %s "$run/format-$f.out")
    done
  done
  echo "  korvel-check --recurse in each report format, beside --format csv (goal: at most 1.2 x the time, 1.0 x the memory):"
  printf "  %-44s %8s %8s %8s %8s %10s\n" "" "clock s" "x csv" "peak MB" "x csv" "report MB"
  for f in "${names[@]}"; do
    awk -v n="--format $f" -v c="${clock[$f]}" -v cc="${clock[csv]}" -v p="${peak[$f]}" -v pc="${peak[csv]}" -v b="${size[$f]}" \
      'BEGIN { printf "  %-44s %8.2f %8.2f %8d %8.2f %10.1f\n", n, c, (cc > 0 ? c / cc : 0), p, (pc > 0 ? p / pc : 0), b / 1e6 }'
  done
  mkdir -p "$run/formats"
  mv "$run"/format-* "$run/formats/"
}
if [ -z "${unavailable[korvel]:-}" ]; then
  formats "http://127.0.0.1:$port_site/"
fi
echo "  (machine load when done: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores${KORVEL_BENCH_CPUS:+; nginx and the checkers on processors $KORVEL_BENCH_CPUS})"
