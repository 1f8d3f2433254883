#!/usr/bin/python3
"""Compares our HTML tokenizer's tags with html5lib's tokenizer, page by page.

Usage: html-differential.py TAG_PRINTER FILE...

TAG_PRINTER prints our tags (fuzz/htmltokens.cpp). html5lib's tokenizer is
driven as its own tree builder drives it: after a start tag of an element
whose content holds no tags it switches the tokenizer's state, and inside
svg or math it lets CDATA sections through, as ours does. Compared: each
start and end tag in order, its name, and a start tag's attributes (names
and values, in order). html5lib reads text and ours bytes: bytes that are
not UTF-8 reach html5lib as lone surrogates (Python's surrogateescape), which
it passes through as ours passes the bytes, and ours are read back the same
way, so any file compares exactly. Exits 1 at the first page whose tags
differ.
"""
import json
import subprocess
import sys

from html5lib._tokenizer import HTMLTokenizer
from html5lib.constants import namespaces, tokenTypes

RCDATA = {"title", "textarea"}
RAWTEXT = {"style", "xmp", "iframe", "noembed", "noframes"}
# Start tags that end svg and math content (font left out, as ours does).
BREAKOUT = set("b big blockquote body br center code dd div dl dt em embed h1 h2 h3 h4 h5 h6 head hr i img "
               "li listing menu meta nobr ol p pre ruby s small span strike strong sub sup table tt u ul var"
               .split())


class _Element:
    def __init__(self, namespace):
        self.namespace = namespace


class _Tree:
    """Just enough of a tree builder for the tokenizer's CDATA decision."""
    defaultNamespace = namespaces["html"]

    def __init__(self):
        self.openElements = [_Element(namespaces["html"])]


class _Parser:
    def __init__(self):
        self.tree = _Tree()


def reference_tags(text):
    parser = _Parser()
    tokenizer = HTMLTokenizer(text, parser=parser)
    foreign = 0
    tags = []
    for token in tokenizer:
        kind = token["type"]
        if kind == tokenTypes["StartTag"]:
            name = token["name"]
            tags.append(["S", name, [[k, v] for k, v in token["data"].items()]])
            if foreign and name in BREAKOUT:
                foreign = 0
            if name in ("svg", "math"):
                if not token.get("selfClosing"):
                    foreign += 1
            elif foreign == 0:
                if name in RCDATA:
                    tokenizer.state = tokenizer.rcdataState
                elif name in RAWTEXT:
                    tokenizer.state = tokenizer.rawtextState
                elif name == "script":
                    tokenizer.state = tokenizer.scriptDataState
                elif name == "plaintext":
                    tokenizer.state = tokenizer.plaintextState
        elif kind == tokenTypes["EndTag"]:
            name = token["name"]
            tags.append(["E", name, []])
            if name in ("svg", "math") and foreign > 0:
                foreign -= 1
            elif name in ("p", "br"):
                foreign = 0
        else:
            continue
        parser.tree.openElements[-1] = _Element(namespaces["svg"] if foreign else namespaces["html"])
    return tags


def our_tags(printer, files):
    out = subprocess.run([printer, *files], check=True, stdout=subprocess.PIPE).stdout
    pages = {}
    current = None
    for line in out.decode("utf-8", "surrogateescape").split("\n"):
        if line.startswith("== "):
            current = pages.setdefault(line[3:], [])
        elif line:
            current.append(json.loads(line))
    return pages


def main():
    printer, files = sys.argv[1], sys.argv[2:]
    texts = {}
    for path in files:
        with open(path, "rb") as f:
            texts[path] = f.read().decode("utf-8", "surrogateescape")
    ours = our_tags(printer, files) if files else {}
    tags = 0
    for path in files:
        theirs = reference_tags(texts[path])
        mine = ours.get(path, [])
        if mine != theirs:
            for i, (a, b) in enumerate(zip(mine, theirs)):
                if a != b:
                    break
            else:
                i = min(len(mine), len(theirs))
            print("%s: tag %d differs" % (path, i + 1))
            print("  ours:     %s" % (mine[i] if i < len(mine) else "(none)"))
            print("  html5lib: %s" % (theirs[i] if i < len(theirs) else "(none)"))
            return 1
        tags += len(mine)
    print("html differential: %d pages, %d tags alike" % (len(files), tags))
    return 0


if __name__ == "__main__":
    sys.exit(main())
