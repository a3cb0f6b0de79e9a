#!/usr/bin/env python3
"""Benchmark of setupcheck --batch on large generated scripts, run by hand (never by the tests).

Times setupcheck --batch against cat of the same file and against a one-line awk translation,
at several sizes to show how the time grows, and reports the peak memory of each run. The check
alone (setupcheck without --batch) is timed too: --batch checks the script first, then translates
it a second time straight to standard output.

Usage: bench/setupcheck_bench.py [--setupcheck build/host/setupcheck] [--lines 1000000] [--runs 5]
Needs GNU time (/usr/bin/time, Debian's package time).
"""
import argparse
import os
import subprocess
import tempfile
import time

AWK = ('NR==2{t=$0} NR>3 && $0!="[REBUILD]"{print "impbig /i \\"C:\\\\Games\\\\Corvath 2005\\\\" t "\\" " $0 '
       '" data\\\\" $0}')


def make_script(path, lines):
    with open(path, "w", newline="\n") as script:
        script.write("[UPDATE]\narchives\\main.big\n[INSERT]\n")
        for i in range(lines):
            script.write("textures\\file_%07d_hd.dat\n" % i)
        script.write("[REBUILD]\n")
    return os.path.getsize(path)


def measure(command, runs):
    """The best wall time of runs, and the peak resident memory in KiB, of command with its output
    thrown away. GNU time measures the memory: Python's getrusage would count the interpreter
    that forked the command too."""
    times, peaks = [], []
    for _ in range(runs):
        with open(os.devnull, "wb") as null:
            start = time.perf_counter()
            done = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=null, stderr=subprocess.PIPE,
                                  check=True)
            times.append(time.perf_counter() - start)
        peaks.append(int(done.stderr.decode().split()[-1]))
    return min(times), max(peaks)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--setupcheck", default=os.path.join("build", "host", "setupcheck"))
    parser.add_argument("--lines", type=int, default=1000000)
    parser.add_argument("--runs", type=int, default=5)
    arguments = parser.parse_args()

    with tempfile.TemporaryDirectory() as work:
        print("%10s %9s %12s %10s %10s %10s %12s %12s %10s" % (
            "lines", "MB", "--batch", "MB/s", "x cat", "x awk", "peak MiB", "check only", "MB/s"))
        for lines in (arguments.lines // 4, arguments.lines // 2, arguments.lines):
            script = os.path.join(work, "setup-%d.ini" % lines)
            size = make_script(script, lines)
            batch, peak = measure([arguments.setupcheck, "--batch", script], arguments.runs)
            check, _ = measure([arguments.setupcheck, script], arguments.runs)
            cat, _ = measure(["cat", script], arguments.runs)
            awk, _ = measure(["awk", AWK, script], arguments.runs)
            print("%10d %9.1f %11.3fs %10.0f %10.1f %10.2f %12.1f %11.3fs %10.0f" % (
                lines, size / 1e6, batch, size / 1e6 / batch, batch / cat, batch / awk, peak / 1024, check,
                size / 1e6 / check))


if __name__ == "__main__":
    main()
