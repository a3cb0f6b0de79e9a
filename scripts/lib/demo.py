"""Runs a package folder through the real Setup.exe under Wine and prints what happened.

Run it through scripts/demo, which installs what is missing first. Builds Setup.exe, makes a
throwaway Wine prefix under build/demo with a game folder registered, runs Setup.exe in a copy of
the package (by default the sample package examples/sample-mod), waits for the batch that it
launches and prints the commands that the archive tool received. On a desktop the message boxes
appear; with no display each returns at once and the demo prints it.

The copy's impbig.exe is a stand-in that only records what it is asked to do, whatever the
package holds: no game archive is changed. The copy takes no link out of the package (a package
with a link is refused before anything is built) and none of the files that the stand-in writes,
so that nothing is written outside the copy.
"""
import argparse
import os
import shutil
import stat
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "scripts", "lib"))
from printable import printable, printable_lines  # noqa: E402
from wine import Wine, calls_in  # noqa: E402

STYLES = {0x10: "error", 0x30: "warning", 0x40: "information"}
GAME_DIR = "C:\\Games\\Corvath 2005\\"
# What the demo puts into the copy, and the records that the stand-in impbig.exe writes there:
# none of these is taken from the package.
PUT_IN = ("setup.exe", "impbig.exe")
RECORDS = ("impbig.log", "impbig.log.new", "setup.bat.seen")


def step(text):
    print("\n== " + text, flush=True)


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
        parser.error("%s is not a folder" % printable(given.package))
    return os.path.abspath(given.package)


class Refused(Exception):
    """A package that the demo does not copy."""


def package_entries(source):
    """The package's folders and files, as (path below source, whether a folder), in the order they
    are to be made: all but what the demo puts in and the stand-in's records, which the package may
    not supply. A link, or anything but a file or a folder, is refused: the copy would lead out of it."""
    def unreadable(error):
        raise error
    entries = []
    for folder, folders, files in os.walk(source, onerror=unreadable):
        for name in folders + files:
            path = os.path.relpath(os.path.join(folder, name), source)
            mode = os.lstat(os.path.join(source, path)).st_mode
            if stat.S_ISLNK(mode):
                raise Refused("%s is a symbolic link: the demo takes no link out of a package" % printable(path))
            if not (stat.S_ISDIR(mode) or stat.S_ISREG(mode)):
                raise Refused("%s is neither a file nor a folder" % printable(path))
        if folder == source:
            folders[:] = [name for name in folders if name.lower() not in PUT_IN + RECORDS]
            files = [name for name in files if name.lower() not in PUT_IN + RECORDS]
        entries += sorted((os.path.relpath(os.path.join(folder, name), source), name in folders)
                          for name in folders + files)
    return entries


def copy_package(source, entries, target):
    """Makes target, a new folder, with the entries of source. A file that has become a link since
    it was looked at is not opened."""
    os.makedirs(target)
    for path, is_folder in entries:
        if is_folder:
            os.mkdir(os.path.join(target, path))
            continue
        with os.fdopen(os.open(os.path.join(source, path), os.O_RDONLY | os.O_NOFOLLOW), "rb") as data, \
                open(os.path.join(target, path), "xb") as copy:
            shutil.copyfileobj(data, copy)


def build():
    """Builds Setup.exe and the stand-in impbig.exe, showing the build's progress."""
    configure = subprocess.run(["cmake", "--preset", "windows"], cwd=ROOT, capture_output=True, text=True)
    if configure.returncode != 0:
        sys.exit(configure.stdout + configure.stderr + "demo: the build could not be configured")
    subprocess.run(["cmake", "--build", "--preset", "windows"], cwd=ROOT, check=True)
    return os.path.join(ROOT, "build", "windows")


def show_run(code, trace):
    """Prints the boxes and launches of a run and its exit code; returns whether it launched."""
    calls = calls_in(trace)
    for call in calls:
        if call[0] == "box":
            style, caption, text = call[1:]
            print("[%s box] %s: %s" % (STYLES.get(style, hex(style)), printable(caption),
                                       printable_lines(text.rstrip("\n")).replace("\n", "\n    ")))
        else:
            print("[shell] %s %s" % tuple(map(printable, call[1:])))
    print("exit code %d" % code)
    return any(call[0] == "launch" for call in calls)


def show_record(package):
    log = os.path.join(package, "impbig.log")
    calls = open(log, encoding="utf-8", errors="replace").read().splitlines() if os.path.exists(log) else []
    print("The stand-in impbig.exe recorded %d calls (it changes no archive):" % len(calls))
    for line in calls:
        print("  impbig " + printable(" ".join('"%s"' % a if " " in a else a for a in line.split("\t"))))


def main():
    source = arguments()
    name = os.path.basename(source)
    try:
        entries = package_entries(source)
    except Refused as refused:
        print("scripts/demo: %s" % refused, file=sys.stderr)
        return 2
    except OSError as error:
        print("scripts/demo: %s" % printable(str(error)), file=sys.stderr)
        return 2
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

    step("copying %s to C:\\Downloads\\%s with Setup.exe and the stand-in impbig.exe" %
         (printable(source), printable(name)))
    package = os.path.join(wine.drive_c, "Downloads", name)
    copy_package(source, entries, package)
    for program, as_name in (("Setup.exe", "Setup.exe"), (os.path.join("tests", "e2e", "impbig.exe"), "impbig.exe")):
        shutil.copy(os.path.join(built, program), os.path.join(package, as_name))
    script = os.path.join(package, "setup.ini")
    if os.path.isfile(script):
        with open(script, "rb") as text:
            print(printable_lines(decoded(text.read()).replace("\r\n", "\n")), end="")
    else:
        print("(the package has no setup.ini)")

    step("running Setup.exe")
    code = wine.run(["Setup.exe"], cwd=package, relay=True, name="setup")
    out, trace = wine.output("setup")
    print(printable_lines(decoded(out).replace("\r\n", "\n")), end="")
    launched = show_run(code, trace)
    if code != 0 or not launched:
        wine.wait()
        print("Setup.exe %s, with the boxes above (exit code %d)." % (
            "could not launch setup.bat" if launched else "refused the package and launched nothing", code))
        show_record(package)
        return 1

    step("waiting for setup.bat to run in its own console window")
    wine.wait()
    print("setup.bat %s" % ("is still there" if os.path.exists(os.path.join(package, "setup.bat"))
                            else "ran to its end and deleted itself"))
    show_record(package)
    return 0


if __name__ == "__main__":
    sys.exit(main())
