#!/usr/bin/env python3
"""Writes one bundle folder of the sample book's artwork.

  make.py page swf/story/story_1 OUT.llb [--sounds DIR]
  make.py library OUT.llb [--sounds DIR]
  make.py icons OUT.llb
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import pages  # noqa: E402
import icons  # noqa: E402
import library  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("what", choices=["page", "library", "icons"])
    ap.add_argument("args", nargs="+")
    ap.add_argument("--sounds", default="", help="folder of the built effects")
    a = ap.parse_args()
    if a.what == "page":
        if len(a.args) != 2:
            sys.exit("make.py page PAGE_PATH OUT.llb")
        page, out = a.args
        b = pages.build(page, a.sounds)
    elif a.what == "icons":
        out = a.args[-1]
        b = icons.build()
    else:
        out = a.args[-1]
        b = library.build(a.sounds)
    b.write(out)


if __name__ == "__main__":
    main()
