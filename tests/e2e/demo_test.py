#!/usr/bin/env python3
"""scripts/demo PATH runs that package end to end: the build's progress shows, Setup.exe runs in a
copy of the package with the stand-in impbig.exe in place of the package's own, and every call the
batch made is printed. An argument it does not understand is refused before anything is built."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lib"))
from results import Results  # noqa: E402

SCRIPT = b"[UPDATE]\r\narchives\\mods.big\r\n[INSERT]\r\nmy file.dat\r\n[REBUILD]\r\n\r\n[INFO]\r\nDemo \x1b[2J test\r\n"
CALLS = ['  impbig /i "C:\\Games\\Corvath 2005\\archives\\mods.big" "my file.dat" "data\\my file.dat"',
         '  impbig /r "C:\\Games\\Corvath 2005\\archives\\mods.big"']


def demo(source, arguments):
    run = subprocess.run([os.path.join(source, "scripts", "demo")] + arguments, stdin=subprocess.DEVNULL,
                         capture_output=True, text=True, timeout=600)
    return run.returncode, run.stdout, run.stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True, help="the repository's top")
    source = parser.parse_args().source
    results = Results()
    for bad in (["--sample"], ["a", "b"], ["no such folder"]):
        code, out, err = demo(source, bad)
        results.add("scripts/demo %r is refused" % bad,
                    [] if code == 2 and "usage: scripts/demo" in err and "building" not in out else
                    ["exit %d, printed %r, said %r" % (code, out, err)])

    with tempfile.TemporaryDirectory(prefix="setupcheck-demo-") as folder:
        package = os.path.join(folder, "M\u00f6n mod")
        os.makedirs(os.path.join(package, "data"))
        open(os.path.join(package, "data", "my file.dat"), "w").close()
        with open(os.path.join(package, "setup.ini"), "wb") as script:
            script.write(SCRIPT)
        with open(os.path.join(package, "impbig.exe"), "wb") as tool:
            tool.write(b"the package's own tool, which must not run")
        code, out, err = demo(source, [package])
        problems = [] if code == 0 else ["exit %d, said %r" % (code, err)]
        for expected in ["Built target Setup", "[information box] About this MOD.: Demo \\x1b[2J test",
                         "recorded 2 calls"] + CALLS:
            if expected not in out:
                problems.append("no %r in what it printed" % expected)
        if "\x1b" in out:
            problems.append("an escape sequence of the package reaches the terminal")
        if problems:
            problems.append("it printed %r" % out)
        results.add("scripts/demo PATH runs a package folder with spaces and letters beyond ASCII", problems)
        shutil.rmtree(os.path.join(source, "build", "demo"), ignore_errors=True)
    return results.close()


if __name__ == "__main__":
    sys.exit(main())
