#!/usr/bin/env python3
"""The sample book's sound effects and music, synthesised from nothing.

  synth.py effect NAME OUT.mp3
  synth.py music NAME OUT.mp3
  synth.py list

Everything is computed here (noise from a fixed seed), so the same sources always give the
same files. Music loops are rendered into a ring: what rings on past the end of the loop is
added to its start, so the loop joins without a click.
"""
import array
import math
import os
import random
import subprocess
import sys
import tempfile
import wave

RATE = 22050
TAU = 2 * math.pi


def buf(seconds):
    return array.array("d", bytes(8 * int(seconds * RATE)))


def env(t, dur, attack=0.01, release=0.08):
    if t < attack:
        return t / attack
    if t > dur - release:
        return max(0.0, (dur - t) / release)
    return 1.0


def voice(out, start, dur, f0, formants=((700, 1.0),), harmonics=12, vib=(0, 0), amp=0.5, attack=0.02, release=0.1,
          am=(0, 0), bright=1.0):
    """A pitched voice: harmonics of f0(t) shaped by formant peaks (animal calls, voices)."""
    n = int(dur * RATE)
    s0 = int(start * RATE)
    phase = 0.0
    weights = []
    for h in range(1, harmonics + 1):
        weights.append(h)
    for i in range(n):
        t = i / RATE
        f = f0(t / dur) if callable(f0) else f0
        if vib[0]:
            f *= 1 + vib[1] * math.sin(TAU * vib[0] * t)
        phase += TAU * f / RATE
        v = 0.0
        for h in weights:
            fh = f * h
            if fh > RATE / 2.2:
                break
            g = 0.0
            for fc, fa in formants:
                g += fa / (1 + ((fh - fc) / (fc * 0.35)) ** 2)
            v += g * math.sin(phase * h) / (h ** (1.0 / bright))
        a = env(t, dur, attack, release) * amp
        if am[0]:
            a *= 1 - am[1] * (0.5 + 0.5 * math.sin(TAU * am[0] * t))
        if 0 <= s0 + i < len(out):
            out[s0 + i] += v * a


def tone(out, start, dur, f0, amp=0.4, decay=3.0, partials=((1, 1.0), (2, 0.3), (3, 0.12)), wrap=False, attack=0.004):
    """A plucked or struck note that dies away (music, chimes)."""
    n = int(dur * RATE)
    s0 = int(start * RATE)
    for i in range(n):
        t = i / RATE
        a = amp * math.exp(-decay * t) * min(1.0, t / attack)
        if i > n - 200:
            a *= (n - i) / 200.0
        v = 0.0
        for k, w in partials:
            v += w * math.sin(TAU * f0 * k * t)
        j = s0 + i
        if wrap:
            j %= len(out)
        elif j >= len(out):
            break
        out[j] += v * a


def noise(out, start, dur, amp=0.3, seed=1, lowpass=0.5, highpass=0.0, shape=None):
    """Filtered noise (splashes, rustles, shakers)."""
    rnd = random.Random(seed)
    n = int(dur * RATE)
    s0 = int(start * RATE)
    lp = 0.0
    hp_prev_in = 0.0
    hp = 0.0
    for i in range(n):
        t = i / RATE
        x = rnd.uniform(-1, 1)
        lp += lowpass * (x - lp)
        y = lp
        if highpass:
            hp = (1 - highpass) * (hp + y - hp_prev_in)
            hp_prev_in = y
            y = hp
        a = amp * (shape(t / dur) if shape else env(t, dur, 0.005, dur * 0.6))
        a *= min(1.0, t / 0.002)  # never from silence to full in one sample
        if 0 <= s0 + i < len(out):
            out[s0 + i] += y * a


def note(name):
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    k = names[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        k += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        k -= 1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2 ** ((k + (octave - 4) * 12) / 12.0)


# [SECTION] effects
def fx_woof(o):
    for s in (0.0, 0.28):
        voice(o, s, 0.2, lambda x: 320 - 140 * x, ((600, 1.0), (1400, 0.5)), 14, amp=0.55, attack=0.008, release=0.1, bright=1.6)
        noise(o, s, 0.08, 0.15, seed=3, lowpass=0.3)


def fx_moo(o):
    voice(o, 0.0, 1.4, lambda x: 105 + 40 * math.sin(math.pi * min(1, x * 1.3)) - 15 * x, ((320, 1.0), (800, 0.45)), 20,
          vib=(5, 0.02), amp=0.7, attack=0.12, release=0.35, bright=1.3)


def fx_baa(o):
    voice(o, 0.0, 0.9, lambda x: 250 - 40 * x, ((750, 1.0), (1250, 0.6)), 14, vib=(6, 0.03), amp=0.5, attack=0.04,
          release=0.25, am=(11, 0.55), bright=1.4)


def fx_quack(o):
    for s in (0.0, 0.3):
        voice(o, s, 0.2, lambda x: 280 - 60 * x, ((1100, 1.0), (2200, 0.5)), 16, amp=0.45, attack=0.005, release=0.08, bright=2.0)


def fx_cluck(o):
    for i, s in enumerate((0.0, 0.18, 0.34, 0.62)):
        voice(o, s, 0.1, lambda x: 620 - 200 * x, ((900, 1.0), (1800, 0.4)), 10, amp=0.4, attack=0.004, release=0.05, bright=1.6)


def fx_meow(o):
    voice(o, 0.0, 0.9, lambda x: 420 + 300 * math.sin(math.pi * x) - 60 * x, ((900, 1.0), (1800, 0.5)), 12,
          vib=(5, 0.015), amp=0.45, attack=0.06, release=0.3, bright=1.5)


def fx_hoot(o):
    for s, f in ((0.0, 390), (0.45, 360), (0.7, 360)):
        voice(o, s, 0.3 if s < 0.5 else 0.45, lambda x, f=f: f * (1 + 0.05 * math.sin(math.pi * x)), ((400, 1.0),), 3,
              amp=0.5, attack=0.05, release=0.15, bright=0.6)


def fx_tweet(o):
    for i, s in enumerate((0.0, 0.12, 0.24, 0.5, 0.62)):
        voice(o, s, 0.08, lambda x: 2600 + 1400 * x, ((3200, 1.0),), 1, amp=0.35, attack=0.005, release=0.03)


def fx_gull(o):
    for s in (0.0, 0.45):
        voice(o, s, 0.35, lambda x: 1300 - 600 * x, ((1500, 1.0), (2800, 0.4)), 6, amp=0.35, attack=0.02, release=0.12, bright=1.4)


def fx_ribbit(o):
    for s in (0.0, 0.4):
        voice(o, s, 0.28, lambda x: 170 - 30 * x, ((500, 1.0), (1200, 0.5)), 16, amp=0.55, attack=0.01, release=0.06,
              am=(32, 0.8), bright=1.8)


def fx_buzz(o):
    voice(o, 0.0, 1.4, lambda x: 210 + 20 * math.sin(TAU * 1.5 * x), ((600, 1.0), (1500, 0.6)), 20, vib=(30, 0.01),
          amp=0.22, attack=0.2, release=0.4, bright=2.5)


def fx_splash(o):
    noise(o, 0.0, 0.7, 0.6, seed=7, lowpass=0.7, highpass=0.02, shape=lambda x: min(1, x * 40) * math.exp(-5 * x))
    noise(o, 0.05, 0.4, 0.25, seed=8, lowpass=0.2, shape=lambda x: math.exp(-6 * x))


def fx_creak(o):
    rnd = random.Random(11)
    t = 0.0
    while t < 0.9:
        voice(o, t, 0.05, 70 + rnd.uniform(0, 40), ((500, 1.0), (1100, 0.6)), 20, amp=0.35, attack=0.003, release=0.03, bright=2)
        t += 0.035 + rnd.uniform(0, 0.02)


def fx_squeak(o):
    for s in (0.0, 0.16, 0.32):
        voice(o, s, 0.12, lambda x: 1900 + 600 * math.sin(math.pi * x), ((2200, 1.0),), 2, amp=0.35, attack=0.01, release=0.05)


def fx_boing(o):
    n = int(0.7 * RATE)
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = 320 * math.exp(-1.2 * t) * (1 + 0.08 * math.sin(TAU * 14 * t) * math.exp(-3 * t))
        phase += TAU * f / RATE
        o[i] += 0.55 * math.exp(-4 * t) * min(1, t / 0.005) * (math.sin(phase) + 0.2 * math.sin(2 * phase))


def _bounce(o, f0, bright):
    """A rubber ball meeting the sand: a short, falling thump with a little slap on top."""
    n = int(0.25 * RATE)
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = f0 * (1 + 1.5 * math.exp(-40 * t))
        phase += TAU * f / RATE
        o[i] += 0.7 * math.exp(-22 * t) * min(1, t / 0.002) * (math.sin(phase) + 0.25 * math.sin(2 * phase))
    noise(o, 0.0, 0.05, bright, seed=31, lowpass=0.6, highpass=0.1, shape=lambda x: math.exp(-10 * x))


def fx_3_bounce_1_sfx(o):
    _bounce(o, 150, 0.35)


def fx_3_bounce_2_sfx(o):
    _bounce(o, 185, 0.25)


def fx_click(o):
    for k, s in enumerate((0.0, 0.12, 0.24, 0.36, 0.48)):
        noise(o, s, 0.02, 0.6, seed=20 + k, lowpass=0.9, highpass=0.3, shape=lambda x: math.exp(-8 * x))


def fx_whistle(o):
    voice(o, 0.0, 1.3, lambda x: 1500 + 500 * min(1, x * 3), ((2000, 1.0),), 2, vib=(6, 0.01), amp=0.25, attack=0.3, release=0.3)
    noise(o, 0.0, 1.3, 0.05, seed=5, lowpass=0.8, highpass=0.2, shape=lambda x: math.sin(math.pi * x))


def fx_tick(o):
    for k, s in enumerate((0.0, 0.5, 1.0, 1.5)):
        tone(o, s, 0.06, 2200 if k % 2 == 0 else 1700, 0.35, 60, ((1, 1.0), (2.7, 0.4)))


def fx_twinkle(o):
    for k, n in enumerate(("C6", "E6", "G6", "C7", "E7")):
        tone(o, k * 0.09, 0.8, note(n), 0.22, 5, ((1, 1.0), (2.01, 0.25), (3.99, 0.08)))


def fx_rustle(o):
    rnd = random.Random(4)
    bumps = [rnd.uniform(0, 1) for _ in range(12)]
    noise(o, 0.0, 0.6, 0.45, seed=9, lowpass=0.5, highpass=0.05,
          shape=lambda x: math.sin(math.pi * x) * (0.4 + 0.6 * bumps[int(x * 11.99)]))


def fx_bone_found(o):
    for k, n in enumerate(("C5", "E5", "G5", "C6")):
        tone(o, k * 0.08, 0.9, note(n), 0.3, 4, ((1, 1.0), (2, 0.35), (3, 0.1)))
    tone(o, 0.34, 0.9, note("E6"), 0.18, 4, ((1, 1.0), (2.01, 0.2)))
    fx_twinkle_at(o, 0.45)


def fx_pour(o):
    """Water from a can: a soft rush with bubbles rising through it."""
    noise(o, 0.0, 0.8, 0.3, seed=31, lowpass=0.35, highpass=0.03, shape=lambda x: math.sin(math.pi * x) ** 0.7)
    rnd = random.Random(32)
    for k in range(9):
        start = 0.05 + k * 0.075 + rnd.uniform(0, 0.03)
        f = rnd.uniform(500, 900)
        voice(o, start, 0.06, lambda x, f=f: f * (1 + 0.8 * x), ((f * 1.4, 1.0),), 2, amp=0.14, attack=0.005, release=0.03)


def fx_sprout(o):
    """A plant pushing up: a quick rising pop and a glint."""
    voice(o, 0.0, 0.22, lambda x: 260 + 520 * x * x, ((700, 1.0), (1500, 0.4)), 8, amp=0.4, attack=0.01, release=0.06)
    tone(o, 0.18, 0.5, note("G6"), 0.14, 7, ((1, 1.0), (2.01, 0.2)))


def fx_jigsaw_win_sfx(o):
    # A short rising chime for a finished game: a quick arpeggio up to a held bell.
    for k, n in enumerate(("G4", "C5", "E5", "G5", "C6")):
        tone(o, k * 0.07, 0.7, note(n), 0.28, 5, ((1, 1.0), (2, 0.3), (3.01, 0.1)))
    tone(o, 0.38, 1.0, note("E6"), 0.2, 3.5, ((1, 1.0), (2.01, 0.22), (4.02, 0.06)))
    fx_twinkle_at(o, 0.5)


def fx_camera_sfx(o):
    # A shutter: the blades snap open and shut (two sharp clicks), and the spring winds on.
    for k, s in enumerate((0.0, 0.07)):
        noise(o, s, 0.03, 0.7, seed=40 + k, lowpass=0.95, highpass=0.4, shape=lambda x: math.exp(-10 * x))
        tone(o, s, 0.05, 3100 - 700 * k, 0.12, 70, ((1, 1.0), (2.3, 0.4)))
    noise(o, 0.14, 0.22, 0.12, seed=42, lowpass=0.6, highpass=0.2,
          shape=lambda x: (0.5 + 0.5 * math.sin(TAU * 38 * x)) * math.sin(math.pi * x))


def fx_twinkle_at(o, start):
    for k, n in enumerate(("G6", "C7", "E7")):
        tone(o, start + k * 0.07, 0.6, note(n), 0.12, 6, ((1, 1.0),))


EFFECTS = {n[3:]: f for n, f in list(globals().items()) if n.startswith("fx_") and n != "fx_twinkle_at"}
LENGTHS = {"camera_sfx": 0.5, "moo": 1.6, "buzz": 1.5, "whistle": 1.4, "tick": 1.7, "bone_found": 1.4, "jigsaw_win_sfx": 1.5, "creak": 1.0}


# [SECTION] music
def pluck_partials():
    return ((1, 1.0), (2, 0.45), (3, 0.2), (4, 0.08))


def title_loop():
    """A bouncy 16-beat tune at 120 beats a minute: 8 seconds that loop."""
    beat = 0.5
    o = buf(16 * beat)
    melody = ["E5", "G5", "A5", "G5", "E5", "D5", "C5", "D5",
              "E5", "G5", "A5", "C6", "B5", "G5", "A5", None,
              "A5", "C6", "B5", "G5", "E5", "G5", "D5", "E5",
              "C5", "E5", "D5", "B4", "C5", None, "G4", None]
    for i, n in enumerate(melody):
        if n:
            tone(o, i * beat / 2, 0.9, note(n), 0.22, 4.5, pluck_partials(), wrap=True)
    bass = ["C3", "G3", "A2", "E3", "F2", "C3", "G2", "D3"]
    for i, n in enumerate(bass):
        tone(o, i * beat * 2, 1.1, note(n), 0.3, 2.2, ((1, 1.0), (2, 0.25)), wrap=True)
    chords = [("C4", "E4", "G4"), ("A3", "C4", "E4"), ("F3", "A3", "C4"), ("G3", "B3", "D4")]
    for i, ch in enumerate(chords):
        for rep in (1, 3):
            for n in ch:
                tone(o, i * 4 * beat + rep * beat, 0.5, note(n), 0.05, 6, ((1, 1.0), (2, 0.2)), wrap=True)
    rnd_seed = 30
    for i in range(32):
        n = int(0.06 * RATE)
        s0 = int(i * beat / 2 * RATE)
        rnd = random.Random(rnd_seed + i)
        lp = 0.0
        for k in range(n):
            x = rnd.uniform(-1, 1)
            lp += 0.9 * (x - lp)
            o[(s0 + k) % len(o)] += lp * 0.06 * math.exp(-60 * k / RATE) * (1.4 if i % 2 == 0 else 0.8)
    return o


def intro_jingle():
    o = buf(3.8)
    run = ["C5", "D5", "E5", "G5", "A5", "C6"]
    for i, n in enumerate(run):
        tone(o, 0.2 + i * 0.14, 0.8, note(n), 0.22, 4, pluck_partials())
    for i, n in enumerate(["C3", "G3", "C4"]):
        tone(o, 0.2 + i * 0.42, 1.2, note(n), 0.25, 2.5, ((1, 1.0), (2, 0.2)))
    for n in ("C5", "E5", "G5", "C6"):
        tone(o, 2.05, 1.7, note(n), 0.14, 2.0, pluck_partials())
    tone(o, 2.05, 1.7, note("C3"), 0.3, 1.6, ((1, 1.0), (2, 0.3)))
    fx_twinkle_at(o, 2.1)
    return o


MUSIC = {"title_loop": title_loop, "intro": intro_jingle}


# [SECTION] files
# Effects sound about half as loud as the narration beside them (its median loudness, measured
# the same way, is about 0.114): a tap's answer should not drown the story.
EFFECT_LOUDNESS = 0.057
# Music is a bed under the voices: even ducked under the spoken title it must stay well below it.
MUSIC_PEAK = 0.4


def loudness(o, window=0.02, hop=0.005, floor_db=30.0):
    """RMS over the 20 ms windows (one every 5 ms) within `floor_db` of the loudest: how loud a
    sound is while it sounds, whatever silence lies between its calls."""
    n = int(window * RATE)
    step = int(hop * RATE)
    squares = [0.0]
    for x in o:
        squares.append(squares[-1] + x * x)
    levels = []
    for i in range(0, len(o) - n + 1, step):
        levels.append(math.sqrt(max(0.0, squares[i + n] - squares[i]) / n))
    if not levels:
        return 0.0
    top = max(levels)
    kept = [v for v in levels if v > top * 10 ** (-floor_db / 20)]
    return math.sqrt(sum(v * v for v in kept) / len(kept))


def to_loudness(o, target, peak=0.95):
    g = target / max(1e-9, loudness(o))
    g = min(g, peak / max(1e-9, max(abs(x) for x in o)))
    for i in range(len(o)):
        o[i] *= g


def normalise(o, peak=0.8):
    m = max(1e-9, max(abs(x) for x in o))
    g = peak / m
    for i in range(len(o)):
        o[i] *= g


def write_mp3(o, path):
    pcm = array.array("h", (int(max(-1.0, min(1.0, x)) * 32767) for x in o))
    if sys.byteorder != "little":
        pcm.byteswap()
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        wav_path = os.path.join(tmp, "s.wav")
        with wave.open(wav_path, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(pcm.tobytes())
        # Variable bit rate: its first frame tells decoders how much to trim, so loops and
        # effect starts stay exact.
        subprocess.run(["lame", "--quiet", "-m", "m", "-V", "5", "--noreplaygain", wav_path, path], check=True)


def read_mp3(path):
    """The samples the decoder gives back, as fractions of full scale."""
    with tempfile.TemporaryDirectory() as tmp:
        wav_path = os.path.join(tmp, "d.wav")
        subprocess.run(["lame", "--quiet", "--decode", path, wav_path], check=True)
        with wave.open(wav_path, "rb") as w:
            pcm = array.array("h", w.readframes(w.getnframes()))
            channels = w.getnchannels()
    if sys.byteorder != "little":
        pcm.byteswap()
    return array.array("d", (pcm[i] / 32768.0 for i in range(0, len(pcm), channels)))


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "list":
        print(" ".join(sorted(EFFECTS)))
        print(" ".join(sorted(MUSIC)))
        return
    if len(sys.argv) != 4 or sys.argv[1] not in ("effect", "music"):
        sys.exit(__doc__)
    kind, name, out = sys.argv[1:]
    if kind == "effect":
        if name not in EFFECTS:
            sys.exit("no effect named %s" % name)
        o = buf(LENGTHS.get(name, 1.2))
        EFFECTS[name](o)
        # Effects end in silence: trim what follows the last audible sample.
        last = len(o)
        while last > 1 and abs(o[last - 1]) < 1e-4:
            last -= 1
        # 20 ms of silence around it: the encoder smears a sharp start a little ahead of it.
        o = buf(0.02) + o[:last + int(0.02 * RATE)]
        to_loudness(o, EFFECT_LOUDNESS)
        # The encoder drops some of the highest sound (a click's noise, a bird's whistle): what
        # the listener hears is measured from the file, and the effect set once more by it.
        for _ in range(2):
            write_mp3(o, out)
            heard = loudness(read_mp3(out))
            if heard <= 0:
                break
            g = min(EFFECT_LOUDNESS / heard, 0.95 / max(1e-9, max(abs(x) for x in o)))
            for i in range(len(o)):
                o[i] *= g
    else:
        if name not in MUSIC:
            sys.exit("no music named %s" % name)
        o = MUSIC[name]()
        normalise(o, MUSIC_PEAK)
    write_mp3(o, out)


if __name__ == "__main__":
    main()
