#!/usr/bin/env python3
"""One PNG contact sheet of the built sample book, for a grown-up to look over: every page in
Welsh and in English as the player shows it, side by side.

  sheet.py --bin build/bin --book build/books/sample --out build/book-sheet.png

The player reads the book headless, as a child who taps "listen" would hear it, and takes a
picture of each page while its first block is being read (so the word marks show). The intro
is taken in the middle of its animation, the bones page once its rooms have popped up, and the
seed clock game (in a run of its own: the reader has found no bones) after a few seeds have
been planted and watered.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

STORY = ["swf/story/story_%d" % k for k in range(1, 11)] + ["swf/story/end"]
LISTEN, LANGUAGE, FORWARD = "tap 250 660", "tap 512 715", "tap 980 382"


def reading_ends(book, page, lang):
    """Seconds each block's reading lasts, from the end time of its word times."""
    root = ET.parse(os.path.join(book, page + "_" + lang + ".xml")).getroot()
    ends = []
    for v in root.iter("voice_over"):
        m = re.search(r"undefined:(\d+)", v.get("highlight_stamps", ""))
        ends.append(int(m.group(1)) / 1000.0 if m else 4.0)
    return ends


def script(book, lang):
    lines = ["wait 2", "shot intro", "wait 3"]
    if lang == "en":
        lines += [LANGUAGE, "wait 2"]
    lines += ["shot title", LISTEN, "wait 3"]
    for page in STORY:
        name = os.path.basename(page)
        blocks = reading_ends(book, page, lang)
        for k, seconds in enumerate(blocks):
            if k == 0:
                lines += ["wait %.1f" % (1.0 + seconds * 0.45), "shot " + name, "wait %.1f" % (seconds * 0.55 + 0.8)]
            else:
                lines.append("wait %.1f" % (1.0 + seconds + 0.8))
            lines.append(FORWARD)
        if page != STORY[-1]:
            lines += [FORWARD, "wait 2"]
    # On from the end page to the bones page.
    lines += [FORWARD, "wait 6.5", "shot bones", "quit"]
    return "\n".join(lines) + "\n"


# Seeds 1, 4 and 7 into mounds 1, 3 and 7; mound 1 watered four times, mound 3 twice.
CLOCK = ["wait 0.5", "drag 130 704 512 172 0.5", "wait 0.3", "drag 382 704 826 300 0.5", "wait 0.3",
         "drag 634 704 318 538 0.5", "wait 0.3"] + ["tap 512 150", "wait 1"] * 4 + ["tap 826 290", "wait 1"] * 2 + [
         "shot clock_game", "quit"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--book", required=True)
    ap.add_argument("--out", required=True)
    a = ap.parse_args()
    order = ["intro", "title"] + [os.path.basename(p) for p in STORY] + ["bones", "clock_game"]
    with tempfile.TemporaryDirectory() as tmp:
        for lang in ("cy", "en"):
            path = os.path.join(tmp, lang + ".txt")
            with open(path, "w", encoding="utf-8") as f:
                f.write(script(a.book, lang))
            subprocess.run([os.path.join(a.bin, "llyfr"), "--headless", "--book", a.book,
                            "--data-dir", os.path.join(tmp, "data_" + lang), "--script", path,
                            "--shots", os.path.join(tmp, lang)], check=True, stdout=subprocess.DEVNULL)
            # The clock game in the language the reader left the book in.
            clock = os.path.join(tmp, "clock.txt")
            with open(clock, "w", encoding="utf-8") as f:
                f.write("\n".join(CLOCK) + "\n")
            subprocess.run([os.path.join(a.bin, "llyfr"), "--headless", "--book", a.book, "--start", "swf/story/clock_game",
                            "--data-dir", os.path.join(tmp, "data_" + lang), "--script", clock,
                            "--shots", os.path.join(tmp, lang)], check=True, stdout=subprocess.DEVNULL)
        tiles = []
        for name in order:
            for lang in ("cy", "en"):
                shot = os.path.join(tmp, lang, name + ".png")
                if not os.path.exists(shot):
                    sys.exit("the player took no picture of %s (%s)" % (name, lang))
                tiles += ["-label", "%s (%s)" % (name, lang), shot]
        os.makedirs(os.path.dirname(os.path.abspath(a.out)), exist_ok=True)
        subprocess.run(["montage", "-font", "Andika", "-pointsize", "18", "-background", "#fbf1dc"] + tiles +
                       ["-tile", "4x", "-geometry", "480x360+8+8", a.out], check=True)
    print("book sheet: " + a.out)


if __name__ == "__main__":
    sys.exit(main())
