#!/usr/bin/env bash
# --changed-since on a generated repository of 5,000 Markdown files (30
# headings and 60 links each, 300,000 links), committed on main, and a
# branch that changes one link's line and adds one file. Beside the same
# run over the whole repository and beside git's own diff of the branch
# (git diff --merge-base main, the least any such run must ask for):
#  (a) --offline --changed-since main: the branch's links, the unchanged
#      documents not read;
#  (b) the same with --check-fragments after a heading is renamed too: every
#      document is read for links to it, only those are checked;
#  (c) --offline over the whole repository.
# Each figure is the best of 3 runs. Prints seconds and the ratios.
# Run by bench/run, which builds Release into $KORVEL_BENCH_BUILD.
set -euo pipefail
check="$KORVEL_BENCH_BUILD/src/cli/korvel-check"
repo="$KORVEL_BENCH_OUT/changed-repo"
git_in() { git -C "$repo" -c user.name=bench -c user.email=bench@example.org -c init.defaultBranch=main "$@"; }

if [ ! -d "$repo/.git" ]; then
  rm -rf "$repo"
  mkdir -p "$repo"
  python3 - "$repo" <<'PY'
import os, sys
root = sys.argv[1]
for d in range(50):
    os.makedirs(f"{root}/docs/s{d}", exist_ok=True)
    for f in range(100):
        with open(f"{root}/docs/s{d}/p{f}.md", "w") as out:
            out.write(f"# Page {f}\n\n")
            for s in range(30):
                out.write(f"## Section {s}\n\nSee [next](p{(f + 1) % 100}.md#section-{s}) and "
                          f"[elsewhere](https://example.org/{d}/{f}/{s}).\n\n")
PY
  git_in init -q
  git_in add .
  git_in commit -q -m base
fi
git_in checkout -q -f main
git_in branch -q -f pr main
git_in checkout -q pr
sed -i 's|See \[next\](p2.md#section-3)|See [next](p2.md#section-3) and [more](p3.md#section-4)|' \
  "$repo/docs/s7/p1.md"
printf '# New\n\n[back](s7/p1.md#section-1)\n' >"$repo/docs/new.md"
git_in add .
git_in commit -q -m "the pull request"

now() { date +%s.%N; }
# The best of three runs of a command, output discarded, in $best seconds.
best_of_three() {
  local start end took
  best=""
  for _ in 1 2 3; do
    start=$(now)
    "$@" >/dev/null 2>&1 || [ $? -eq 1 ]
    end=$(now)
    took=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')
    if [ -z "$best" ] || awk -v t="$took" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$took; fi
  done
}
in_repo() { (cd "$repo" && "$@"); }

best_of_three in_repo git diff --merge-base main --no-color; git_s=$best
best_of_three in_repo "$check" --offline --changed-since main .; changed_s=$best
best_of_three in_repo "$check" --offline .; whole_s=$best
sed -i 's|^## Section 5$|## Part 5|' "$repo/docs/s7/p1.md"
best_of_three in_repo "$check" --offline --check-fragments --changed-since main .; heading_s=$best
best_of_three in_repo "$check" --offline --check-fragments .; whole_fragments_s=$best
git_in checkout -q -f main

awk -v g="$git_s" -v c="$changed_s" -v w="$whole_s" -v h="$heading_s" -v wf="$whole_fragments_s" 'BEGIN {
  printf "5,000 documents, 300,000 links; a branch that changes a line and adds a file\n"
  printf "%-62s %7.3f s\n", "git diff --merge-base main", g
  printf "%-62s %7.3f s   %5.1fx git diff   %.3f of the whole run\n", "(a) --offline --changed-since main", c, c / g, c / w
  printf "%-62s %7.3f s\n", "(c) --offline, the whole repository", w
  printf "%-62s %7.3f s   %.3f of the whole run\n", "(b) --check-fragments --changed-since main, a heading renamed", h, h / wf
  printf "%-62s %7.3f s\n", "    --check-fragments, the whole repository", wf
}'
