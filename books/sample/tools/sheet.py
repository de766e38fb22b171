#!/usr/bin/env python3
"""One PNG contact sheet of the built sample book: every page, with its texts in Welsh and
English under its picture, for a grown-up to look over.

  sheet.py --bin build/bin --book build/books/sample --out build/book-sheet.png

The pictures are the pages' bundles drawn by llyfr-thumb (the intro well into its
animation, the others on their first frame).
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

PAGES = ["swf/intro/intro", "swf/story/title"] + ["swf/story/story_%d" % k for k in range(1, 11)] + ["swf/story/end"]


def plain(html):
    text = re.sub(r"<br\s*/?>", " / ", html or "")
    text = re.sub(r"<[^>]+>", "", text)
    return text.replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">").strip()


def texts(book, page, lang):
    path = os.path.join(book, page + "_" + lang + ".xml")
    root = ET.parse(path).getroot()
    t = root.find("texts")
    return [plain(e.text) for e in t] if t is not None else []


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--book", required=True)
    ap.add_argument("--out", required=True)
    a = ap.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        tiles = []
        for page in PAGES:
            name = page.replace("/", "_")
            png = os.path.join(tmp, name + ".png")
            ticks = ["--ticks", "80"] if page.endswith("intro") else []
            subprocess.run([os.path.join(a.bin, "llyfr-thumb"), "--size", "512x384"] + ticks +
                           [os.path.join(a.book, page + ".llb"), png], check=True)
            label = os.path.basename(page)
            for lang in ("cy", "en"):
                for i, t in enumerate(texts(a.book, page, lang), start=1):
                    label += "\n%s %d: %s" % (lang, i, t)
            tiles += ["-label", label, png]
        os.makedirs(os.path.dirname(os.path.abspath(a.out)), exist_ok=True)
        subprocess.run(["montage", "-font", "Andika", "-pointsize", "13", "-background", "#fbf1dc"] + tiles +
                       ["-tile", "3x", "-geometry", "512x384+10+10", a.out], check=True)
    print("book sheet: " + a.out)


if __name__ == "__main__":
    sys.exit(main())
