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
    print("%d passed, %d failed" % (ok, not ok))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
