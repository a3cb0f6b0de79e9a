#!/usr/bin/env python3
"""Benchmark of setupcheck, run by hand (never by the tests). Every goal is a ratio within one
run: these shared machines give no stable absolute rate.

- Script size: on generated scripts of insert lines, of two shapes (flat names, and names in a
  subfolder), the check alone, --batch -o FILE (one pass, writing its own file) and --batch to
  standard output (which checks first, then translates a second time so that a refusal prints
  nothing there), against a one-line awk translation that knows no rules (printing, or writing its
  own file), at several sizes to show how the time grows.
- Data folder: 1,000, 10,000 and 100,000 files, flat and spread over 100 subfolders, with mixed
  case and 30% non-ASCII names, and a UTF-8 script that inserts every one under another case: the
  check, --batch -o FILE and --init against `find DIR | wc -l` on the same folder.
- Hostile shapes, each generated at two sizes ten times apart, against an ordinary package of
  the larger size (as many script bytes and data entries; goals: at most 10 times it, at most 11
  times the time for ten times the size): a data folder with two links to itself named through
  link paths; a chain of nested folders (with --init, and with 1,000 lines naming its bottom
  file); lines of one space, of "[", and directives of 8,000 commas, each line a diagnostic; the
  json and sarif forms of 100 and 1,000 scripts of 1,000 warnings, against the gcc form (goal:
  the same peak for ten times the scripts); a script of 100 MB on standard input, against the
  same file; 100,000 files, and case pairs, with 250-byte names (with --init); and --init on the
  standard pack of 100,000 files, against its check (goal: peak at most 16 MiB).
- The worst shapes of a data folder, against an ordinary package with as many folder entries
  and script lines of the same length (goal: at most 10 times it, median of the runs): one group
  of 20,000 names that differ only in case, named by 1,000 lines, and 15 nested folders with a
  case pair at each level (the second a link to the first, so that each name is found 2^15
  ways), named by 1,000 lines; at that size and at ten times it.
- Start-up: a check of the sample package against /bin/true, for the host build and for the
  static one that the release ships.
Each row gives the peak resident memory.

Usage: scripts/bench [--lines 1000000] [--files 100000] [--runs 5] [--only script|data|hostile|shapes|start]
Needs GNU time (/usr/bin/time, Debian's package time).
"""
import argparse
import os
import statistics
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
AWK = ('NR==2{t=$0} NR>3 && $0!="[REBUILD]"{print "impbig /i \\"C:\\\\Games\\\\Corvath 2005\\\\" t "\\" " $0 '
       '" data\\\\" $0}')


def measure(command, runs, pick=min):
    """The best wall time of runs (or the one pick chooses), and the peak resident memory in MiB,
    of command with its output thrown away. GNU time measures the memory: Python's getrusage
    would count the interpreter that forked the command too."""
    times, peaks = [], []
    for _ in range(runs):
        with open(os.devnull, "wb") as null:
            start = time.perf_counter()
            done = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=null, stderr=subprocess.PIPE)
            times.append(time.perf_counter() - start)
        peaks.append(int(done.stderr.decode().split()[-1]))
    return pick(times), max(peaks) / 1024


def make_script(path, lines, shape):
    with open(path, "w", newline="\n") as script:
        script.write("[UPDATE]\narchives\\main.big\n[INSERT]\n")
        for i in range(lines):
            script.write(shape % i + "\n")
        script.write("[REBUILD]\n")
    return os.path.getsize(path)


def bench_script(setupcheck, work, lines, runs):
    output = os.path.join(work, "setup.bat")
    print("Script size (goals: the check at most 0.5 times awk, --batch -o at most 0.6 times awk writing its file)")
    print("%-9s %9s %7s | %8s %6s %6s | %8s %6s | %8s %6s | %8s" % (
        "shape", "lines", "MB", "check", "MB/s", "x awk", "-o FILE", "x awk", "stdout", "x awk", "peak MiB"))
    for label, shape in (("flat", "kit_%07d.fsh"), ("subfolder", "textures\\kit_%07d.fsh")):
        for count in (lines // 4, lines // 2, lines):
            script = os.path.join(work, "setup-%s-%d.ini" % (label, count))
            size = make_script(script, count, shape)
            check, check_peak = measure([setupcheck, script], runs)
            to_file, file_peak = measure([setupcheck, "--batch", "-o", output, script], runs)
            to_stdout, stdout_peak = measure([setupcheck, "--batch", script], runs)
            awk, _ = measure(["awk", AWK, script], runs)
            awk_to_file, _ = measure(["sh", "-c", 'awk "$0" "$1" > "$2"', AWK, script, output], runs)
            print("%-9s %9d %7.1f | %7.3fs %6.0f %6.2f | %7.3fs %6.2f | %7.3fs %6.2f | %8.1f" % (
                label, count, size / 1e6, check, size / 1e6 / check, check / awk, to_file, to_file / awk_to_file,
                to_stdout, to_stdout / awk, max(check_peak, file_peak, stdout_peak)))
            os.remove(script)


def file_name(i):
    """A data file's name: mixed case, and three in ten with letters beyond ASCII."""
    return ("K\u00e4_%07d_\u00e9t\u00e9.fsh" if i % 10 < 3 else "Kit_%07d.Fsh") % i


def make_package(folder, files, spread):
    """A package of files data files, in 100 subfolders when spread, and a script that inserts
    each under another case."""
    data = os.path.join(folder, "data")
    os.makedirs(data)
    lines = []
    for i in range(files):
        sub = "Sub%02d" % (i % 100) if spread else ""
        if sub:
            os.makedirs(os.path.join(data, sub), exist_ok=True)
        open(os.path.join(data, sub, file_name(i)), "w").close()
        lines.append(((sub + "\\") if sub else "") + file_name(i))
    with open(os.path.join(folder, "setup.ini"), "w", encoding="utf-8", newline="\n") as script:
        script.write("[UPDATE]\narchives\\main.big\n[INSERT]\n" + "".join(l.swapcase() + "\n" for l in lines) +
                     "[REBUILD]\n")


def bench_data(setupcheck, work, most, runs):
    print("Data folder (goals with 100,000 files: the check and --batch -o at most 10 times find, --init at most 5;")
    print("ten times the files at most 11 times the time)")
    print("%-7s %7s | %8s | %8s %6s | %8s %6s | %8s %6s | %8s" % (
        "layout", "files", "find", "check", "x find", "-o FILE", "x find", "--init", "x find", "peak MiB"))
    for spread in (False, True):
        previous = None
        for files in (most // 100, most // 10, most):
            folder = os.path.join(work, "package-%s-%d" % ("spread" if spread else "flat", files))
            make_package(folder, files, spread)
            script, data = os.path.join(folder, "setup.ini"), os.path.join(folder, "data")
            find, _ = measure(["sh", "-c", 'find "$0" | wc -l', data], runs)
            check, check_peak = measure([setupcheck, script], runs)
            to_file, file_peak = measure([setupcheck, "--batch", "-o", os.path.join(work, "out.bat"), script], runs)
            init, init_peak = measure([setupcheck, "--init", "archives\\main.big", "--data", data], runs)
            growth = "" if previous is None else "  (x%.1f the time of a tenth)" % (check / previous)
            print("%-7s %7d | %7.3fs | %7.3fs %6.1f | %7.3fs %6.1f | %7.3fs %6.1f | %8.1f%s" % (
                "spread" if spread else "flat", files, find, check, check / find, to_file, to_file / find, init,
                init / find, max(check_peak, file_peak, init_peak), growth))
            previous = check
            subprocess.run(["rm", "-rf", folder], check=True)


# How long one command of the hostile shapes may take: some took minutes before they were bounded.
TIMEOUT = 120


def measure_bounded(command, runs, stdin=None):
    """As measure, but None for the time of a command that takes longer than TIMEOUT, and one
    run only of one that takes longer than 5 s; stdin: a file to read standard input from."""
    times, peaks = [], []
    for _ in range(runs):
        with open(os.devnull, "wb") as null, open(stdin or os.devnull, "rb") as given:
            start = time.perf_counter()
            try:
                done = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdin=given, stdout=null,
                                      stderr=subprocess.PIPE, timeout=TIMEOUT)
            except subprocess.TimeoutExpired:
                return None, None
            times.append(time.perf_counter() - start)
        peaks.append(int(done.stderr.decode().split()[-1]))
        if times[-1] > 5:
            break
    return min(times), max(peaks) / 1024


def write_script(path, lines, head="[UPDATE]\narchives\\main.big\n[INSERT]\n", tail="[REBUILD]\n"):
    with open(path, "w", newline="\n") as script:
        script.write(head + "".join(line + "\n" for line in lines) + tail)
    return os.path.getsize(path)


def ordinary_package(folder, entries, script_bytes):
    """The ordinary package that a shape is weighed against: a data folder of entries files with
    plain names (none for no entries), and a script of script_bytes that inserts them in turn, each
    line naming one."""
    data = os.path.join(folder, "data")
    os.makedirs(data if entries else folder)
    names = ["kit_%07d.fsh" % i for i in range(max(entries, 1))]
    for name in names[:entries]:
        open(os.path.join(data, name), "w").close()
    count = max(1, script_bytes // (len(names[0]) + 1))
    write_script(os.path.join(folder, "setup.ini"), [names[i % len(names)] for i in range(count)])
    return os.path.join(folder, "setup.ini")


def self_links(folder, scale):
    """A data folder with two links to itself and 1,000 files a scale, and 20 lines a scale that
    name files through link paths of 30 parts."""
    data = os.path.join(folder, "data")
    os.makedirs(data)
    os.symlink(".", os.path.join(data, "a"))
    os.symlink(".", os.path.join(data, "b"))
    for i in range(1000 * scale):
        open(os.path.join(data, "KIT_%07d.FSH" % i), "w").close()
    lines = ["\\".join("AB"[i >> bit & 1] for bit in range(29)) + "\\KIT_%07d.FSH" % i for i in range(20 * scale)]
    return 1000 * scale + 2, write_script(os.path.join(folder, "setup.ini"), lines)


def nested_chain(folder, depth, lines):
    """depth nested one-letter folders, a file in each; lines lines naming the bottom file, or one
    naming the top file."""
    data = os.path.join(folder, "data")
    path = data
    for _ in range(depth):
        path = os.path.join(path, "a")
        os.makedirs(path)
        open(os.path.join(path, "f.dat"), "w").close()
    bottom = "\\".join(["a"] * depth) + "\\f.dat"
    return 2 * depth, write_script(os.path.join(folder, "setup.ini"), [bottom] * lines if lines else ["a\\f.dat"])


def text_shape(folder, text):
    """A script of text, with no data folder."""
    os.makedirs(folder)
    with open(os.path.join(folder, "setup.ini"), "w", newline="\n") as script:
        script.write(text)
    return 0, len(text)


def long_names(folder, files, pairs):
    """files files with names of 250 bytes, or as many case pairs of them, and a script that
    inserts each (one of each pair)."""
    data = os.path.join(folder, "data")
    os.makedirs(data)
    lines = []
    for i in range(files):
        name = "%07d" % i + "k" * 239 + ".dat"
        open(os.path.join(data, name), "w").close()
        if pairs:
            open(os.path.join(data, name.upper()), "w").close()
        lines.append(name)
    return files * (2 if pairs else 1), write_script(os.path.join(folder, "setup.ini"), lines)


def many_scripts(folder, scripts):
    """scripts scripts of 1,000 warnings each (lines after a blank line, which do nothing)."""
    os.makedirs(os.path.join(folder, "data"))
    open(os.path.join(folder, "data", "hud.dat"), "w").close()
    paths = []
    for i in range(scripts):
        paths.append(os.path.join(folder, "setup-%04d.ini" % i))
        write_script(paths[-1], ["hud.dat", "[REBUILD]", ""] + ["menu%04d.dat" % j for j in range(1000)], tail="")
    return paths


def bench_hostile(setupcheck, work, runs):
    """Each hostile shape at two sizes ten times apart, against its ordinary package (as many
    script bytes and data entries) of the larger size."""
    print("Hostile shapes, each at two sizes ten times apart, against an ordinary package of the larger size")
    print("(as many script bytes and data entries; best of %d runs; goals: at most 10 times it, at most 11 times" % runs)
    print("the time for ten times the size, peak at most 16 MiB for the standard packs and the same for 10 times the")
    print("scripts)")
    print("%-48s %-23s | %8s %8s | %8s %6s | %6s | %9s" % (
        "shape", "sizes", "small", "large", "ordinary", "times", "growth", "peak MiB"))
    folder = os.path.join(work, "shape")

    def fresh():
        subprocess.run(["rm", "-rf", folder], check=True)
        return folder

    def row(label, sizes, make, command, ordinary=None, stdin=None, peak_goal=None, same_peak=False):
        """make(scale) builds the shape in folder and returns its entries and script bytes; command
        (scale) is how it is checked; ordinary(entries, bytes) the ordinary command, if not the check
        of an ordinary package; peak_goal: the most MiB the larger may take; same_peak: whether the
        larger must take no more memory than the smaller."""
        measured = []
        for scale in (1, 10):
            entries, size = make(fresh(), scale)
            measured.append(measure_bounded(command(scale), runs, stdin and stdin(scale)))
        if ordinary is None:
            script = ordinary_package(fresh(), entries, size)
            base, _ = measure_bounded([setupcheck, script], runs)
        else:
            base, _ = measure_bounded(ordinary(scale), runs)
        (small, _), (large, peak) = measured
        shown = lambda t: ">%ds" % TIMEOUT if t is None else "%.3fs" % t
        times = "" if large is None or not base else "%.1f" % (large / base)
        growth = "" if large is None or small is None else "%.1f" % (large / small)
        misses = []
        if large is None or (base and large / base > 10):
            misses.append("times")
        if large is None or small is None or large / small > 11:
            misses.append("growth")
        small_peak = measured[0][1]
        if peak is not None and peak_goal is not None and peak > peak_goal:
            misses.append("peak")
        if peak is not None and small_peak is not None and same_peak and peak > small_peak * 1.25 + 1:
            misses.append("peak for 10 times the scripts (%.1f MiB for the fewer)" % small_peak)
        print("%-48s %-23s | %8s %8s | %8s %6s | %6s | %9s%s" % (
            label, sizes, shown(small), shown(large), shown(base), times, growth,
            "" if peak is None else "%.1f" % peak, "  missed: " + ", ".join(misses) if misses else ""))
        return measured

    script = lambda scale: [setupcheck, os.path.join(folder, "setup.ini")]
    init = lambda scale: [setupcheck, "--init", "archives\\main.big", "--data", os.path.join(folder, "data")]
    row("data with two links to itself, 30-part paths", "1,002 -> 10,002 entries",
        lambda f, s: self_links(f, s), script)
    row("a chain of nested one-letter folders", "400 -> 4,000 entries", lambda f, s: nested_chain(f, 200 * s, 0),
        script)
    row("  the same, --init", "400 -> 4,000 entries", lambda f, s: nested_chain(f, 200 * s, 0), init)
    row("  the same, 1,000 lines naming the bottom file", "0.4 -> 4 MB", lambda f, s: nested_chain(f, 200 * s, 1000),
        script)
    row("lines of one space", "0.4M -> 4M lines", lambda f, s: text_shape(f, " \n" * 400000 * s), script)
    row("'# setupcheck: disable=' and 8,000 commas", "100 -> 1,000 lines",
        lambda f, s: text_shape(f, ("# setupcheck: disable=" + "," * 8000 + "\n") * 100 * s), script)
    row("lines '['", "0.4M -> 4M lines", lambda f, s: text_shape(f, "[\n" * 400000 * s), script)
    for form in ("json", "sarif"):
        paths = {}

        def make_scripts(f, s):
            paths[s] = many_scripts(f, 100 * s)
            return 0, 0

        row("--format %s, scripts of 1,000 warnings, x gcc" % form, "100 -> 1,000 scripts", make_scripts,
            lambda s: [setupcheck, "--format", form] + paths[s], ordinary=lambda s: [setupcheck] + paths[s],
            same_peak=True)

    def big_script(f, s):
        os.makedirs(f)
        return 0, make_script(os.path.join(f, "setup.ini"), 430000 * s, "textures\\kit_%07d.fsh")

    row("'-' (standard input), x the same file", "10 -> 100 MB", big_script, lambda s: [setupcheck, "-"],
        ordinary=lambda s: [setupcheck, os.path.join(folder, "setup.ini")],
        stdin=lambda s: os.path.join(folder, "setup.ini"))
    row("files with 250-byte names", "10,000 -> 100,000 files", lambda f, s: long_names(f, 10000 * s, False), script)
    row("  the same, --init", "10,000 -> 100,000 files", lambda f, s: long_names(f, 10000 * s, False), init)
    row("case pairs of 250-byte names", "10,000 -> 100,000 pairs", lambda f, s: long_names(f, 10000 * s, True), script)
    row("  the same, --init", "10,000 -> 100,000 pairs", lambda f, s: long_names(f, 10000 * s, True), init)

    def standard_pack(f, s):
        make_package(f, 10000 * s, False)
        return 10000 * s, os.path.getsize(os.path.join(f, "setup.ini"))

    row("--init on the standard pack, x its check", "10,000 -> 100,000 files", standard_pack, init,
        ordinary=script, peak_goal=16)
    fresh()


def write_package(folder, names, lines):
    """A package whose data folder holds names (files, or a path to a file below folders that
    exist), and a script naming each of lines under [INSERT]."""
    data = os.path.join(folder, "data")
    for name in names:
        os.makedirs(os.path.dirname(os.path.join(data, name)), exist_ok=True)
        open(os.path.join(data, name), "w").close()
    with open(os.path.join(folder, "setup.ini"), "w", newline="\n") as script:
        script.write("[UPDATE]\narchives\\main.big\n[INSERT]\n" + "".join(line + "\n" for line in lines) +
                     "[REBUILD]\n")
    return os.path.join(folder, "setup.ini")


def case_group(folder, names, lines):
    """names names that differ only in case, all named by each line."""
    letters = "abcdefghijklmnopqr"
    group = ["".join(c.upper() if i >> bit & 1 else c for bit, c in enumerate(letters)) + ".dat" for i in range(names)]
    return write_package(folder, group, [letters.upper() + ".DAT"] * lines)


def case_group_ordinary(folder, names, lines):
    """As many names of the same length, the lines naming different ones under another case."""
    files = ["Kit_%014d.Dat" % i for i in range(names)]
    return write_package(folder, files, [files[i % names].swapcase() for i in range(lines)])


def nested_pairs(folder, depth, lines, link):
    """depth nested folders, each beside a second entry: its own name in capitals, a link to it
    (the case pair), or else a folder of another name; a file at the bottom, named by each line."""
    data = os.path.join(folder, "data")
    path = data
    for _ in range(depth):
        os.makedirs(os.path.join(path, "lvl"))
        if link:
            os.symlink("lvl", os.path.join(path, "LVL"))
        else:
            os.makedirs(os.path.join(path, "oth"))
        path = os.path.join(path, "lvl")
    return write_package(folder, [os.path.join(*["lvl"] * depth, "x.dat")], ["\\".join(["LVL"] * depth) + "\\X.DAT"] * lines)


def bench_shapes(setupcheck, work, runs):
    print("Worst shapes of a data folder against an ordinary one of as many entries and script lines "
          "(goal: at most 10 times; median of %d runs)" % runs)
    print("%-34s %7s %6s | %8s %8s %6s" % ("shape", "entries", "lines", "ordinary", "worst", "times"))
    for scale in (1, 10):
        shapes = (("one case group of %d names" % (20000 * scale), 20000 * scale,
                   lambda f: case_group(f, 20000 * scale, 1000 * scale),
                   lambda f: case_group_ordinary(f, 20000 * scale, 1000 * scale)),
                  ("%d nested folders, a case pair each" % (15 * scale), 2 * 15 * scale + 1,
                   lambda f: nested_pairs(f, 15 * scale, 1000 * scale, True),
                   lambda f: nested_pairs(f, 15 * scale, 1000 * scale, False)))
        for label, entries, worst, ordinary in shapes:
            times = []
            for make in (ordinary, worst):
                folder = os.path.join(work, "shape")
                script = make(folder)
                times.append(measure([setupcheck, script], runs, statistics.median)[0])
                subprocess.run(["rm", "-rf", folder], check=True)
            print("%-34s %7d %6d | %7.3fs %7.3fs %6.1f" % (label, entries, 1000 * scale, times[0], times[1],
                                                            times[1] / times[0]))


def bench_start(programs, runs):
    """A check of the sample package, 200 times in one shell loop, against /bin/true the same way:
    the loop's own cost is in both."""
    sample = os.path.join(HERE, "..", "examples", "sample-mod", "setup.ini")
    loop = 'for i in $(seq 200); do "$0" "$1"; done'
    true, _ = measure(["sh", "-c", loop, "/bin/true", sample], runs)
    print("Start-up (goal: at most 1.5 times /bin/true), 200 runs: /bin/true %.3fs" % true)
    for label, program in programs:
        if os.path.exists(program):
            check, peak = measure(["sh", "-c", loop, program, sample], runs)
            print("  %-26s %.3fs, %.2f times /bin/true, peak %.1f MiB" % (label, check, check / true, peak))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--setupcheck", default=os.path.join("build", "host", "setupcheck"))
    parser.add_argument("--static-setupcheck", default=os.path.join("build", "release-linux", "setupcheck"),
                        help="setupcheck linked statically, as the release has it, for the start-up")
    parser.add_argument("--lines", type=int, default=1000000)
    parser.add_argument("--files", type=int, default=100000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--only", choices=("script", "data", "hostile", "shapes", "start"))
    arguments = parser.parse_args()
    setupcheck = os.path.abspath(arguments.setupcheck)
    with tempfile.TemporaryDirectory() as work:
        if arguments.only in (None, "script"):
            bench_script(setupcheck, work, arguments.lines, arguments.runs)
        if arguments.only in (None, "data"):
            bench_data(setupcheck, work, arguments.files, arguments.runs)
        if arguments.only in (None, "hostile"):
            bench_hostile(setupcheck, work, min(arguments.runs, 3))
        if arguments.only in (None, "shapes"):
            bench_shapes(setupcheck, work, arguments.runs)
        if arguments.only in (None, "start"):
            bench_start([("setupcheck (host build)", setupcheck),
                         ("setupcheck (static)", os.path.abspath(arguments.static_setupcheck))], arguments.runs)


if __name__ == "__main__":
    main()
