"""Runs a package folder through the real Setup.exe under Wine and prints what happened.

Run it through scripts/demo, which installs what is missing first. Builds Setup.exe, makes a
throwaway Wine prefix under build/demo with a game folder registered, runs Setup.exe in a copy of
the package (by default the sample package examples/sample-mod), waits for the batch that it
launches and prints the commands that the archive tool received. On a desktop the message boxes
appear; with no display each returns at once and the demo prints it.

The copy's impbig.exe is a stand-in that only records what it is asked to do, whatever the
package holds: no game archive is changed.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "scripts", "lib"))
from wine import Wine, calls_in  # noqa: E402

STYLES = {0x10: "error", 0x30: "warning", 0x40: "information"}
GAME_DIR = "C:\\Games\\Corvath 2005\\"


def step(text):
    print("\n== " + text, flush=True)


def printable(text):
    """text with its control characters but line feeds and tabs as \\xNN, so that nothing of the
    package can act on the terminal."""
    return re.sub(r"[\x00-\x08\x0b-\x1f\x7f-\x9f]", lambda m: "\\x%02x" % ord(m.group()), text)


def decoded(data):
    """Bytes of the package as the installer reads them: UTF-8 when they are, else the ANSI code page."""
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("cp1252", "replace")


def arguments():
    parser = argparse.ArgumentParser(prog="scripts/demo", description=__doc__.split("\n\n")[0])
    parser.add_argument("package", metavar="PATH", nargs="?", default=os.path.join(ROOT, "examples", "sample-mod"),
                        help="the package folder, with its setup.ini and data (default: examples/sample-mod)")
    given = parser.parse_args()
    if not os.path.isdir(given.package):
        parser.error("%s is not a folder" % given.package)
    return os.path.abspath(given.package)


def build():
    """Builds Setup.exe and the stand-in impbig.exe, showing the build's progress."""
    configure = subprocess.run(["cmake", "--preset", "windows"], cwd=ROOT, capture_output=True, text=True)
    if configure.returncode != 0:
        sys.exit(configure.stdout + configure.stderr + "demo: the build could not be configured")
    subprocess.run(["cmake", "--build", "--preset", "windows"], cwd=ROOT, check=True)
    return os.path.join(ROOT, "build", "windows")


def main():
    source = arguments()
    name = os.path.basename(source)
    step("building Setup.exe")
    built = build()

    step("making a Wine prefix in build/demo with the game registered")
    root = os.path.join(ROOT, "build", "demo")
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    wine = Wine(root, display="DISPLAY" in os.environ)
    wine.boot()
    os.makedirs(os.path.join(wine.drive_c, "Games", "Corvath 2005"))
    wine.set_game({"32": {"Install Dir": ("REG_SZ", GAME_DIR), "Folder": ("REG_SZ", "Corvath 2005")}})
    print("HKLM\\SOFTWARE\\EA SPORTS\\CORVATH 2005: Install Dir = " + GAME_DIR)

    step("copying %s to C:\\%s with Setup.exe and the stand-in impbig.exe" % (printable(source), printable(name)))
    package = os.path.join(wine.drive_c, name)
    shutil.copytree(source, package, symlinks=True)
    for program, as_name in (("Setup.exe", "Setup.exe"), (os.path.join("tests", "e2e", "impbig.exe"), "impbig.exe")):
        target = os.path.join(package, as_name)
        if os.path.lexists(target):
            os.remove(target)
        shutil.copy(os.path.join(built, program), target)
    script = os.path.join(package, "setup.ini")
    if os.path.isfile(script):
        with open(script, "rb") as text:
            print(printable(decoded(text.read()).replace("\r\n", "\n")), end="")
    else:
        print("(the package has no setup.ini)")

    step("running Setup.exe")
    code = wine.run(["Setup.exe"], cwd=package, relay=True, name="setup")
    out, trace = wine.output("setup")
    print(printable(decoded(out).replace("\r\n", "\n")), end="")
    for call in calls_in(trace):
        if call[0] == "box":
            style, caption, text = call[1:]
            print("[%s box] %s: %s" % (STYLES.get(style, hex(style)), printable(caption),
                                       printable(text.rstrip("\n").replace("\n", "\n    "))))
        else:
            print("[shell] %s %s" % tuple(map(printable, call[1:])))
    print("exit code %d" % code)

    step("waiting for setup.bat to run in its own console window")
    wine.wait()
    print("setup.bat %s" % ("is still there" if os.path.exists(os.path.join(package, "setup.bat"))
                            else "ran to its end and deleted itself"))
    log = os.path.join(package, "impbig.log")
    calls = open(log, encoding="utf-8", errors="replace").read().splitlines() if os.path.exists(log) else []
    print("The stand-in impbig.exe recorded %d calls (it changes no archive):" % len(calls))
    for line in calls:
        print("  impbig " + printable(" ".join('"%s"' % a if " " in a else a for a in line.split("\t"))))
    return 0 if code == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
