#!/usr/bin/env python3
"""Benchmark of setupcheck on large generated scripts, run by hand (never by the tests).

Times, side by side on the same script, the check alone, --batch -o FILE (one pass, writing its own
file) and --batch to standard output (which checks first, then translates a second time so that a
refusal prints nothing there), against a one-line awk translation that knows no rules (printing,
or writing its own file), at several sizes to show how the time grows, and reports the peak memory.

Usage: scripts/bench [--lines 1000000] [--runs 5]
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
    setupcheck = os.path.abspath(arguments.setupcheck)

    with tempfile.TemporaryDirectory() as work:
        output = os.path.join(work, "setup.bat")
        print("%9s %7s | %8s %6s %6s | %8s %6s | %8s %6s | %8s %8s" % (
            "lines", "MB", "check", "MB/s", "x awk", "-o FILE", "x awk", "stdout", "x awk", "peak MiB", "cat"))
        for lines in (arguments.lines // 4, arguments.lines // 2, arguments.lines):
            script = os.path.join(work, "setup-%d.ini" % lines)
            size = make_script(script, lines)
            check, check_peak = measure([setupcheck, script], arguments.runs)
            to_file, file_peak = measure([setupcheck, "--batch", "-o", output, script], arguments.runs)
            to_stdout, stdout_peak = measure([setupcheck, "--batch", script], arguments.runs)
            awk, _ = measure(["awk", AWK, script], arguments.runs)
            awk_to_file, _ = measure(["sh", "-c", 'awk "$0" "$1" > "$2"', AWK, script, output], arguments.runs)
            cat, _ = measure(["cat", script], arguments.runs)
            print("%9d %7.1f | %7.3fs %6.0f %6.2f | %7.3fs %6.2f | %7.3fs %6.2f | %8.1f %7.3fs" % (
                lines, size / 1e6, check, size / 1e6 / check, check / awk, to_file, to_file / awk_to_file,
                to_stdout, to_stdout / awk, max(check_peak, file_peak, stdout_peak) / 1024, cat))


if __name__ == "__main__":
    main()
