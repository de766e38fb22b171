#!/usr/bin/env python3
"""The player in a real window, measured as a whole process.

Starts Xvfb on a free display, shows a page of the built sample book for a number of seconds
with each presentation (the texture path of --gpu and the direct one), and prints each run's
CPU-seconds (user + system, from start to exit), peak PSS (sampled from /proc every 50 ms) and
frames presented (from the trace), then the median of the runs side by side.

    bench/window_bench.py [--bin build/bin] [--runs 5] [--seconds 10] [--page swf/story/story_1]
                          [--screen 1024x768] [--modes gpu,direct]

Skips with a message (exit 0) when Xvfb is missing. Sound goes wherever the machine sends it;
the figures in docs/architecture.md were taken with no sound device.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def free_display():
    for n in range(90, 200):
        if not os.path.exists(f"/tmp/.X{n}-lock") and not os.path.exists(f"/tmp/.X11-unix/X{n}"):
            return n
    raise SystemExit("window bench: no free X display number")


def start_xvfb(screen):
    n = free_display()
    xvfb = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", f"{screen}x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        if os.path.exists(f"/tmp/.X11-unix/X{n}"):
            return xvfb, f":{n}"
        if xvfb.poll() is not None:
            break
        time.sleep(0.05)
    xvfb.kill()
    raise SystemExit("window bench: Xvfb did not start")


def pss_kb(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def one_run(binary, display, mode, page, seconds, work):
    script = os.path.join(work, "wait.txt")
    with open(script, "w") as f:
        f.write(f"wait {seconds}\nquit\n")
    trace = os.path.join(work, f"trace-{mode}.jsonl")
    data = os.path.join(work, "data")
    cmd = [binary, "--start", page, "--script", script, "--trace", trace, "--data-dir", data]
    if mode == "gpu":
        cmd.append("--gpu")
    env = dict(os.environ, DISPLAY=display)
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("LLYFR_GPU", None)
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    peak = 0
    while True:
        pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
        if pid:
            break
        peak = max(peak, pss_kb(proc.pid))
        time.sleep(0.05)
    frames = 0
    try:
        with open(trace) as f:
            for line in f:
                if '"present"' in line and json.loads(line).get("event") == "present":
                    frames += 1
    except OSError:
        pass
    return {
        "cpu": usage.ru_utime + usage.ru_stime,
        "pss_mib": peak / 1024,
        "frames": frames,
        "status": os.waitstatus_to_exitcode(status),
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bin", default=os.path.join(here, "..", "build", "bin"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--seconds", type=float, default=10)
    ap.add_argument("--page", default="swf/story/story_1")
    ap.add_argument("--screen", default="1024x768")
    ap.add_argument("--modes", default="gpu,direct")
    args = ap.parse_args()

    if not shutil.which("Xvfb"):
        print("window bench: skipped, Xvfb is not installed (scripts/setup installs it)")
        return 0
    binary = os.path.abspath(os.path.join(args.bin, "llyfr"))
    if not os.access(binary, os.X_OK):
        raise SystemExit(f"window bench: no player at {binary} (make build)")

    modes = [m for m in args.modes.split(",") if m]
    xvfb, display = start_xvfb(args.screen)
    results = {m: [] for m in modes}
    try:
        with tempfile.TemporaryDirectory(prefix="llyfr-window-bench-") as work:
            print(f"{args.page} for {args.seconds:g} s in a window on Xvfb {display} ({args.screen}), "
                  f"{args.runs} runs of each, alternating")
            for i in range(args.runs):
                for m in modes:
                    r = one_run(binary, display, m, args.page, args.seconds, work)
                    results[m].append(r)
                    print(f"  run {i + 1} {m:>6}: {r['cpu']:6.2f} CPU-s  {r['pss_mib']:6.1f} MiB PSS  "
                          f"{r['frames']:5d} frames presented  (exit {r['status']})", flush=True)
    finally:
        xvfb.terminate()
        xvfb.wait()

    print(f"median of {args.runs}:")
    print(f"  {'':>6}  {'CPU-s':>7}  {'peak PSS MiB':>12}  {'frames':>6}")
    for m in modes:
        rs = results[m]
        print(f"  {m:>6}  {statistics.median(r['cpu'] for r in rs):7.2f}  "
              f"{statistics.median(r['pss_mib'] for r in rs):12.1f}  "
              f"{statistics.median(r['frames'] for r in rs):6.0f}")
    return 0 if all(r["status"] == 0 for rs in results.values() for r in rs) else 1


if __name__ == "__main__":
    sys.exit(main())
