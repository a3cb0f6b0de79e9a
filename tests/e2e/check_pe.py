#!/usr/bin/env python3
"""Checks what Setup.exe and SetupCheck.exe carry: 32-bit console PEs that import only Windows'
own DLLs (Setup.exe none of the calls that only the checker makes), the nine-image MAINICON, the
version record and the manifest; and that a second clean build from the same sources gives the
same bytes."""
import argparse
import os
import re
import subprocess
import sys
import tempfile

# All known DLLs on Windows. shell32 is loaded at run time, once the DLL search is restricted:
# under Wine, its imports are looked for beside the program first as the process starts.
ALLOWED_DLLS = {"ADVAPI32.dll", "KERNEL32.dll", "msvcrt.dll", "ole32.dll", "USER32.dll"}
ICON_IMAGES = {(size, depth) for size in (48, 32, 16) for depth in (4, 8, 32)}
COMMON_STRINGS = {"ProductName": "Corvath 2005 Patch Installer", "CompanyName": "Corvath Portal"}
# Setup.exe travels inside every package: it carries no code it never runs.
SETUP_MAX_BYTES = 300000
# The Windows calls of the checker's own operations (console text, entries, listings, output
# files), which the installer never makes.
CHECKER_CALLS = {"CreateFileA", "FindNextFileW", "GetConsoleMode", "GetConsoleProcessList", "GetConsoleWindow",
                 "GetFileType", "GetStdHandle", "IsWindowVisible", "MoveFileExA", "WriteConsoleW"}
PROGRAMS = {
    "Setup.exe": ({"FileDescription": "Corvath 2005 Patch Installer"}, 'level="requireAdministrator"',
                  ["Microsoft.Windows.Common-Controls", "PerMonitorV2"]),
    "SetupCheck.exe": ({"FileDescription": "Corvath 2005 package script checker"}, 'level="asInvoker"', []),
}


def output(*command):
    return subprocess.run(command, check=True, capture_output=True).stdout


def imported_calls(headers):
    """The names of the functions that objdump -p's import tables list."""
    return set(re.findall(r"^\t[0-9a-f]+\t +\d+  (\S+)$", headers, re.MULTILINE))


def check_program(setup, objdump, project_version):
    name = os.path.basename(setup)
    strings, level, needs = PROGRAMS[name]
    strings = dict(COMMON_STRINGS, OriginalFilename=name, FileVersion=project_version + ".0", ProductVersion=project_version + ".0",
                   **strings)
    problems = []
    if name == "Setup.exe" and os.path.getsize(setup) > SETUP_MAX_BYTES:
        problems.append("%d bytes, more than %d" % (os.path.getsize(setup), SETUP_MAX_BYTES))
    headers = output(objdump, "-p", setup).decode()
    if "file format pei-i386" not in headers or "Subsystem\t\t00000003" not in headers:
        problems.append("not a 32-bit console PE")
    dlls = set(re.findall(r"DLL Name: (\S+)", headers))
    if not dlls <= ALLOWED_DLLS:
        problems.append("imports %s" % sorted(dlls - ALLOWED_DLLS))
    calls = imported_calls(headers)
    if name == "Setup.exe" and calls & CHECKER_CALLS:
        problems.append("imports the checker's calls %s" % sorted(calls & CHECKER_CALLS))
    if name == "SetupCheck.exe" and not CHECKER_CALLS <= calls:
        problems.append("lacks the checker's calls %s" % sorted(CHECKER_CALLS - calls))
    if "Time/Date\t\tThu Jan  1 00:00:00 1970" not in headers:
        problems.append("the link time stamp is set")

    with tempfile.TemporaryDirectory() as work:
        icon = os.path.join(work, "MAINICON.ico")
        with open(icon, "wb") as out:
            out.write(output("wrestool", "-x", "--type=group_icon", "--name=MAINICON", setup))
        images = {(int(w), int(d)) for w, d in re.findall(r"--width=(\d+) --height=\d+ --bit-depth=(\d+)",
                                                           output("icotool", "-l", icon).decode())}
        if images != ICON_IMAGES:
            problems.append("MAINICON holds %s" % sorted(images))

    version = output("wrestool", "-x", "--raw", "--type=16", setup).decode("utf-16-le", "replace")
    for key, value in strings.items():
        if not re.search(key + r"\W+" + re.escape(value), version):
            problems.append("version record lacks %s %s" % (key, value))

    manifest = output("wrestool", "-x", "--raw", "--type=24", setup).decode()
    for needed in [level, "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"] + needs:
        if needed not in manifest:
            problems.append("manifest lacks %s" % needed)
    return [name + ": " + problem for problem in problems]


def check_reproducible(setup, source):
    problems = []
    with tempfile.TemporaryDirectory() as again:
        build = os.path.join(again, "build")
        subprocess.run(["cmake", "-S", source, "-B", build, "-DCMAKE_BUILD_TYPE=MinSizeRel",
                        "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(source, "cmake", "mingw-i686.cmake")],
                       check=True, capture_output=True)
        subprocess.run(["cmake", "--build", build, "--target", "Setup", "-j", "8"], check=True, capture_output=True)
        with open(setup, "rb") as first, open(os.path.join(build, "Setup.exe"), "rb") as second:
            if first.read() != second.read():
                problems.append("a second clean build differs")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--setup", required=True)
    parser.add_argument("--setupcheck", required=True)
    parser.add_argument("--source", required=True, help="the source tree, for the second build")
    parser.add_argument("--version", required=True, help="the project's version, such as 1.0.0")
    parser.add_argument("--objdump", default="i686-w64-mingw32-objdump")
    arguments = parser.parse_args()
    problems = (check_program(arguments.setup, arguments.objdump, arguments.version) +
                check_program(arguments.setupcheck, arguments.objdump, arguments.version) +
                check_reproducible(arguments.setup, arguments.source))
    for problem in problems:
        print("FAILED: " + problem)
    print("%d passed, %d failed" % (0 if problems else 1, 1 if problems else 0))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
