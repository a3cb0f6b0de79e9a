#!/usr/bin/env python3
"""The GitHub Actions problem matcher kept in .github reads setupcheck's own output: for each
diagnostic line it finds the file, line, column, severity, message and warning name."""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

SCRIPT = "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n\nmenu.dat\n[insert]\n"
EXPECTED = [
    ("setup.ini", "6", "1", "warning", "'menu.dat' does nothing: the blank line at line 5 ended the section before it",
     "ignored-line"),
    ("setup.ini", "7", "1", "error", "'[insert]' is not a header: headers are upper case, [INSERT]", None),
]


# Text from outside that would forge lines in a CI log: file names with a line feed (two of each,
# differing only in case, so that the case-clash warning names them), and a script line with an
# escape sequence and a workflow command.
HOSTILE_FILES = ["x\n::add-mask::hud", "X\n::add-mask::hud", "m\nREADME.md:1:1: error: forged", "M\nREADME.md:1:1: error: forged",
                 "y\n::error file=README.md,line=1::forged", "Y\n::error file=README.md,line=1::forged"]
HOSTILE_SCRIPT = "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n\n\x1b]0;title\x07\x1b[2J::error::forged\n[REBUILD]\n"


def run_setupcheck(setupcheck, script, files, arguments):
    """Runs setupcheck with arguments in a new folder holding mod/setup.ini and mod/data/FILES."""
    with tempfile.TemporaryDirectory() as folder:
        os.makedirs(os.path.join(folder, "mod", "data"))
        for name in files:
            open(os.path.join(folder, "mod", "data", name), "w").close()
        with open(os.path.join(folder, "mod", "setup.ini"), "w") as out:
            out.write(script)
        return subprocess.run([setupcheck] + arguments, cwd=folder, capture_output=True)


def check_hostile(setupcheck, regexp, pattern):
    """Under --strict, as in CI, every line of the output is a diagnostic of the script that the
    matcher reads, none is a workflow command (a line that starts with "::"), and no escape
    sequence reaches the log."""
    run = run_setupcheck(setupcheck, HOSTILE_SCRIPT, ["hud.dat"] + HOSTILE_FILES, ["--strict", "mod/setup.ini"])
    problems = []
    lines = run.stderr.decode("utf-8").split("\n")
    if lines[-1] != "" or len(lines) < 5:
        problems.append("the output %r" % run.stderr)
    for line in lines[:-1]:
        match = regexp.match(line)
        if not match or match.group(pattern["file"]) != "mod/setup.ini" or line.lstrip().startswith("::"):
            problems.append("a line that is no diagnostic of the script: %r" % line)
    if b"\x1b" in run.stderr or b"\x07" in run.stderr:
        problems.append("an escape sequence reaches the log")
    if run.returncode != 1:
        problems.append("exit %d, not 1" % run.returncode)
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--setupcheck", required=True)
    parser.add_argument("--matcher", required=True)
    arguments = parser.parse_args()
    with open(arguments.matcher) as matcher:
        pattern = json.load(matcher)["problemMatcher"][0]["pattern"][0]
    regexp = re.compile(pattern["regexp"])
    fields = ["file", "line", "column", "severity", "message", "code"]

    with tempfile.TemporaryDirectory() as folder:
        os.makedirs(os.path.join(folder, "data"))
        for name in ("hud.dat", "menu.dat"):
            open(os.path.join(folder, "data", name), "w").close()
        with open(os.path.join(folder, "setup.ini"), "w") as script:
            script.write(SCRIPT)
        run = subprocess.run([arguments.setupcheck, "setup.ini"], cwd=folder, capture_output=True, text=True)
    found = []
    for line in run.stderr.splitlines():
        match = regexp.match(line)
        if match:
            found.append(tuple(match.group(pattern[field]) for field in fields))
    ok = run.returncode == 1 and found == EXPECTED
    print("%s: the problem matcher reads setupcheck's diagnostics" % ("ok" if ok else "FAILED"))
    if not ok:
        print("  setupcheck (exit %d) wrote %r,\n  the matcher read %r" % (run.returncode, run.stderr, found))

    # A diagnostic about the data folder as a whole names the script's first line.
    clash = run_setupcheck(arguments.setupcheck, "[INFO]\nx\n", ["hud.dat", "HUD.dat"], ["--strict", "mod/setup.ini"])
    match = regexp.match(clash.stderr.decode())
    whole = clash.returncode == 1 and match is not None and \
        (match.group(pattern["line"]), match.group(pattern["code"])) == ("1", "case-clash")
    print("%s: the matcher reads a diagnostic about the data folder" % ("ok" if whole else "FAILED"))
    if not whole:
        print("  setupcheck (exit %d) wrote %r" % (clash.returncode, clash.stderr))

    problems = check_hostile(arguments.setupcheck, regexp, pattern)
    print("%s: names and lines from outside forge no line of the log" % ("FAILED" if problems else "ok"))
    for problem in problems:
        print("  " + problem)
    passed = ok + whole + (not problems)
    print("%d passed, %d failed" % (passed, 3 - passed))
    return 0 if passed == 3 else 1


if __name__ == "__main__":
    sys.exit(main())
