#!/usr/bin/env python3
"""Reads one checker's report of a crawl and writes what the crawl benchmark
compares: the in-site broken targets, one a line, sorted, as paths under the
site's base URL ("s/012/01207.html#no-such-1207"), and prints the number of
links the checker says it checked.

Usage: findings.py KIND REPORT BASE BROKEN-FILE [SUMMARY-FILE]
  KIND      korvel (CSV report: the URLs it checked are those found ok or
            broken; a summary line on standard error, in SUMMARY-FILE, when
            it writes one), linkinator (CSV report), linkchecker (CSV file
            report; its text summary on standard output is SUMMARY-FILE)
  BASE      the site's base URL, "http://127.0.0.1:PORT/"

Links outside BASE are left out: other hosts cannot be reached here, so only
the site's own links can be compared. A count the report does not hold is
printed as "?".
"""
import csv
import re
import sys

kind, report, base, broken_file = sys.argv[1:5]
summary = sys.argv[5] if len(sys.argv) > 5 else None


def read_text(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def in_site(url):
    return url.startswith(base)


def target(url):
    return url[len(base):]


broken = set()
checked = "?"
if kind == "korvel":
    with open(report, newline="", encoding="utf-8", errors="replace") as f:
        rows = list(csv.reader(f))
    if rows:
        head = rows[0]
        url_at = head.index("url") if "url" in head else 0
        verdict_at = head.index("verdict") if "verdict" in head else 1
        seen = 0
        for row in rows[1:]:
            if len(row) <= max(url_at, verdict_at):
                continue
            if row[verdict_at] in ("ok", "broken"):
                seen += 1
            if row[verdict_at] == "broken" and in_site(row[url_at]):
                broken.add(target(row[url_at]))
        checked = str(seen)
    # Its summary line, where the report format has one, says the same.
    m = re.search(r"links checked: (\d+)", read_text(summary or ""))
    if m:
        checked = m.group(1)
elif kind == "linkinator":
    # One row per URL: url, status, state, parent, failure details.
    with open(report, newline="", encoding="utf-8", errors="replace") as f:
        rows = list(csv.reader(f))
    seen = 0
    for row in rows[1:]:
        if len(row) < 3 or row[2] == "SKIPPED":
            continue
        seen += 1
        if row[2] == "BROKEN" and in_site(row[0]):
            broken.add(target(row[0]))
    checked = str(seen)
elif kind == "linkchecker":
    # Semicolon-separated, after comment lines: urlname, parentname, base,
    # result, warningstring, infostring, valid, url, ... It logs a missing
    # anchor as a warning on a valid URL.
    lines = [l for l in read_text(report).splitlines() if l and not l.startswith("#")]
    for row in csv.reader(lines[1:], delimiter=";"):
        if len(row) < 8:
            continue
        warning, valid, url = row[4], row[6], row[7]
        if not in_site(url):
            continue
        if valid == "False":
            broken.add(target(url))
        elif re.search(r"Anchor .* not found", warning):
            broken.add(target(url))
    m = re.search(r"(\d+) links? in (\d+) URLs? checked", read_text(summary or ""))
    if m:
        checked = m.group(2)
else:
    sys.exit(f"unknown report kind {kind}")

with open(broken_file, "w") as f:
    for b in sorted(broken):
        f.write(b + "\n")
print(checked)
