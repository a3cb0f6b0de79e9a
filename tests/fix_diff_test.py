#!/usr/bin/env python3
"""setupcheck --diff as authors use it: run from the root of a git repository on packages with the
mistakes authors make, its diff is taken by the real git apply and by the real patch -p1, and
either leaves each script byte for byte as setupcheck --fix writes it; a second --diff then has
nothing to print. The scripts keep their CR LF or LF line ends, their byte order mark, their
encoding and a last line without its line feed; the paths hold spaces and letters beyond ASCII."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from results import Results

MISTAKES = ("; {name} 1.2", "", "[Splash]", "{name}", "", " [UPDATE] ", "archives\\main.big\\", "", "[INSRT]",
            "data\\hud.dat", "menu.dat", "", "[INSERTC]", "textures\\grass.fsh", "", "[REBUILD]", "", "[info]",
            "{name} 1.2", "by J. Doe")
DATA = ("hud.dat", "menu.dat", "textures/grass.fsh")

# Each case: its name, and the packages of one repository, each a folder, the script's encoding,
# its line end, whether it starts with a byte order mark and whether its last line ends.
CASES = [
    ("a package at the root, CR LF", [("", "ascii", "\r\n", False, True)]),
    ("a folder with a space, LF, no line feed at the end", [("mods/green fields", "ascii", "\n", False, False)]),
    ("UTF-8 with its byte order mark, in a folder beyond ASCII", [("mods/café", "utf-8", "\r\n", True, True)]),
    ("a folder with a tab and a quote, which git quotes", [('mods/tab\tand "quote"', "ascii", "\n", False, True)]),
    ("ANSI, and two packages in one diff", [("a", "cp1252", "\n", False, True), ("b b", "utf-8", "\n", False, True)]),
]


def script_bytes(folder, encoding, end, mark, ended):
    name = os.path.basename(folder) or "Green Fields"
    text = end.join(line.format(name=name) for line in MISTAKES) + (end if ended else "")
    return (b"\xef\xbb\xbf" if mark else b"") + text.encode(encoding)


def write_packages(root, packages):
    scripts = {}
    for folder, encoding, end, mark, ended in packages:
        for data in DATA:
            os.makedirs(os.path.dirname(os.path.join(root, folder, "data", data)), exist_ok=True)
            open(os.path.join(root, folder, "data", data), "wb").close()
        path = os.path.join(folder, "setup.ini")
        scripts[path] = script_bytes(folder, encoding, end, mark, ended)
        with open(os.path.join(root, path), "wb") as script:
            script.write(scripts[path])
    return scripts


def read(root, path):
    with open(os.path.join(root, path), "rb") as file:
        return file.read()


def run(arguments, cwd, stdin=None):
    return subprocess.run(arguments, cwd=cwd, input=stdin, capture_output=True, timeout=60)


def check(setupcheck, packages, work):
    problems = []
    fixed_root, git_root, patch_root = (os.path.join(work, name) for name in ("fixed", "git", "patch"))
    for root in (fixed_root, git_root, patch_root):
        os.makedirs(root)
        scripts = write_packages(root, packages)
    paths = sorted(scripts)
    fixing = run([setupcheck, "--fix"] + paths, fixed_root)
    if fixing.returncode != 1:
        problems.append("--fix: exit %d, expected 1 for [INSERTC]: %r" % (fixing.returncode, fixing.stderr))
    expected = {path: read(fixed_root, path) for path in paths}
    for path in paths:
        if expected[path] == scripts[path]:
            problems.append("%s: --fix changed nothing" % path)
    run(["git", "init", "-q"], git_root)
    diff = run([setupcheck, "--diff"] + paths, git_root)
    if diff.returncode != 1 or not diff.stdout.startswith(b"--- "):
        problems.append("--diff: exit %d, %r" % (diff.returncode, diff.stdout[:200] + diff.stderr[:300]))
    if any(read(git_root, path) != scripts[path] for path in paths):
        problems.append("--diff changed a script")
    applied = run(["git", "apply", "-"], git_root, diff.stdout)
    if applied.returncode != 0:
        problems.append("git apply: exit %d: %r" % (applied.returncode, applied.stderr))
    patched = run(["patch", "-p1", "--batch", "--quiet"], patch_root, diff.stdout)
    if patched.returncode != 0:
        problems.append("patch -p1: exit %d: %r" % (patched.returncode, patched.stdout + patched.stderr))
    for root, tool in ((git_root, "git apply"), (patch_root, "patch -p1")):
        for path in paths:
            if read(root, path) != expected[path]:
                problems.append("%s: %s left %r, --fix wrote %r" % (path, tool, read(root, path), expected[path]))
        for name in os.listdir(root):
            if name.endswith((".orig", ".rej", ".partial")):
                problems.append("%s left %s" % (tool, name))
    again = run([setupcheck, "--diff"] + paths, git_root)
    if again.stdout:
        problems.append("a second --diff printed %r" % again.stdout[:300])
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--setupcheck", required=True)
    arguments = parser.parse_args()
    setupcheck = os.path.abspath(arguments.setupcheck)
    results = Results()
    for tool in ("git", "patch"):
        if shutil.which(tool) is None:
            raise SystemExit("fix_diff_test: no %s: install Debian's %s (scripts/install-deps)" % (tool, tool))
    environment_home = tempfile.mkdtemp(prefix="fix-diff-home-")
    os.environ.update({"HOME": environment_home, "GIT_CONFIG_NOSYSTEM": "1", "LC_ALL": "C.UTF-8"})
    try:
        for name, packages in CASES:
            with tempfile.TemporaryDirectory(prefix="fix-diff-") as work:
                results.add(name, check(setupcheck, packages, work))
    finally:
        shutil.rmtree(environment_home)
    return results.close()


if __name__ == "__main__":
    sys.exit(main())
