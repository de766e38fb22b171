#!/usr/bin/env python3
"""Builds one page description of the sample book for one language.

A page source (pages/<path>.xml) is a page description that holds both languages: entries
with lang="cy" or lang="en" belong to that language only. This keeps the language's entries
and adds the voice_overs with their word times. Block k of page NAME is the recording
speech/NAME_<lang>_<k>.(wav|flac|ogg|mp3) when there is one, copied into the book and aligned
with llyfr-align; otherwise llyfr-narrate speaks it.

  describe.py --src pages/story/story_1.xml --page swf/story/story_1 --lang cy \
              --narrate bin/llyfr-narrate --pace 2.0 --book BOOK_DIR \
              [--align bin/llyfr-align --speech speech]

--pace is the words a second every synthesised block reads at (llyfr-narrate --pace).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from xml.sax.saxutils import quoteattr


def attrs(el):
    return "".join(" %s=%s" % (k, quoteattr(v, {"\n": "&#10;"})) for k, v in el.attrib.items())


def cdata(text):
    return "<![CDATA[" + text.replace("]]>", "]]]]><![CDATA[>") + "]]>"


def keep(el, lang):
    return el.get("lang") in (None, lang)


def write_element(el, lang, depth, out):
    pad = "  " * depth
    el.attrib.pop("lang", None)
    children = [c for c in el if keep(c, lang)]
    if el.tag == "text":
        out.append("%s<text%s>%s</text>" % (pad, attrs(el), cdata(el.text or "")))
    elif children:
        out.append("%s<%s%s>" % (pad, el.tag, attrs(el)))
        for c in children:
            write_element(c, lang, depth + 1, out)
        out.append("%s</%s>" % (pad, el.tag))
    else:
        out.append("%s<%s%s/>" % (pad, el.tag, attrs(el)))


RECORDING_TYPES = (".wav", ".flac", ".ogg", ".mp3")


def find_recording(speech, name, lang, k):
    """The recording of block k (from 1) of the page, or None."""
    if not speech:
        return None
    for ext in RECORDING_TYPES:
        path = os.path.join(speech, "%s_%s_%d%s" % (name, lang, k, ext))
        if os.path.isfile(path):
            return path
    return None


def narrate(a, text, mp3):
    """Speaks one block into `mp3` and gives its word times."""
    with tempfile.TemporaryDirectory() as tmp:
        text_file = os.path.join(tmp, "block.html")
        stamps_file = os.path.join(tmp, "stamps.txt")
        with open(text_file, "w", encoding="utf-8") as f:
            f.write(text)
        pace = ["--pace", str(a.pace)] if a.pace else []
        subprocess.run([a.narrate, "--lang", a.lang, "--text-file", text_file,
                        "--out", mp3, "--stamps", stamps_file] + pace, check=True)
        with open(stamps_file, encoding="utf-8") as f:
            return f.read().strip()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--src", required=True)
    ap.add_argument("--page", required=True, help="page path, such as swf/story/story_1")
    ap.add_argument("--lang", required=True, choices=["cy", "en"])
    ap.add_argument("--narrate", required=True)
    ap.add_argument("--pace", type=float, help="words a second of every block")
    ap.add_argument("--book", required=True)
    ap.add_argument("--align", help="llyfr-align, for recorded blocks")
    ap.add_argument("--speech", help="the folder of recorded blocks")
    a = ap.parse_args()

    root = ET.parse(a.src).getroot()
    if root.tag != "settings":
        sys.exit("%s: the root element must be <settings>" % a.src)
    for el in list(root):
        if not keep(el, a.lang):
            root.remove(el)
    texts = root.find("texts")
    blocks = [t for t in texts if keep(t, a.lang)] if texts is not None else []
    if len(blocks) > 3:
        sys.exit("%s: %d text blocks in %s; a page shows at most three" % (a.src, len(blocks), a.lang))
    if root.find("voice_overs") is not None:
        sys.exit("%s: voice_overs are made by the build; leave them out" % a.src)

    name = os.path.basename(a.page)
    audio_dir = os.path.join(a.book, "audio", a.lang)
    os.makedirs(audio_dir, exist_ok=True)
    if blocks:
        voice_overs = ET.SubElement(root, "voice_overs")
        for k, block in enumerate(blocks, start=1):
            recording = find_recording(a.speech, name, a.lang, k)
            if recording:
                if not a.align:
                    sys.exit("%s: a recorded block needs --align" % recording)
                rel = "audio/%s/%s_%d%s" % (a.lang, name, k, os.path.splitext(recording)[1].lower())
                shutil.copyfile(recording, os.path.join(a.book, rel))
                # The times of the recording as the book holds it; doubts go to the build log.
                done = subprocess.run([a.align, os.path.join(a.book, rel), "--lang", a.lang,
                                       "--text", block.text or ""], check=True, stdout=subprocess.PIPE)
                stamps = done.stdout.decode("utf-8").strip()
            else:
                rel = "audio/%s/%s_%d.mp3" % (a.lang, name, k)
                stamps = narrate(a, block.text or "", os.path.join(a.book, rel))
            ET.SubElement(voice_overs, "voice_over", {"object_path": rel, "highlight_stamps": stamps})

    out = ['<?xml version="1.0" encoding="UTF-8"?>']
    write_element(root, a.lang, 0, out)
    target = os.path.join(a.book, a.page + "_" + a.lang + ".xml")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    tmp_target = target + ".tmp"
    with open(tmp_target, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
    os.replace(tmp_target, target)


if __name__ == "__main__":
    main()
