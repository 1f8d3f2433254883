#!/usr/bin/env python3
"""Writes a static site of PAGES pages (100 to a folder) with 50 links each,
and the list of its broken links: the benchmark's known answer.

Usage: generate-site.py FOLDER PAGES KNOWN-FILE

Every page holds ten sections with ids and an <a name>; its links go to pages
of its own folder and of others (with and without fragments), to folder
index pages, to its own sections, to the shared stylesheet and logo, and to
mail and web addresses outside the site. A few pages hold a link to a page
that is missing, to a section that is missing, or to a missing image. The
known file lists each broken target once, as its path under FOLDER with its
fragment ("s/012/01207.html#no-such-1207").
"""
import os
import sys

folder, pages, known_file = sys.argv[1], int(sys.argv[2]), sys.argv[3]
per_folder = 100
folders = (pages + per_folder - 1) // per_folder
broken = set()


def page_path(p):
    return f"s/{p // per_folder:03d}/{p:05d}.html"


def link_to(p, q, fragment=""):
    """A relative link from page p to page q."""
    if p // per_folder == q // per_folder:
        target = f"{q:05d}.html"
    else:
        target = f"../{q // per_folder:03d}/{q:05d}.html"
    return target + (f"#{fragment}" if fragment else "")


os.makedirs(folder, exist_ok=True)
with open(os.path.join(folder, "style.css"), "w") as f:
    f.write("body { margin: 0 }\n")
with open(os.path.join(folder, "logo.png"), "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n")
with open(os.path.join(folder, "index.html"), "w") as f:
    f.write("<!doctype html><html><head><title>Site</title></head><body><ul>\n")
    for d in range(folders):
        f.write(f'<li><a href="s/{d:03d}/">Folder {d}</a></li>\n')
    f.write("</ul></body></html>\n")

for d in range(folders):
    os.makedirs(os.path.join(folder, f"s/{d:03d}"), exist_ok=True)
    with open(os.path.join(folder, f"s/{d:03d}/index.html"), "w") as f:
        f.write(f"<!doctype html><html><head><title>Folder {d}</title></head><body><ul>\n")
        for p in range(d * per_folder, min(pages, (d + 1) * per_folder)):
            f.write(f'<li><a href="{p:05d}.html">Page {p}</a></li>\n')
        f.write('</ul><p><a href="../../index.html">Home</a></p></body></html>\n')

for p in range(pages):
    links = ['<link rel="stylesheet" href="../../style.css">', '<img src="../../logo.png" alt="">']
    for k in range(10):  # its own folder
        q = (p // per_folder) * per_folder + (p + k + 1) % per_folder
        if q < pages:
            links.append(f'<a href="{link_to(p, q)}">near {k}</a>')
        else:
            links.append(f'<a href="{link_to(p, 0)}">first</a>')
    for k in range(10):  # other folders, with a fragment
        q = (p * 7 + k * 1031) % pages
        links.append(f"<a href='{link_to(p, q, f'sec-{k}')}'>far {k}</a>")
    for k in range(5):
        links.append(f'<a href="#sec-{(p + k) % 10}">section</a>')
    for k in range(5):
        links.append(f'<a href=../{(p + k * 37) % folders:03d}/>folder</a>')
    for k in range(10):  # other folders, no fragment
        q = (p * 13 + k * 577 + 1) % pages
        links.append(f'<a href="{link_to(p, q)}">other {k}</a>')
    for k in range(3):
        q = (p * 3 + k * 4099) % pages
        links.append(f'<a href="{link_to(p, q, "legacy")}">legacy</a>')
    for k in range(3):
        links.append(f'<a href="https://example.com/doc/{(p + k) % 50}">outside</a>')
    links.append(f'<a href="mailto:author{p % 10}@example.com">mail</a>')
    links.append('<a href="mailto:site@example.com">site</a>')

    # The known broken links.
    if p % 500 == 7:
        links[12] = f'<a href="../{(p // per_folder + 1) % folders:03d}/missing-{p}.html">gone</a>'
        broken.add(f"s/{(p // per_folder + 1) % folders:03d}/missing-{p}.html")
    if p % 500 == 13:
        q = (p + 250) % pages
        links[13] = f'<a href="{link_to(p, q, f"no-such-{p}")}">no section</a>'
        broken.add(f"{page_path(q)}#no-such-{p}")
    if p % 1000 == 21:
        links[1] = f'<img src="../../img/missing-{p}.png" alt="">'
        broken.add(f"img/missing-{p}.png")
    assert len(links) == 50

    body = [f'<!doctype html>\n<html lang="en"><head><meta charset="utf-8"><title>Page {p}</title>',
            links[0], "</head><body>", f'<h1 id="title">Page {p}</h1>', '<p><a name="legacy"></a>Old anchor.</p>']
    for k in range(10):
        body.append(f'<h2 id="sec-{k}">Section {k}</h2>')
        shown = " ".join(links[1 + k * 5:6 + k * 5]) if k < 9 else ""
        body.append(f"<p>Some text of section {k} of page {p}. {shown}</p>")
    body.append("<footer>" + " ".join(links[46:]) + "</footer></body></html>\n")
    with open(os.path.join(folder, page_path(p)), "w") as f:
        f.write("\n".join(body))

with open(known_file, "w") as f:
    for b in sorted(broken):
        f.write(b + "\n")
