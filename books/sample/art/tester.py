"""The spoken prompts the game pages give when they run alone in the page tester."""
import os

PROMPTS = ("find_5_dif_sfx", "numbers_in_place_sfx", "do_you_want_to_paint_sfx")


def library(b, sounds):
    if not sounds:
        return
    for prompt in PROMPTS:
        for lang in ("cy", "en"):
            b.sound("%s_%s" % (prompt, lang), os.path.join(sounds, "%s_%s.mp3" % (prompt, lang)))
