#!/usr/bin/env bash
# The window's own costs, each beside its goal and its figure before the
# window's lists were made compact (measured black-box):
#  (1) "Open text file with URLs" on a 1,000,000-line file: time and peak
#      memory (goals 0.4 s and 120 MB; before 0.76 s and 215 MB), then
#      "Select OK" over every row and a scroll to the last row;
#  (2) "Grab all links from the above page" on a 100 MB page of about 980,000
#      links, its lines ending in LF and CR LF mixed, from the click to the
#      filled list, beside `LC_ALL=C grep -o '<[aA] [hH][rR][eE][fF]' | wc -l`
#      over the same file (goal within 2x; before 8x), and the program's peak
#      memory (goal 200 MB; before 457 MB); then "Check these links" from the
#      click until the URL list holds every link (goal 1 s);
#  (3) a check run of 10,000 rows against nginx on 127.0.0.1 beside curl doing
#      the same HEADs (`curl -K` with head, http1.0 and one url/output pair per
#      URL: one process, a new connection each), best of 3 of each side, under
#      Xvfb: with the accessibility bridge off (goal 1.0x) and with it on, the
#      accessibility bus running and a screen reader's listener attached
#      (goal 1.1x; before 1.27x on 1,000 rows).
# A part whose tools are missing is printed as unavailable with the reason.
# Run by bench/run, which builds Release into $KORVEL_BENCH_BUILD.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin="$KORVEL_BENCH_BUILD/bench/link/korvel_bench_window"
out="$KORVEL_BENCH_OUT"
urls="$out/window-urls.txt"
page="$out/window-page.html"
lines=1000000
rows=10000
get() { sed -n "s/^$1=//p" <<<"$2"; }
now() { date +%s.%N; }
loadavg() { echo "load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"; }
echo "$(loadavg) at the start"

# --- (1) a million-line URL file -------------------------------------------
if [ "$(wc -l 2>/dev/null <"$urls" || echo 0)" -ne $lines ]; then
  awk -v n=$lines 'BEGIN { for (i = 0; i < n; i++) printf "http://host%d.example/dir/page%d.html\r\n", i % 977, i }' >"$urls"
fi
load=$("$bin" load "$urls")
awk -v rows="$(get rows "$load")" -v s="$(get load_s "$load")" -v cpu="$(get load_cpu_s "$load")" -v rss="$(get peak_rss_mb "$load")" \
    -v before="$(get rss_before_mb "$load")" -v sel="$(get select_s "$load")" \
    -v scroll="$(get scroll_s "$load")" 'BEGIN {
  printf "load %d-line URL file into the list: %.3f s   goal 0.4 s    ratio %.2f   (before: 0.76 s; processor time %.3f s)\n", rows, s, s / 0.4, cpu
  printf "peak memory during the load:         %.0f MB    goal 120 MB   ratio %.2f   (before: 215 MB; window alone %.0f MB)\n", rss, rss / 120, before
  printf "Select OK over %d rows:         %.3f s\n", rows, sel
  printf "scroll to the last row:              %.4f s\n", scroll
}'

# --- (2) a 100 MB page of about 980,000 links ------------------------------
if [ ! -s "$page" ] || [ "$(stat -c %s "$page")" -lt 100000000 ]; then
  awk 'BEGIN {
    size = 0; i = 0
    while (size < 100000000) {
      if (i % 10 == 9)
        line = sprintf("<p class=\"note\">Section %d of the index; see <A HREF=\"../part%d/index.html\">part %d</A>.</p>", i, i % 50, i % 50)
      else
        line = sprintf("<li><a href=\"http://host%d.example/dir/page%d.html\" title=\"Page no. %d\">Page %d</a></li>", i % 977, i, i, i)
      end = i % 3 ? "\n" : "\r\n"
      printf "%s%s", line, end
      size += length(line) + length(end); i++
    }
  }' >"$page"
fi
page_mb=$(awk -v b="$(stat -c %s "$page")" 'BEGIN { printf "%.0f", b / 1e6 }')
grep_best=""
for _ in 1 2 3; do
  start=$(now); matches=$(LC_ALL=C grep -o '<[aA] [hH][rR][eE][fF]' "$page" | wc -l); end=$(now)
  took=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')
  if [ -z "$grep_best" ] || awk -v t="$took" -v b="$grep_best" 'BEGIN { exit !(t < b) }'; then grep_best=$took; fi
done
grab=$("$bin" grab "$page")
awk -v mb="$page_mb" -v links="$(get links "$grab")" -v matches="$matches" -v s="$(get grab_s "$grab")" \
    -v gcpu="$(get grab_cpu_s "$grab")" -v tcpu="$(get transfer_cpu_s "$grab")" \
    -v g="$grep_best" -v rss="$(get peak_rss_mb "$grab")" -v before="$(get rss_before_mb "$grab")" \
    -v rows="$(get rows "$grab")" -v t="$(get transfer_s "$grab")" 'BEGIN {
  printf "grep -o | wc -l over the %d MB page:   %.3f s (%d anchors, best of 3)\n", mb, g, matches
  printf "grab all links from the page:          %.3f s   %d links   ratio to grep %.2f (goal 2.00; before 8x; processor time %.3f s)\n", s, links, s / g, gcpu
  printf "peak memory during the grab:           %.0f MB   goal 200 MB  ratio %.2f   (before: 457 MB; window alone %.0f MB)\n", rss, rss / 200, before
  printf "check these links, until %d rows:   %.3f s   goal 1 s     ratio %.2f   (processor time %.3f s)\n", rows, t, t / 1, tcpu
}'

# --- (3) the check run beside curl, under Xvfb -----------------------------
unavailable=""
for tool in xvfb-run curl nginx; do
  command -v "$tool" >/dev/null || unavailable="$tool is not installed"
done
run_dir="$out/window-run"
rm -rf "$run_dir"; mkdir -p "$run_dir/www"; chmod 755 "$out" "$run_dir" "$run_dir/www"
echo ok >"$run_dir/www/ok.txt"; chmod 644 "$run_dir/www/ok.txt"
cleanup() { [ -f "$run_dir/nginx.pid" ] && kill "$(cat "$run_dir/nginx.pid")" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "$unavailable" ]; then
  port=$((20000 + RANDOM % 30000))
  while ss -ltn | awk '{print $4}' | grep -q ":$port\$"; do port=$((20000 + RANDOM % 30000)); done
  cat >"$run_dir/nginx.conf" <<CONF
worker_processes 1;
error_log $run_dir/error.log;
pid $run_dir/nginx.pid;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $run_dir; proxy_temp_path $run_dir; fastcgi_temp_path $run_dir;
  uwsgi_temp_path $run_dir; scgi_temp_path $run_dir;
  server { listen 127.0.0.1:$port; root $run_dir/www; location / { try_files \$uri /ok.txt; } }
}
CONF
  nginx -c "$run_dir/nginx.conf" 2>"$run_dir/start.err" || unavailable="nginx did not start: $(head -1 "$run_dir/start.err")"
fi
if [ -n "$unavailable" ]; then
  echo "check run of $rows rows beside curl: unavailable ($unavailable)"
  exit 0
fi
url="http://127.0.0.1:$port/ok"
{ echo head; echo http1.0; for ((i = 0; i < rows; i++)); do echo "url = \"$url\""; echo 'output = "/dev/null"'; done; } >"$run_dir/curl.cfg"
# The three sides take turns, so that a change in the machine's load during
# the runs falls on all of them alike; each keeps its best round.
xvfb() { env -u DBUS_SESSION_BUS_ADDRESS -u QT_QPA_PLATFORM -u QT_LINUX_ACCESSIBILITY_ALWAYS_ON \
             xvfb-run -a -s "-screen 0 1024x768x24" "$@"; }
on_reason=""
if ! command -v dbus-run-session >/dev/null || [ ! -x /usr/libexec/at-spi-bus-launcher ]; then
  on_reason="the accessibility bus (at-spi2-core, dbus-daemon) is not installed"
elif ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
  on_reason="python3-pyatspi is not installed"
fi
best() { # the smaller of two figures, either of which may be empty
  if [ -z "$1" ]; then echo "$2"; elif [ -z "$2" ]; then echo "$1"
  else awk -v a="$1" -v b="$2" 'BEGIN { print (b < a ? b : a) }'; fi
}
curl_best=""; off_best=""; off_ok=""; on_best=""; on_ok=""; on_events=0
for _ in 1 2 3; do
  start=$(now); curl -s -K "$run_dir/curl.cfg"; end=$(now)
  curl_best=$(best "$curl_best" "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')")

  off=$(xvfb "$bin" run "$url" $rows 1 2>/dev/null)
  off_best=$(best "$off_best" "$(get run_s "$off")"); off_ok=$(get ok_rows "$off")

  [ -n "$on_reason" ] && continue
  on=$(xvfb dbus-run-session -- bash -c '
    bin=$1; url=$2; rows=$3; reader=$4; dir=$5
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 \
      || { echo "reason=the accessibility bus cannot start"; exit 0; }
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
      string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null
    rm -f "$dir/reader.ready"
    /usr/bin/python3 "$reader" "$dir/reader.ready" >"$dir/reader.out" 2>"$dir/reader.err" & reader_pid=$!
    for _ in $(seq 100); do [ -e "$dir/reader.ready" ] && break; sleep 0.1; done
    "$bin" run "$url" "$rows" 1 2>/dev/null
    kill -TERM $reader_pid; wait $reader_pid || true
    cat "$dir/reader.out"
  ' bench "$bin" "$url" $rows "$here/link/screenreader.py" "$run_dir" 2>/dev/null)
  on_reason=$(get reason "$on")
  on_best=$(best "$on_best" "$(get run_s "$on")"); on_ok=$(get ok_rows "$on")
  on_events=$((on_events + $(get events "$on" | grep . || echo 0)))
done
echo "$(loadavg) at the end of the check runs"

awk -v n=$rows -v c="$curl_best" 'BEGIN { printf "curl -K, %d HEADs, new connection each:  %.3f s (%.0f/s, best of 3)\n", n, c, n / c }'
awk -v n=$rows -v c="$curl_best" -v w="$off_best" -v ok="$off_ok" 'BEGIN {
  printf "check run, bridge off, Xvfb:            %.3f s (%.0f rows/s, %d OK)  ratio to curl %.2f (goal 1.00)\n", w, n / w, ok, w / c }'
if [ -n "$on_best" ]; then
  awk -v n=$rows -v c="$curl_best" -v w="$on_best" -v ok="$on_ok" -v ev="$on_events" 'BEGIN {
    printf "check run, bridge on + screen reader:   %.3f s (%.0f rows/s, %d OK, %d events to the reader in all)  ratio to curl %.2f (goal 1.10; before 1.27)\n", w, n / w, ok, ev, w / c }'
else
  echo "check run, bridge on + screen reader: unavailable (${on_reason:-the run gave no figure})"
fi
