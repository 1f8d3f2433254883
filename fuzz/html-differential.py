#!/usr/bin/python3
"""Compares our HTML tokenizer's tags with html5lib's tokenizer, page by page.

Usage: html-differential.py TAG_PRINTER FILE...

TAG_PRINTER prints our tags (fuzz/htmltokens.cpp). html5lib's tokenizer is
driven as a tree builder drives it: after a start tag of an HTML element
whose content holds no tags it switches the tokenizer's state, and where the
current element is svg or math it lets CDATA sections through. Which
elements are HTML follows the model our tokenizer keeps of svg and math
content (src/html/foreigncontent.h, written out again below): foreign
elements, and HTML again in foreignObject, desc, title, the MathML text
elements and annotation-xml for HTML. Compared: each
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
VOID = set("area base basefont bgsound br col embed frame hr image img input keygen link meta param source "
           "track wbr".split())
MAX_OPEN = 512
HTML, SVG, MATH = "html", "svg", "math"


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


class ForeignContent:
    """The elements open from the outermost svg or math inwards."""

    def __init__(self):
        self.open = []  # [name, namespace, html point, text point, annotation]

    def push(self, element):
        if len(self.open) < MAX_OPEN:
            self.open.append(element)

    def html_start(self, name, self_closing):
        if name in ("svg", "math"):
            ns = SVG if name == "svg" else MATH
            if not self_closing:
                self.push([name, ns, False, False, False])
            return ns
        if self.open and name not in VOID:
            self.push([name, HTML, False, False, False])
        return HTML

    def start(self, name, self_closing, attributes):
        if not self.open or self.open[-1][1] == HTML:
            return self.html_start(name, self_closing)
        _, ns, html_point, text_point, annotation = self.open[-1]
        if html_point or (annotation and name == "svg") or (text_point and name not in ("mglyph", "malignmark")):
            return self.html_start(name, self_closing)
        if name in BREAKOUT:
            self.pop_to_html()
            return self.html_start(name, self_closing)
        if self_closing:
            return ns
        element = [name, ns, False, False, False]
        if ns == SVG:
            element[2] = name in ("foreignobject", "desc", "title")
        elif name == "annotation-xml":
            element[4] = True
            encoding = attributes.get("encoding")
            element[2] = encoding is not None and encoding.lower() in ("text/html", "application/xhtml+xml")
        else:
            element[3] = name in ("mi", "mo", "mn", "ms", "mtext")
        self.push(element)
        return ns

    def pop_to_html(self):
        while self.open and self.open[-1][1] != HTML and not self.open[-1][2] and not self.open[-1][3]:
            self.open.pop()

    def close_html(self, name, top):
        i = top
        while i >= 0 and self.open[i][1] == HTML:
            if self.open[i][0] == name:
                del self.open[i:]
                return
            i -= 1

    def end(self, name):
        if not self.open:
            return
        if self.open[-1][1] == HTML:
            self.close_html(name, len(self.open) - 1)
            return
        if name in ("p", "br"):
            self.pop_to_html()
            if self.open and self.open[-1][1] == HTML:
                self.close_html(name, len(self.open) - 1)
            return
        for i in range(len(self.open) - 1, -1, -1):
            if self.open[i][1] == HTML:
                self.close_html(name, i)
                return
            if self.open[i][0] == name:
                del self.open[i:]
                return

    def cdata_is_text(self):
        return bool(self.open) and self.open[-1][1] != HTML


def reference_tags(text):
    parser = _Parser()
    tokenizer = HTMLTokenizer(text, parser=parser)
    foreign = ForeignContent()
    tags = []
    for token in tokenizer:
        kind = token["type"]
        if kind == tokenTypes["StartTag"]:
            name = token["name"]
            tags.append(["S", name, [[k, v] for k, v in token["data"].items()]])
            ns = foreign.start(name, token.get("selfClosing", False), token["data"])
            if ns == HTML:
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
            foreign.end(name)
        else:
            continue
        parser.tree.openElements[-1] = _Element(namespaces["svg"] if foreign.cdata_is_text()
                                                else namespaces["html"])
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
