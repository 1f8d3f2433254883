#!/usr/bin/env bash
# What honouring a repository's ignore rules costs a folder walk: a generated
# git repository of 10,000 Markdown files in 200 folders beside an ignored
# node_modules/ of 50,000 (1,000 packages) and a nested .gitignore that
# leaves out a build/ folder of 2,000 more. korvel-check --dump on the
# repository (git asked once, the ignored folders never gone into), against
#  - korvel-check --dump on a copy of the 10,000 files outside any work tree
#    (the same documents, nothing to ask: the floor);
#  - korvel-check --dump --no-ignore on the repository (every file walked);
#  - git ls-files -co --exclude-standard (git alone listing what is not
#    ignored, the question korvel-check puts to it).
# Best of three runs each; seconds and the ratios to korvel-check's run.
# Run by bench/run, which builds Release into $KORVEL_BENCH_BUILD.
set -euo pipefail
check="$KORVEL_BENCH_BUILD/src/cli/korvel-check"
out="$KORVEL_BENCH_OUT/ignores"
repo="$out/repo"
plain="$out/plain"

if [ ! -e "$out/made" ]; then
  rm -rf "$out"
  mkdir -p "$repo" "$plain"
  git -C "$repo" init -q
  printf 'node_modules/\n' >"$repo/.gitignore"
  python3 - "$repo" "$plain" <<'PY'
import os, sys
repo, plain = sys.argv[1], sys.argv[2]
def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
for d in range(200):
    for f in range(50):
        text = f"# Page {f}\n\n[next](f{(f + 1) % 50}.md) [up](../d{(d + 1) % 200}/f{f}.md)\n"
        for root in (repo, plain):
            write(f"{root}/docs/d{d}/f{f}.md", text)
write(f"{repo}/docs/.gitignore", "build/\n")
for f in range(2000):
    write(f"{repo}/docs/build/b{f}.md", "[x](y.md)\n")
for p in range(1000):
    for f in range(50):
        write(f"{repo}/node_modules/p{p}/lib/r{f}.md", "[x](y.md)\n")
PY
  touch "$out/made"
fi

now() { date +%s.%N; }
# Best of three runs of a command in a folder: seconds in $best_s, the
# lines it printed in $best_lines.
best_of_three() {
  local folder=$1 start end took
  shift
  best_s=""
  for _ in 1 2 3; do
    start=$(now)
    best_lines=$(cd "$folder" && "$@" | wc -l)
    end=$(now)
    took=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')
    if [ -z "$best_s" ] || awk -v t="$took" -v b="$best_s" 'BEGIN { exit !(t < b) }'; then best_s=$took; fi
  done
}

best_of_three "$repo" "$check" --dump .; ours_s=$best_s; ours_n=$best_lines
best_of_three "$plain" "$check" --dump .; plain_s=$best_s; plain_n=$best_lines
best_of_three "$repo" "$check" --dump --no-ignore .; all_s=$best_s; all_n=$best_lines
best_of_three "$repo" git ls-files -co --exclude-standard; git_s=$best_s; git_n=$best_lines

awk -v o="$ours_s" -v on="$ours_n" -v p="$plain_s" -v pn="$plain_n" -v a="$all_s" -v an="$all_n" \
    -v g="$git_s" -v gn="$git_n" 'BEGIN {
  printf "%-52s %7.2f s  %6d links\n", "korvel-check, the repository (ignore rules honoured)", o, on
  printf "%-52s %7.2f s  %6d links   ratio %5.2fx\n", "korvel-check, the same documents outside git", p, pn, o / p
  printf "%-52s %7.2f s  %6d links   ratio %5.2fx\n", "korvel-check --no-ignore, the repository", a, an, o / a
  printf "%-52s %7.2f s  %6d files   ratio %5.2fx\n", "git ls-files -co --exclude-standard (lists only)", g, gn, o / g
}'
