#!/usr/bin/env python3
"""scripts/demo PATH runs that package end to end: the build's progress shows, Setup.exe runs in a
copy of the package with the stand-in impbig.exe in place of the package's own, and every call the
batch made is printed. An argument it does not understand, and a package with a link in it, are
refused before anything is built; the package's own records of the stand-in are left out; a
package that Setup.exe refuses is reported as refused. The stand-in writes through no link."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from results import Results
from wine import Wine


SCRIPT = b"[UPDATE]\r\narchives\\mods.big\r\n[INSERT]\r\nmy file.dat\r\n[REBUILD]\r\n\r\n[INFO]\r\nDemo \x1b[2J test\r\n"
# What a package may hold under the names of the stand-in's records: it must not be what is shown.
PLANTED = {"impbig.log": b"/i\tplanted call\n", "setup.bat.seen": b"ECHO planted\r\n"}
CALLS = ['  impbig /i "C:\\Games\\Corvath 2005\\archives\\mods.big" "my file.dat" "data\\my file.dat"',
         '  impbig /r "C:\\Games\\Corvath 2005\\archives\\mods.big"']


def demo(source, arguments):
    run = subprocess.run([os.path.join(source, "scripts", "demo")] + arguments, stdin=subprocess.DEVNULL,
                         capture_output=True, text=True, timeout=600)
    return run.returncode, run.stdout, run.stderr


def make_package(folder, script, data=("my file.dat",)):
    os.makedirs(os.path.join(folder, "data"))
    for name in data:
        open(os.path.join(folder, "data", name), "w").close()
    with open(os.path.join(folder, "setup.ini"), "wb") as out:
        out.write(script)
    return folder


def check_links(source, folder):
    """A package with a link anywhere is refused, the link named and escaped, before anything is
    built, and the file that the link leads to is left as it was."""
    victim = os.path.join(folder, "profile")
    with open(victim, "w") as out:
        out.write("export KEPT=1\n")
    problems = []
    for link, shown in (("impbig.log", "impbig.log"), ("data/a;touch${IFS}x;#", "data/a;touch${IFS}x;#"),
                        ("data/\x1b]0;x\x07\x7f.dat", "data/\\x1b]0;x\\x07\\x7f.dat"), ("data/sub", "data/sub")):
        package = make_package(os.path.join(folder, "linked"), SCRIPT)
        os.symlink(folder if link == "data/sub" else victim, os.path.join(package, link))
        code, out, err = demo(source, [package])
        if code != 2 or "scripts/demo: %s is a symbolic link" % shown not in err or "building" in out or "\x1b" in err:
            problems.append("a link %r: exit %d, printed %r, said %r" % (link, code, out, err))
        shutil.rmtree(package)
    with open(victim) as kept:
        if kept.read() != "export KEPT=1\n":
            problems.append("the file that a link leads to was changed")
    return problems


def check_stand_in(source):
    """The stand-in, run in the demo's prefix, writes through no link that it finds under the
    names of its records: it puts its record in the place of the link."""
    wine = Wine(os.path.join(source, "build", "demo"))
    folder = os.path.join(wine.drive_c, "links")
    os.makedirs(folder)
    shutil.copy(os.path.join(source, "build", "windows", "tests", "e2e", "impbig.exe"), folder)
    victim = os.path.join(wine.root, "victim")
    with open(victim, "w") as out:
        out.write("kept\n")
    os.symlink(victim, os.path.join(folder, "impbig.log"))
    os.symlink(os.path.join(wine.root, "nothing"), os.path.join(folder, "setup.bat.seen"))
    with open(os.path.join(folder, "setup.bat"), "w") as out:
        out.write("ECHO batch\n")
    codes = [wine.run(["impbig.exe", "/r", "x;y"], cwd=folder), wine.run(["impbig.exe", "/r", "z"], cwd=folder)]
    wine.wait()
    problems = [] if codes == [0, 0] else ["the stand-in exited %r" % codes]
    if open(victim).read() != "kept\n":
        problems.append("the stand-in wrote through the link impbig.log: %r" % open(victim).read())
    if os.path.lexists(os.path.join(wine.root, "nothing")):
        problems.append("the stand-in made the file that the dangling link setup.bat.seen leads to")
    if os.path.islink(os.path.join(folder, "impbig.log")) or \
            not open(os.path.join(folder, "impbig.log")).read().endswith("/r\tx;y\n/r\tz\n"):
        problems.append("the stand-in's record is not in the place of the link")
    return problems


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
        results.add("scripts/demo refuses a package with a link in it", check_links(source, folder))

        package = make_package(os.path.join(folder, "M\u00f6n mod"), SCRIPT)
        with open(os.path.join(package, "impbig.exe"), "wb") as tool:
            tool.write(b"the package's own tool, which must not run")
        for name, data in PLANTED.items():
            with open(os.path.join(package, name), "wb") as planted:
                planted.write(data)
        code, out, err = demo(source, [package])
        problems = [] if code == 0 else ["exit %d, said %r" % (code, err)]
        for expected in ["Built target Setup", "[information box] About this MOD.: Demo \\x1b[2J test",
                         "ran to its end and deleted itself", "recorded 2 calls"] + CALLS:
            if expected not in out:
                problems.append("no %r in what it printed" % expected)
        if "\x1b" in out:
            problems.append("an escape sequence of the package reaches the terminal")
        if "planted" in out:
            problems.append("the package's own record of the stand-in is shown")
        if problems:
            problems.append("it printed %r" % out)
        results.add("scripts/demo PATH runs a package folder with spaces and letters beyond ASCII, "
                    "without the package's own records", problems)
        results.add("the stand-in writes through no link", check_stand_in(source))

        refused = make_package(os.path.join(folder, "refused"), SCRIPT, data=())
        code, out, err = demo(source, [refused])
        problems = [] if code == 1 else ["exit %d, said %r" % (code, err)]
        if "Setup.exe refused the package and launched nothing, with the boxes above (exit code 1)." not in out:
            problems.append("it does not say that the package was refused")
        if "[error box] " not in out or "ran to its end" in out or "[shell]" in out:
            problems.append("it printed %r" % out)
        results.add("scripts/demo reports a refused package as refused, with its boxes", problems)
        shutil.rmtree(os.path.join(source, "build", "demo"), ignore_errors=True)
    return results.close()


if __name__ == "__main__":
    sys.exit(main())
