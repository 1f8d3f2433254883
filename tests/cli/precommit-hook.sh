#!/usr/bin/env bash
# The hook of the project's .pre-commit-hooks.yaml, as a repository uses it:
# pre-commit itself, installed as the repository's git hook, takes the hook
# from a git repository that holds the file (as it would from GitHub, here a
# clone on disk) and runs the korvel-check first on PATH on what a commit
# stages. A broken local link fails the commit, the mended one passes, a web
# link is not asked of the network unless `args: []` drops --offline, and
# only the staged Markdown and HTML files are read.
#   precommit-hook.sh PROGRAM HOOKS-FILE
set -euo pipefail
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
hooks_file=$2
skip() { echo "SKIP: $*"; exit 77; }
command -v git >/dev/null || skip "git is not installed"
command -v pre-commit >/dev/null || skip "pre-commit is not installed (apt-get install pre-commit)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Nothing of the machine's own git or pre-commit set-up takes part, and no
# name is looked up: pre-commit fetches nothing for a language: system hook,
# and a clone from a path needs no network.
export HOME=$work/home GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null
export PRE_COMMIT_HOME=$work/pre-commit-cache RES_OPTIONS=attempts:0
export GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@example.invalid
export GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@example.invalid
mkdir -p "$HOME" "$work/bin"
ln -s "$program" "$work/bin/korvel-check"
export PATH=$work/bin:$PATH

git init -q -b main "$work/hooks"
cp "$hooks_file" "$work/hooks/.pre-commit-hooks.yaml"
git -C "$work/hooks" add .pre-commit-hooks.yaml
git -C "$work/hooks" commit -q -m hooks
rev=$(git -C "$work/hooks" rev-parse HEAD)

repo=$work/project
git init -q -b main "$repo"
cd "$repo"
# ARGS is the hook's args: line, none for the hook's own defaults.
write_config() {
  cat > .pre-commit-config.yaml <<EOF
repos:
  - repo: $work/hooks
    rev: $rev
    hooks:
      - id: korvel-check
$1
EOF
  git add .pre-commit-config.yaml
}
write_config ""
pre-commit install >/dev/null

failures=0
# expect NAME pass|fail: commits what is staged, and shows what the hook said
# when the commit did not end as expected.
expect() {
  local name=$1 wanted=$2 got
  if git commit -q -m "$name" >"$work/out.txt" 2>&1; then got=pass; else got=fail; fi
  if [ "$got" = "$wanted" ]; then
    echo "PASS $name"
  else
    echo "FAIL $name: the commit should $wanted, it did $got"; sed 's/^/  /' "$work/out.txt"
    failures=$((failures + 1))
  fi
}
said() {
  if ! grep -qF -- "$1" "$work/out.txt"; then
    echo "FAIL the hook should say: $1"; sed 's/^/  /' "$work/out.txt"
    failures=$((failures + 1))
  fi
}

mkdir docs
printf '# Guide\n\nSee [setup](setup.md) and [home](http://127.0.0.1:1/).\n' > docs/guide.md
git add docs/guide.md
expect "a broken local link fails the commit" fail
said "docs/guide.md"
said "setup.md"

printf '# Setup\n' > docs/setup.md
git add docs/setup.md
expect "the mended link passes, the web link offline" pass

printf '<p><a href="gone.html">gone</a></p>\n' > docs/page.html
git add docs/page.html
expect "a broken link in HTML fails the commit" fail
printf '<p><a href="guide.md">guide</a></p>\n' > docs/page.html
git add docs/page.html
expect "the mended HTML passes" pass

# What is not staged is not checked: an unstaged edit (pre-commit sets it
# aside while the hook runs), an untracked file, a file of another kind.
printf 'See [nothing](nothing.md).\n' > docs/untracked.md
printf '# Guide\n\n[broken](missing.md)\n' > docs/guide.md
printf 'file:///nonexistent-korvel/missing.md\n' > notes.txt
git add notes.txt
expect "unstaged and untracked Markdown is not read" pass
git checkout -q docs/guide.md
rm docs/untracked.md

# Without --offline the web link is asked: port 1 of loopback refuses it.
write_config "        args: []"
printf '# Setup\n\nBack to the [guide](guide.md).\n' > docs/setup.md
git add docs/setup.md
expect "args: [] passes a local link" pass
printf '# Guide\n\nSee [setup](setup.md) and [home](http://127.0.0.1:1/) again.\n' > docs/guide.md
git add docs/guide.md
expect "args: [] checks web links too" fail
said "http://127.0.0.1:1/"

exit $((failures > 0))
