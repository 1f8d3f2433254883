#!/usr/bin/env bash
# korvel-check on local sites, offline, beside the peers that can check a
# folder of files, side by side in one run:
#  (a) a generated site of 20,000 pages in 200 folders (each with its index),
#      50 links each: pages near and far, with and without fragments, folder
#      links, own sections, a stylesheet and an image, mail and web links
#      outside the site. It holds a known set of 100 broken targets: 40
#      missing pages, 40 missing fragments, 20 missing images
#      (bench/site/generate-site.py writes the site and that set);
#  (b) git's documentation as Debian ships it (git-doc), checked offline with
#      fragments; its broken set is not known beforehand, so the checkers'
#      findings are shown side by side.
# Peers: LinkChecker from Debian's packages, with its anchor check on (it
# reads file: URLs itself), and linkinator 6.3.0 from npm (it serves the
# folder on a local port and crawls it; it checks no fragments). A peer still
# running after $KORVEL_BENCH_SITE_LIMIT seconds (600) is stopped and shown
# as such. korvel-check and linkinator run in turns, one run of each a round,
# three rounds, and each one's fastest run counts, so that a change in the
# machine's load falls on both alike; LinkChecker, which takes minutes, runs
# once. For each checker:
# seconds, peak memory, and its broken set against the known one (found,
# missed, extra); then korvel-check's speed as a ratio to each peer.
# Run by bench/run, which builds Release into $KORVEL_BENCH_BUILD.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check="$KORVEL_BENCH_BUILD/src/cli/korvel-check"
# LinkChecker drops root to "nobody": what it reads must be world-readable.
out="$KORVEL_BENCH_OUT/site"
mkdir -p "$out"
chmod 755 "$KORVEL_BENCH_OUT" "$out"
pages=${KORVEL_BENCH_SITE_PAGES:-20000}
limit=${KORVEL_BENCH_SITE_LIMIT:-600}

# --- peers ------------------------------------------------------------------
declare -A unavailable=()
apt_missing=()
for p in time linkchecker git-doc; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || apt_missing+=("$p")
done
if [ ${#apt_missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${apt_missing[@]}"; } >/dev/null 2>&1 || true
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
# From here on no checker may look a name up off this machine: the pages
# link to real hosts, and glibc answers "not found" at once with this.
export RES_OPTIONS=attempts:0
linkchecker_version=$(dpkg-query -W -f='${Version}' linkchecker 2>/dev/null | sed 's/-.*//' || echo "?")
printf '[checking]\nthreads=10\n[AnchorCheck]\n' >"$out/linkcheckerrc"
chmod 644 "$out/linkcheckerrc"

# --- the generated site (kept while its generator is unchanged) -------------
stamp="$pages $(sha1sum "$here/site/generate-site.py" | cut -c1-12)"
if [ "$(cat "$out/site.stamp" 2>/dev/null)" != "$stamp" ]; then
  rm -rf "$out/site" "$out/known.txt"
  python3 "$here/site/generate-site.py" "$out/site" "$pages" "$out/known.txt"
  echo "$stamp" >"$out/site.stamp"
fi
chmod -R a+rX "$out/site"

# --- measuring --------------------------------------------------------------
# timed NAME DIR COMMAND...: runs it in DIR (at most $limit s), leaving its
# output in $out/NAME.out, seconds in $secs, processor seconds (user and
# system, all threads) in $cpu, peak memory in $peak_mb, and $stopped=1 when
# the limit stopped it. The exit status does not matter: a checker exits
# non-zero when it finds a broken link. On a machine others share, the
# processor seconds say more than the seconds on the clock.
timed() {
  local name=$1 dir=$2; shift 2
  local user sys kb
  stopped=0
  (cd "$dir" && /usr/bin/time -f "%e %U %S %M" -o "$out/$name.time" timeout "$limit" "$@" >"$out/$name.out" 2>"$out/$name.err") || true
  if grep -q "exited with non-zero status 124" "$out/$name.time"; then stopped=1; fi
  read -r secs user sys kb < <(tail -1 "$out/$name.time")
  cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
  peak_mb=$(awk -v k="$kb" 'BEGIN { printf "%.0f", k / 1024 }')
}
# keep_best KEY: after timed, keeps this run's figures as KEY's when it is
# KEY's fastest so far; use_best KEY puts KEY's fastest back into $secs,
# $cpu, $peak_mb and $stopped for row.
declare -A best_secs=() best_cpu=() best_peak=() best_stopped=()
keep_best() {
  if [ -z "${best_secs[$1]:-}" ] || awk -v a="$secs" -v b="${best_secs[$1]}" 'BEGIN { exit !(a < b) }'; then
    best_secs[$1]=$secs best_cpu[$1]=$cpu best_peak[$1]=$peak_mb best_stopped[$1]=$stopped
  fi
}
use_best() { secs=${best_secs[$1]} cpu=${best_cpu[$1]} peak_mb=${best_peak[$1]} stopped=${best_stopped[$1]}; }
rounds=${KORVEL_BENCH_SITE_ROUNDS:-3}
# Site-relative broken targets of each checker's report, one a line, sorted.
korvel_broken() { awk -F, 'NR > 1 && $2 == "broken" { print $1 }' "$1" | sed "s|^file://$2/||" | sort -u; }
linkinator_broken() { awk -F, '$3 == "BROKEN" { gsub(/"/, "", $1); print $1 }' "$1" | sed "s|^$2/||" | sort -u; }
# LinkChecker: invalid URLs, and anchors it did not find (it reports those as
# warnings).
linkchecker_broken() {
  awk -F';' '!/^#/ && NR > 1 && ($7 == "False" || $5 ~ /^Anchor .* not found/) { print $8 }' "$1" \
    | sed "s|^file://$2/||" | sort -u
}
# compare KNOWN FOUND: "N found, M missed, E extra".
compare() {
  local found missed extra
  found=$(comm -12 "$1" "$2" | wc -l)
  missed=$(comm -23 "$1" "$2" | wc -l)
  extra=$(comm -13 "$1" "$2" | wc -l)
  echo "$found found, $missed missed, $extra extra"
}

declare -A seconds=() cpus=()
row() { # LABEL KEY FINDINGS
  if [ "$stopped" = 1 ]; then
    printf "  %-50s stopped after %d s (still running; %.0f processor s), peak %5d MB\n" "$1" "$limit" "$cpu" "$peak_mb"
    seconds[$2]="" cpus[$2]=""
  else
    printf "  %-50s %7.2f s  %7.2f processor s  peak %5d MB  %s\n" "$1" "$secs" "$cpu" "$peak_mb" "$3"
    seconds[$2]=$secs cpus[$2]=$cpu
  fi
}
ratios() { # goal: 10 x
  local ours=${seconds[korvel]} ours_cpu=${cpus[korvel]}
  for peer in linkchecker linkinator; do
    if [ -n "${unavailable[$peer]:-}" ]; then continue; fi
    if [ -z "${seconds[$peer]:-}" ]; then
      awk -v o="$ours" -v l="$limit" -v p="$peer" 'BEGIN { printf "  korvel-check vs %s: more than %.1f x faster on the clock (it was stopped); goal 10 x\n", p, l / o }'
    else
      awk -v o="$ours" -v s="${seconds[$peer]}" -v oc="$ours_cpu" -v c="${cpus[$peer]}" -v p="$peer" \
        'BEGIN { printf "  korvel-check vs %s: %.1f x faster on the clock, %.1f x less processor time; goal 10 x\n", p, s / o, c / oc }'
    fi
  done
}

site="$out/site"
echo "(a) generated site: $pages pages of 50 links, $(wc -l <"$out/known.txt") known broken targets, offline, fragments checked"
for ((round = 1; round <= rounds; round++)); do
  timed korvel "$out" "$check" --no-progress --offline --check-fragments --format csv "$site"
  keep_best korvel
  if [ -z "${unavailable[linkinator]:-}" ] && [ "${best_stopped[linkinator]:-0}" = 0 ]; then
    # It serves the folder itself; it is run from the folder above so that
    # its report names pages as site/...
    timed linkinator "$out" "$linkinator" site --recurse --format csv --skip 'example\.com'
    keep_best linkinator
  fi
done
use_best korvel
korvel_broken "$out/korvel.out" "$site" >"$out/korvel.broken"
row "korvel-check --offline --check-fragments" korvel "$(compare "$out/known.txt" "$out/korvel.broken")"
if [ -n "${unavailable[linkchecker]:-}" ]; then
  printf "  %-50s unavailable (%s)\n" "LinkChecker" "${unavailable[linkchecker]}"
else
  timed linkchecker "$out" linkchecker -f "$out/linkcheckerrc" --no-status -o csv "$site/index.html"
  linkchecker_broken "$out/linkchecker.out" "$site" >"$out/linkchecker.broken"
  row "LinkChecker $linkchecker_version, anchors checked" linkchecker "$(compare "$out/known.txt" "$out/linkchecker.broken")"
fi
if [ -n "${unavailable[linkinator]:-}" ]; then
  printf "  %-50s unavailable (%s)\n" "linkinator" "${unavailable[linkinator]}"
else
  use_best linkinator
  linkinator_broken "$out/linkinator.out" site >"$out/linkinator.broken"
  row "linkinator 6.3.0 --recurse (no fragment check)" linkinator "$(compare "$out/known.txt" "$out/linkinator.broken")"
fi
ratios

# --- git's documentation ------------------------------------------------------
docs=$(readlink -f /usr/share/doc/git/html 2>/dev/null || true)
if [ -z "$docs" ] || [ ! -f "$docs/index.html" ]; then
  echo "(b) git-doc: unavailable (Debian package git-doc could not be installed)"
  exit 0
fi
echo "(b) git-doc ($(find "$docs" -name '*.html' | wc -l) HTML pages), offline, fragments checked"
best_secs=() best_cpu=() best_peak=() best_stopped=()
ln -sfn "$docs" "$out/git-doc"
for ((round = 1; round <= rounds; round++)); do
  timed korvel "$out" "$check" --no-progress --offline --check-fragments --format csv "$docs"
  keep_best korvel
  if [ -z "${unavailable[linkinator]:-}" ] && [ "${best_stopped[linkinator]:-0}" = 0 ]; then
    timed linkinator "$out" "$linkinator" git-doc --recurse --format csv --skip 'https?://(?!localhost)'
    keep_best linkinator
  fi
done
use_best korvel
korvel_broken "$out/korvel.out" "$docs" >"$out/korvel-docs.broken"
row "korvel-check --offline --check-fragments" korvel "$(wc -l <"$out/korvel-docs.broken") broken targets"
if [ -z "${unavailable[linkchecker]:-}" ]; then
  timed linkchecker "$out" linkchecker -f "$out/linkcheckerrc" --no-status -o csv "$docs/index.html"
  linkchecker_broken "$out/linkchecker.out" "$docs" >"$out/linkchecker-docs.broken"
  row "LinkChecker $linkchecker_version, anchors checked" linkchecker \
    "$(wc -l <"$out/linkchecker-docs.broken") broken; $(comm -12 "$out/korvel-docs.broken" "$out/linkchecker-docs.broken" | wc -l) also korvel-check's"
fi
if [ -z "${unavailable[linkinator]:-}" ]; then
  use_best linkinator
  linkinator_broken "$out/linkinator.out" git-doc >"$out/linkinator-docs.broken"
  row "linkinator 6.3.0 --recurse (no fragment check)" linkinator \
    "$(wc -l <"$out/linkinator-docs.broken") broken; $(comm -12 "$out/korvel-docs.broken" "$out/linkinator-docs.broken" | wc -l) also korvel-check's"
fi
ratios
echo "  korvel-check's broken targets in git-doc: $out/korvel-docs.broken"
echo "  (machine load when done: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores)"
