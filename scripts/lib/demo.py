"""Runs the sample package examples/sample-mod through the real Setup.exe under Wine.

Run it through scripts/demo, which installs what is missing first. Builds Setup.exe, makes a throwaway Wine prefix under build/demo with
a sample game folder registered, runs Setup.exe in a copy of the package, waits for the batch
that it launches and prints the commands that the archive tool received. On a desktop the
message boxes appear; with no display each returns at once and the demo prints it.

The package's impbig.exe here is a stand-in that only records what it is asked to do: no game
archive is changed.
"""
import os
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "scripts", "lib"))
from wine import Wine, calls_in  # noqa: E402

STYLES = {0x10: "error", 0x30: "warning", 0x40: "information"}


def step(text):
    print("\n== " + text, flush=True)


def main():
    step("building Setup.exe")
    for command in (["cmake", "--preset", "windows"], ["cmake", "--build", "--preset", "windows"]):
        subprocess.run(command, cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    build = os.path.join(ROOT, "build", "windows")

    step("making a Wine prefix in build/demo with the game registered")
    root = os.path.join(ROOT, "build", "demo")
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    wine = Wine(root, display="DISPLAY" in os.environ)
    wine.boot()
    game = os.path.join(wine.drive_c, "Games", "Corvath 2005", "archives")
    os.makedirs(game)
    open(os.path.join(game, "main.big"), "wb").close()
    wine.set_game({"32": {"Install Dir": ("REG_SZ", "C:\\Games\\Corvath 2005\\"),
                          "Folder": ("REG_SZ", "Corvath 2005")}})
    print("HKLM\\SOFTWARE\\EA SPORTS\\CORVATH 2005: Install Dir = C:\\Games\\Corvath 2005\\")

    step("copying examples/sample-mod to C:\\sample-mod with Setup.exe and the stand-in impbig.exe")
    package = os.path.join(wine.drive_c, "sample-mod")
    shutil.copytree(os.path.join(ROOT, "examples", "sample-mod"), package)
    shutil.copy(os.path.join(build, "Setup.exe"), package)
    shutil.copy(os.path.join(build, "tests", "e2e", "impbig.exe"), package)
    with open(os.path.join(package, "setup.ini"), encoding="latin-1") as script:
        print(script.read().replace("\r\n", "\n"), end="")

    step("running Setup.exe")
    code = wine.run(["Setup.exe"], cwd=package, relay=True, name="setup")
    out, trace = wine.output("setup")
    print(out.decode("latin-1").replace("\r\n", "\n"), end="")
    for call in calls_in(trace):
        if call[0] == "box":
            style, caption, text = call[1:]
            print("[%s box] %s: %s" % (STYLES.get(style, hex(style)), caption, text.rstrip("\n").replace("\n", "\n    ")))
        else:
            print("[shell] %s %s" % call[1:])
    print("exit code %d" % code)

    step("waiting for setup.bat to run in its own console window")
    wine.wait()
    print("setup.bat %s" % ("is still there" if os.path.exists(os.path.join(package, "setup.bat"))
                            else "ran to its end and deleted itself"))
    log = os.path.join(package, "impbig.log")
    print("The stand-in impbig.exe recorded these calls (it changes no archive):")
    with open(log, encoding="utf-8") if os.path.exists(log) else open(os.devnull) as calls:
        for line in calls:
            print("  impbig " + " ".join('"%s"' % a if " " in a else a for a in line.rstrip("\n").split("\t")))
    return 0 if code == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
