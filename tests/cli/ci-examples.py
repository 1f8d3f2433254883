#!/usr/bin/env python3
"""The CI examples of docs/examples are YAML their CI systems can read, and
they check a pull request's or merge request's changes with the history
--changed-since needs.
    ci-examples.py FOLDER"""
import pathlib
import sys

try:
    import yaml
except ImportError:
    print("SKIP: python3 has no yaml module (apt-get install python3-yaml)")
    sys.exit(77)

folder = pathlib.Path(sys.argv[1])
failures = []


def expect(what, condition):
    print(("PASS " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def load(name):
    try:
        return yaml.safe_load((folder / name).read_text())
    except yaml.YAMLError as error:
        expect(f"{name} is YAML: {error}", False)
        return {}


github = load("github-workflow.yml")
# YAML 1.1 reads the key on as true; GitHub reads it as "on".
triggers = github.get("on", github.get(True)) or {}
steps = [step for job in github.get("jobs", {}).values() for step in job.get("steps", [])]
checkouts = [s for s in steps if str(s.get("uses", "")).startswith("actions/checkout@")]
runs = " ".join(s.get("run", "") for s in steps)
expect("github-workflow.yml runs on pull requests", "pull_request" in triggers)
expect("github-workflow.yml fetches the whole history",
       checkouts and all(s.get("with", {}).get("fetch-depth") == 0 for s in checkouts))
expect("github-workflow.yml checks what the pull request changed",
       "korvel-check --changed-since origin/${{ github.base_ref }} --format github ." in runs)

gitlab = load("gitlab-ci.yml")
jobs = {name: job for name, job in gitlab.items() if isinstance(job, dict) and "script" in job}
changed = [job for job in jobs.values() if any("--changed-since" in line for line in job["script"])]
expect("gitlab-ci.yml has jobs, each with a script", jobs and all(isinstance(j["script"], list) for j in jobs.values()))
expect("gitlab-ci.yml checks what the merge request changed, with the whole history",
       len(changed) == 1 and changed[0].get("variables", {}).get("GIT_DEPTH") == 0
       and any('--changed-since "$CI_MERGE_REQUEST_DIFF_BASE_SHA"' in line for line in changed[0]["script"])
       and any("merge_request_event" in rule.get("if", "") for rule in changed[0].get("rules", [])))
for name, job in jobs.items():
    for kind, report in job.get("artifacts", {}).get("reports", {}).items():
        expect(f"gitlab-ci.yml {name} writes its {kind} report {report}",
               any(f"--output {report}" in line for line in job["script"]))

sys.exit(1 if failures else 0)
