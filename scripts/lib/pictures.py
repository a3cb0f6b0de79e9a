"""Takes the pictures in docs/images: the sample package's batch window and about box, and the
"Game not found" box with the closing box after it, as Setup.exe shows them in a Wine desktop on
a virtual X display (Xvfb). Builds Setup.exe first.

Run it through scripts/pictures, which installs what is missing first.
"""
import os
import re
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "scripts", "lib"))
from wine import Wine, wait_for  # noqa: E402

IMAGES = os.path.join(ROOT, "docs", "images")
DESKTOP = "Corvath - Wine desktop"


def window(name):
    found = subprocess.run(["xdotool", "search", "--name", "^%s$" % name], capture_output=True, text=True)
    ids = found.stdout.split()
    return ids[0] if found.returncode == 0 and ids else None


def xdotool(*args):
    subprocess.run(["xdotool"] + list(args), check=True)


def geometry(wid):
    """The window's place on the Wine desktop: WIDTHxHEIGHT+X+Y."""
    shown = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True, check=True).stdout
    value = {k.strip(): v.strip() for k, v in (line.split(":", 1) for line in shown.splitlines() if ":" in line)}
    return "%sx%s+%s+%s" % (value["Width"], value["Height"], value["Relative upper-left X"],
                            value["Relative upper-left Y"])


def picture(file, crop=None):
    """Saves the Wine desktop, or the part given by crop, in docs/images/file."""
    time.sleep(1)
    command = ["import", "-window", window(DESKTOP)]
    if crop:
        command += ["-crop", geometry(crop)]
    subprocess.run(command + [os.path.join(IMAGES, file)], check=True)
    print("docs/images/" + file)


def press_ok(wid):
    """Clicks the OK button of the box wid, at the middle of its bottom, and waits for it to close."""
    width, height, x, y = (int(n) for n in re.match(r"(\d+)x(\d+)\+(-?\d+)\+(-?\d+)", geometry(wid)).groups())
    xdotool("mousemove", str(x + width // 2), str(y + height - 24), "click", "1")
    if not wait_for(lambda: window_ids().count(wid) == 0, 30):
        sys.exit("the box did not close")


def window_ids():
    return subprocess.run(["xdotool", "search", "--name", "."], capture_output=True, text=True).stdout.split()


def await_window(name):
    if not wait_for(lambda: window(name), 60):
        subprocess.run(["xwininfo", "-root", "-tree"])
        sys.exit("no window %r appeared" % name)
    return window(name)


def main():
    if "DISPLAY" not in os.environ:
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1024x768x24", sys.executable, __file__])
    subprocess.run(["cmake", "--preset", "windows"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "windows"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    root = os.path.join(ROOT, "build", "pictures")
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    wine = Wine(root, display=True)
    wine.boot()
    package = os.path.join(wine.drive_c, "sample-mod")
    shutil.copytree(os.path.join(ROOT, "examples", "sample-mod"), package)
    shutil.copy(os.path.join(ROOT, "build", "windows", "Setup.exe"), package)
    shutil.copy(os.path.join(ROOT, "build", "windows", "tests", "e2e", "impbig.exe"), package)
    os.makedirs(IMAGES, exist_ok=True)

    desktop = ["explorer", "/desktop=%s,800x600" % DESKTOP.split(" - ")[0], "Setup.exe"]

    wine.set_game({"32": {"Install Dir": ("REG_SZ", "C:\\Games\\Corvath 2005\\"), "Folder": ("REG_SZ", "Corvath 2005")}})
    setup = wine.run(desktop, cwd=package, background=True, name="about")
    box = await_window("About this MOD.")
    # The batch's console opens over the about box and waits at its PAUSE.
    console = await_window("Corvath 2005 Patch Installer")
    time.sleep(2)
    picture("batch-window.png")
    xdotool("mousemove", "300", "200", "click", "1")
    xdotool("key", "space")
    if not wait_for(lambda: window("Corvath 2005 Patch Installer") != console, 30):
        sys.exit("the batch did not end")
    picture("about-box.png", crop=box)
    press_ok(box)
    wine.stop()
    setup.wait(timeout=60)

    wine.set_game({})
    setup = wine.run(desktop, cwd=package, background=True, name="missing")
    box = await_window("Game not found")
    picture("game-not-found.png", crop=box)
    press_ok(box)
    box = await_window("Critical Error")
    picture("cant-continue.png", crop=box)
    press_ok(box)
    wine.stop()
    setup.wait(timeout=60)


if __name__ == "__main__":
    main()
