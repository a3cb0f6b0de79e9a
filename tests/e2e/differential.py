#!/usr/bin/env python3
"""The checker on Linux and on Windows agree byte for byte, and with the installer.

The host setupcheck and SetupCheck.exe under Wine are given the same scripts: every ANSI byte from
0x80 in an about text and in a file name, code points of every UTF-8 length in both, and one text
in both encodings. Their output (--about for an about text, --batch for a name) and their exit
codes must be equal. For some of them Setup.exe runs too: its about box must hold the bytes that
--about -o FILE writes, and the batch that ran must equal both.
"""
import argparse
import glob
import itertools
import json
import os
import re
import shlex
import shutil
import subprocess
import sys

from results import Results
from wine import boxes_in, fresh_wine, utf8_conversions, wait_for


GAME_DIR = "C:\\Games\\Corvath 2005\\"
UPDATE = b"[UPDATE]\r\narchives\\main.big\r\n"
# Code points of one to four bytes in UTF-8: in both code pages, in 1252 only, a C1 control that
# 1252 maps one to one, in neither, and beyond U+FFFF.
CHARACTERS = ["A", "\u00e9", "\u00df", "\u00c4", "\u0081", "\u009d", "\u20ac", "\u2022", "\u03a9", "\u4e2d",
              "\U0001f600", "\U00010348"]
TEXT = "Fu\u00dfball \u00e0 la \u00e9t\u00e9, 5 \u20ac"
NAME = "Fu\u00dfball_\u00e9t\u00e9.dat"


class Case:
    def __init__(self, name, script, about, setup=False, data=None, planted=(), verdict=None):
        self.name, self.script = name, script
        self.about = about    # compare --about, else --batch
        self.setup = setup    # Setup.exe runs it too
        self.data = data      # the name of the file in data\ that the script inserts, or None
        self.planted = planted  # entries beside the script, a folder where the name ends with "/"
        self.verdict = verdict  # the exit code that both must give, when it is known


def about_case(name, text, setup=False):
    return Case("about text with " + name, b"[INFO]\r\n" + text + b"\r\n", True, setup)


def name_case(name, file_name, setup=False):
    """file_name, in UTF-8 when it is valid UTF-8, else in ANSI (1252), is in data\ when it has a name there."""
    try:
        data = file_name.decode("utf-8")
    except UnicodeDecodeError:
        try:
            data = file_name.decode("cp1252")
        except UnicodeDecodeError:
            data = None
    return Case("file name with " + name, UPDATE + b"[INSERT]\r\n" + file_name + b"\r\n[REBUILD]\r\n", False, setup,
                data)


def cases():
    # Setup.exe's box comes from Wine's relay trace, which cuts long strings: 32 bytes at a time.
    found = [about_case("bytes %02X to %02X" % (start, start + 31), bytes(range(start, start + 32)), True)
             for start in range(0x80, 0x100, 32)]
    found += [name_case("byte %02X" % byte, b"n" + bytes([byte]) + b".dat", byte in (0x81, 0xC4, 0xE9))
              for byte in range(0x80, 0x100)]
    for character in CHARACTERS:
        encoded = b"A" + character.encode("utf-8") + b"B"
        found.append(about_case("U+%04X" % ord(character), encoded, character in ("\u0081", "\U0001f600")))
        found.append(name_case("U+%04X" % ord(character), encoded + b".dat", character == "\u00df"))
    for label, encoding, prefix in (("UTF-8", "utf-8", b""), ("UTF-8 with a byte order mark", "utf-8", b"\xef\xbb\xbf"),
                                    ("ANSI", "cp1252", b"")):
        script = (prefix + UPDATE + b"[INSERT]\r\n" + NAME.encode(encoding) + b"\r\n[REBUILD]\r\n\r\n[INFO]\r\n" +
                  TEXT.encode(encoding) + b"\r\n")
        found.append(Case("one text in " + label, script, True, True, NAME))
        found.append(Case("one text in %s, its batch" % label, script, False, data=NAME))
    # What the installer refuses as a whole package or as names Windows would alter: the same
    # verdict on both systems.
    insert = UPDATE + b"[INSERT]\r\nhud.dat\r\n[REBUILD]\r\n"
    about = b"[INFO]\r\n" + b"a" * 63 + b"\r\n"
    found += [Case("an inserted file in data", insert, False, data="hud.dat", verdict=0),
              Case("an inserted file missing from data", insert, False, verdict=1),
              Case("a file name that ends with a dot", UPDATE + b"[INSERT]\r\nhud.dat.\r\n", False, data="hud.dat",
                   verdict=1),
              Case("a target whose parts are only dots", b"[UPDATE]\r\na\\...\\x.big\r\n[REBUILD]\r\n", False,
                   verdict=1),
              Case("a file name that names the console", UPDATE + b"[INSERT]\r\nCONOUT$\r\n", False, verdict=1),
              Case("an about text of 1 MiB", about + (b"a" * 63 + b"\r\n") * 16383, True, verdict=0),
              Case("an about text past 1 MiB", about + (b"a" * 63 + b"\r\n") * 16384, True, verdict=1),
              Case("impbig.bat beside the script", insert, False, data="hud.dat", planted=["impbig.bat"], verdict=1),
              Case("a folder impbig.cmd beside the script", insert, False, data="hud.dat", planted=["impbig.cmd/"],
                   verdict=1),
              Case("impbig without an extension beside the script", insert, False, data="hud.dat",
                   planted=["impbig"], verdict=0),
              # An ANSI script (its about text holds \xE9, which is no UTF-8) whose name's bytes read
              # as UTF-8 too: the name is \xC4\xA3.dat in 1252, which data holds.
              Case("an ANSI name whose bytes read as UTF-8 too",
                   UPDATE + b"[INSERT]\r\n\xc4\xa3.dat\r\n[REBUILD]\r\n\r\n[INFO]\r\ncaf\xe9\r\n", False, True,
                   data=b"\xc4\xa3.dat".decode("cp1252"), verdict=0)]
    return found


def arguments(case):
    return ["--about"] if case.about else ["--batch", "--install-dir", GAME_DIR]


def run_host(host, folder, case):
    with open(os.path.join(folder, "host.out"), "wb") as out:
        code = subprocess.run([host] + arguments(case) + ["setup.ini"], cwd=folder, stdin=subprocess.DEVNULL,
                              stdout=out, stderr=subprocess.DEVNULL).returncode
    with open(os.path.join(folder, "host.out"), "rb") as out:
        return code, out.read()


def box_bytes(host, folder):
    """The exact bytes of the about box, as setupcheck --about -o writes them."""
    subprocess.run([host, "--about", "-o", "about.bin", "setup.ini"], cwd=folder, stdin=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return read(os.path.join(folder, "about.bin")) or b""


def run_windows(wine, folder, case):
    code = wine.run(["SetupCheck.exe"] + arguments(case) + ["setup.ini"], cwd=folder, name="check")
    return code, wine.output("check")[0]


def run_setup(wine, folder, case, expected):
    """Setup.exe on the same script: its about box, or the batch that ran, must be expected."""
    code = wine.run(["Setup.exe"], cwd=folder, relay=True, name="setup")
    boxes = boxes_in(wine.output("setup")[1])
    if case.about:
        about = [text.encode("latin-1") for style, caption, text in boxes if caption == "About this MOD."]
        return [] if code == 0 and about == [expected] else ["Setup.exe (exit %d) showed %r" % (code, boxes)]
    if not expected:
        return [] if code == 1 and boxes and "setup.bat can't be written" in boxes[0][2] else \
            ["Setup.exe (exit %d) showed %r where the checker refused the script" % (code, boxes)]
    seen = os.path.join(folder, "setup.bat.seen")
    wait_for(lambda: not os.path.exists(os.path.join(folder, "setup.bat")), 60)
    ran = open(seen, "rb").read() if os.path.exists(seen) else None
    return [] if code == 0 and ran == expected else ["Setup.exe (exit %d) ran the batch %r" % (code, ran)]


def as_windows(said):
    """The Linux checker's messages as SetupCheck.exe words them: each names itself by its file."""
    return re.sub(r"^setupcheck: ", "SetupCheck: ", said, flags=re.M)


def read(path):
    """The bytes of the file at path, or None when there is none."""
    if not os.path.exists(path):
        return None
    with open(path, "rb") as file:
        return file.read()


def check_files(wine, host, folder):
    """--init lists the data folder alike on both systems, and --batch -o FILE puts in place of an
    older FILE what --batch prints, beside partial files of earlier runs."""
    for name in ("hud.dat", "Sub/menu.dat", "Sub/tex.fsh", "my file.dat"):
        os.makedirs(os.path.dirname(os.path.join(folder, "data", name)), exist_ok=True)
        open(os.path.join(folder, "data", name), "w").close()
    problems = []
    init = ["--init", "archives\\main.big", "--compress", "*.FSH", "-o", "made.ini"]
    code = wine.run(["SetupCheck.exe"] + init, cwd=folder, name="init")
    made_on_windows = read(os.path.join(folder, "made.ini"))
    if made_on_windows is not None:
        os.remove(os.path.join(folder, "made.ini"))
    subprocess.run([host] + init, cwd=folder, check=True)
    if code != 0 or read(os.path.join(folder, "made.ini")) != made_on_windows:
        problems.append("SetupCheck.exe --init (exit %d) wrote %r" % (code, made_on_windows))
    with open(os.path.join(folder, "out.bat"), "wb") as old:
        old.write(b"old")
    # What earlier runs left beside it is left as it is.
    stale = ["out.bat.partial", "out.bat.partial1"]
    for name in stale:
        with open(os.path.join(folder, name), "wb") as partial:
            partial.write(b"stale")
    code = wine.run(["SetupCheck.exe", "--batch", "-o", "out.bat", "made.ini"], cwd=folder, name="out")
    wine.run(["SetupCheck.exe", "--batch", "made.ini"], cwd=folder, name="printed")
    written = read(os.path.join(folder, "out.bat"))
    if code != 0 or written != wine.output("printed")[0] or b"impbig /r" not in written:
        problems.append("SetupCheck.exe --batch -o (exit %d) wrote %r" % (code, written))
    if [name for name in os.listdir(folder) if "partial" in name and name not in stale]:
        problems.append("a partial file is left behind")
    problems += ["%s became %r" % (name, read(os.path.join(folder, name))) for name in stale
                 if read(os.path.join(folder, name)) != b"stale"]
    return problems


def check_json(wine, host, folder):
    """--format json gives the same document on both systems, each message there, with the
    conversion to UTF-8 called as Windows takes it."""
    with open(os.path.join(folder, "setup.ini"), "wb") as script:
        script.write(b"[UPDATE]\r\nm\xe9%.big\r\n[REBUILD]\r\n")
    with open(os.path.join(folder, "host.json"), "wb") as out:
        subprocess.run([host, "--format", "json", "setup.ini"], cwd=folder, stdout=out, check=True)
    code = wine.run(["SetupCheck.exe", "--format", "json", "setup.ini"], cwd=folder, relay=True, name="json")
    printed, trace = wine.output("json")
    problems = []
    document = json.loads(printed.decode("utf-8")) if code == 0 and printed else {}
    messages = [d["message"] for d in document.get("diagnostics", [])]
    if printed != read(os.path.join(folder, "host.json")) or not messages or not all(messages):
        problems.append("SetupCheck.exe --format json (exit %d) printed %r" % (code, printed))
    calls = utf8_conversions(trace)
    if not calls:
        problems.append("no conversion to UTF-8 in the trace")
    problems += ["WideCharToMultiByte(CP_UTF8) of %r with %s: Windows refuses it" % call for call in calls if call[1]]
    return problems


def check_explain_and_sarif(wine, host, folder):
    """--explain (a section with a letter beyond ASCII) and --format sarif print the same bytes on
    both systems: the guide's sections are built into SetupCheck.exe too."""
    with open(os.path.join(folder, "setup.ini"), "wb") as script:
        script.write(b"[UPDATE]\r\nmain.big\r\n[INSERT]\r\nhud.dat\r\n\r\nmenu.dat\r\n[insert]\r\n")
    problems = []
    for name, options in (("explain", ["--explain", "oem-unwritable"]), ("sarif", ["--format", "sarif", "setup.ini"])):
        expected = subprocess.run([host] + options, cwd=folder, capture_output=True)
        code = wine.run(["SetupCheck.exe"] + options, cwd=folder, name=name)
        printed = wine.output(name)[0]
        if (code, printed) != (expected.returncode, expected.stdout) or not printed:
            problems.append("SetupCheck.exe %s (exit %d) printed %r" % (" ".join(options), code, printed[:300]))
    return problems


def check_large_input(wine, host, folder):
    """A script of 3 MB on standard input is checked, and its batch printed, as on Linux: it is
    held in a scratch file in the user's temporary folder, which is gone at the end."""
    with open(os.path.join(folder, "big.ini"), "wb") as script:
        script.write(b"[UPDATE]\r\nmain.big\r\n[INSERT]\r\n" +
                     b"".join(b"textures\\kit_%07d.fsh\r\n" % i for i in range(120000)) + b"[REBUILD]\r\n")
    temporary = [path for path in glob.glob(os.path.join(wine.drive_c, "users", "*", "Temp")) if os.path.isdir(path)]
    before = {name for path in temporary for name in os.listdir(path)}
    with open(os.path.join(folder, "big.ini"), "rb") as given:
        expected = subprocess.run([host, "--batch", "-"], cwd=folder, stdin=given, capture_output=True)
    code = wine.run(["SetupCheck.exe", "--batch", "-"], cwd=folder, stdin=os.path.join(folder, "big.ini"), name="input")
    printed = wine.output("input")[0]
    problems = []
    if (code, printed) != (expected.returncode, expected.stdout) or len(printed) < 3000000:
        problems.append("SetupCheck.exe --batch - (exit %d) printed %d bytes, setupcheck (exit %d) %d" %
                        (code, len(printed), expected.returncode, len(expected.stdout)))
    if not temporary:
        problems.append("no temporary folder under %s" % os.path.join(wine.drive_c, "users"))
    left = {name for path in temporary for name in os.listdir(path)} - before
    if left:
        problems.append("left in the temporary folder: %r" % sorted(left))
    return problems


def check_unicode(wine, host, folder):
    """SetupCheck.exe never takes a path or a game folder for one of similar letters, and says
    what the Linux checker says, in UTF-8, where its output is redirected."""
    problems = []
    for name, target in (("\u03a9mod", "omega.big"), ("Omod", "o.big")):
        os.makedirs(os.path.join(folder, name, "data"))
        with open(os.path.join(folder, name, "setup.ini"), "w") as script:
            script.write("[UPDATE]\r\n%s\r\n[REBUILD]\r\n" % target)
    runs = [["--batch", "\u03a9mod\\setup.ini"], ["--batch", "--install-dir", "C:\\Games\\\u03a9mega\\", "Omod/setup.ini"],
            ["--batch", "--data", "\u03a9mod\\data", "Omod/setup.ini"]]
    for arguments in runs:
        code = wine.run(["SetupCheck.exe"] + arguments, cwd=folder, name="unicode")
        printed, said = wine.output("unicode")
        if code != 2 or printed:
            problems.append("SetupCheck.exe %r (exit %d) printed %r" % (arguments, code, printed))
        if "--install-dir" in arguments:
            with open(os.path.join(folder, "host.err"), "wb") as err:
                hosted = subprocess.run([host] + arguments, cwd=folder, stdout=subprocess.DEVNULL, stderr=err).returncode
            if hosted != code or as_windows(read(os.path.join(folder, "host.err")).decode()) != said:
                problems.append("setupcheck (exit %d) said %r,\n  SetupCheck.exe %r" %
                                (hosted, read(os.path.join(folder, "host.err")), said))
            if "setup.bat can't be written." not in said:
                problems.append("SetupCheck.exe gave no installer's verdict: %r" % said)
        elif "ANSI code page lacks" not in said:
            problems.append("SetupCheck.exe %r said %r" % (arguments, said))
    # Diagnostics that quote non-ASCII names, redirected: UTF-8 on both systems.
    with open(os.path.join(folder, "Omod", "setup.ini"), "wb") as script:
        script.write("[UPDATE]\r\nmain.big\r\n[INSERT]\r\nStra\u00dfe_caf\u00e9.dat\r\n[REBUILD]\r\n".encode("cp1252"))
    with open(os.path.join(folder, "host.err"), "wb") as err:
        subprocess.run([host, "Omod/setup.ini"], cwd=folder, stderr=err)
    wine.run(["SetupCheck.exe", "Omod/setup.ini"], cwd=folder, name="utf8")
    said = wine.output("utf8")[1]
    if "'Stra\u00dfe_caf\u00e9.dat' is not in the data folder" not in said or \
            said != read(os.path.join(folder, "host.err")).decode():
        problems.append("the diagnostics on Windows %r,\n  on Linux %r" % (said, read(os.path.join(folder, "host.err"))))
    return problems


def check_names(wine, _host, folder):
    """/? and -h show the help, as Windows' own programs do, and the usage and the messages name
    the program by its file's name without the extension, whatever the file is called."""
    problems = []
    shutil.copy(os.path.join(folder, "SetupCheck.exe"), os.path.join(folder, "Pr\u00fcfer.exe"))
    for program, name in (("SetupCheck.exe", "SetupCheck"), ("Pr\u00fcfer.exe", "Pr\u00fcfer")):
        for arguments in (["/?"], ["-h"]):
            code = wine.run([program] + arguments, cwd=folder, name="names")
            printed = wine.output("names")[0].decode("utf-8", "replace").replace("\r\n", "\n")
            if code != 0 or not printed.startswith("Usage: %s [OPTIONS] [FILE...]\n" % name):
                problems.append("%s %s (exit %d) printed %r" % (program, " ".join(arguments), code, printed[:200]))
        code = wine.run([program, "missing.ini"], cwd=folder, name="names")
        said = wine.output("names")[1]
        if code != 2 or said != "%s: missing.ini: can't be read: No such file or directory\n" % name:
            problems.append("%s missing.ini (exit %d) said %r" % (program, code, said))
        code = wine.run([program, "--bogus"], cwd=folder, name="names")
        said = wine.output("names")[1].replace("\r\n", "\n")  # said before standard error is made binary
        if code != 2 or said != "%s: unknown option --bogus\nTry '%s --help'.\n" % (name, name):
            problems.append("%s --bogus (exit %d) said %r" % (program, code, said))
    return problems


def check_init_links(wine, host, folder):
    """--init enters no folder that is a link, on either system: both give the same script."""
    os.makedirs(os.path.join(folder, "data", "sub"))
    open(os.path.join(folder, "data", "sub", "a.dat"), "w").close()
    os.symlink("..", os.path.join(folder, "data", "sub", "loop"))
    init = ["--init", "main.big"]
    with open(os.path.join(folder, "host.ini"), "wb") as out:
        hosted = subprocess.run([host] + init, cwd=folder, stdout=out).returncode
    code = wine.run(["SetupCheck.exe"] + init, cwd=folder, name="links")
    made = wine.output("links")[0]
    if code != hosted or made != read(os.path.join(folder, "host.ini")) or b"loop" in made:
        return ["SetupCheck.exe --init (exit %d) wrote %r,\n  setupcheck (exit %d) %r" %
                (code, made, hosted, read(os.path.join(folder, "host.ini")))]
    return []


def check_folder_for_file(wine, host, folder):
    """A folder of the data folder is not taken for the file of its name: both systems say it is
    missing, with the same words."""
    os.makedirs(os.path.join(folder, "data", "x.dat"))
    open(os.path.join(folder, "data", "x.dat", "y.dat"), "w").close()
    with open(os.path.join(folder, "setup.ini"), "w") as script:
        script.write("[UPDATE]\r\nmain.big\r\n[INSERT]\r\nx.dat\r\n[REBUILD]\r\n")
    with open(os.path.join(folder, "host.err"), "wb") as err:
        hosted = subprocess.run([host, "setup.ini"], cwd=folder, stderr=err).returncode
    code = wine.run(["SetupCheck.exe", "setup.ini"], cwd=folder, name="folder")
    said = wine.output("folder")[1]
    if code != hosted or said != read(os.path.join(folder, "host.err")).decode() or "[missing-data-file]" not in said:
        return ["SetupCheck.exe (exit %d) said %r,\n  setupcheck (exit %d) %r" %
                (code, said, hosted, read(os.path.join(folder, "host.err")))]
    return []


def check_backslash_path(wine, host, folder):
    """A script named mymod\\setup.ini has its data folder mymod\\data on both systems: the data
    files are checked (an error for the one missing), with no note that there is no data folder."""
    os.makedirs(os.path.join(folder, "mymod", "data"))
    open(os.path.join(folder, "mymod", "data", "hud.dat"), "w").close()
    with open(os.path.join(folder, "mymod", "setup.ini"), "wb") as script:
        script.write(UPDATE + b"[INSERT]\r\nhud.dat\r\nmenu.dat\r\n[REBUILD]\r\n")
    run = ["mymod\\setup.ini"]
    with open(os.path.join(folder, "host.err"), "wb") as err:
        hosted = subprocess.run([host] + run, cwd=folder, stdout=subprocess.DEVNULL, stderr=err).returncode
    code = wine.run(["SetupCheck.exe"] + run, cwd=folder, name="backslash")
    said, host_said = wine.output("backslash")[1], read(os.path.join(folder, "host.err")).decode()
    expected = "mymod\\setup.ini:5:1: error: 'menu.dat' is not in the data folder 'mymod\\data' [missing-data-file]\n"
    if (code, said) != (hosted, host_said) or said != expected:
        return ["SetupCheck.exe mymod\\setup.ini (exit %d) said %r,\n  setupcheck (exit %d) %r" %
                (code, said, hosted, host_said)]
    return []


def check_output_link(wine, host, folder):
    """--batch -o onto a link, to a file or to nothing, is refused as the Linux checker refuses it,
    and what the link leads to is unchanged: Wine shows a Unix link as the file it leads to, and
    hides one that leads nowhere."""
    with open(os.path.join(folder, "setup.ini"), "wb") as script:
        script.write(b"[UPDATE]\r\nmain.big\r\n[REBUILD]\r\n")
    problems = []
    for number, kind in enumerate(("a file", "nothing")):
        output = "out%d.bat" % number
        target = os.path.join(os.path.dirname(folder), "links-target%d.bat" % number)
        if kind == "a file":
            with open(target, "wb") as elsewhere:
                elsewhere.write(b"ECHO elsewhere\r\n")
        os.symlink(target, os.path.join(folder, output))
        before = os.stat(target) if kind == "a file" else None
        run = ["--batch", "-o", output, "setup.ini"]
        with open(os.path.join(folder, "host.err"), "wb") as err:
            hosted = subprocess.run([host] + run, cwd=folder, stdout=subprocess.DEVNULL, stderr=err).returncode
        code = wine.run(["SetupCheck.exe"] + run, cwd=folder, name="output-link")
        said, host_said = wine.output("output-link")[1], as_windows(read(os.path.join(folder, "host.err")).decode())
        if hosted == 0 or code != hosted or said != host_said:
            problems.append("SetupCheck.exe -o onto a link to %s (exit %d) said %r,\n  setupcheck (exit %d) %r" %
                            (kind, code, said, hosted, host_said))
        if kind == "a file":
            after = os.stat(target)
            if read(target) != b"ECHO elsewhere\r\n" or (after.st_mtime_ns, after.st_ino) != (before.st_mtime_ns,
                                                                                             before.st_ino):
                problems.append("what %s leads to changed: %r" % (output, read(target)))
        elif os.path.lexists(target):
            problems.append("%s made what it leads to" % output)
        if not os.path.islink(os.path.join(folder, output)):
            problems.append("the link %s was replaced" % output)
    return problems


TERMINALS = itertools.count()


def in_a_terminal(wine, folder, command):
    """Runs command in a Unix terminal of its own, which Wine makes the program's console (tmux
    gives the terminal); returns what the terminal showed once it ended or asked for Enter."""
    # A server of its own for each run, on a socket that no other tmux uses.
    server = ["tmux", "-u", "-L", "setupcheck-%d-%d" % (os.getpid(), next(TERMINALS))]
    environment = " ".join("%s=%s" % (name, shlex.quote(wine.env[name])) for name in ("WINEPREFIX", "WINEDEBUG"))
    # The terminal is UTF-8, whatever the locale of the run, so that it shows every letter.
    shell = "cd %s && env LC_ALL=C.UTF-8 %s %s; echo EXIT=$?; sleep 60" % (shlex.quote(folder), environment,
                                                            " ".join(map(shlex.quote, command)))
    subprocess.run(server + ["new-session", "-d", "-x", "200", "-y", "50", shell], check=True)

    def screen():
        return subprocess.run(server + ["capture-pane", "-p"], capture_output=True, encoding="utf-8",
                              errors="replace").stdout
    try:
        wait_for(lambda: "EXIT=" in screen() or "Press Enter" in screen(), 30)
        return screen()
    finally:
        subprocess.run(server + ["kill-server"], capture_output=True)


def in_a_window(wine, folder, arguments):
    """Starts SetupCheck.exe with arguments as Explorer does, in a console window of its own on a
    display (Xvfb); returns whether it still ran 10 s after its window was shown, and its exit code
    once Enter was pressed in the window (None when it did not end). The prefix's processes of
    other runs end first: a desktop made without a display would show no window."""
    wine.wait()
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-screen", "0", "1024x768x24"],
                            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    display = ":" + os.read(read, 32).decode().strip()
    os.close(read)
    environment = dict(wine.env, DISPLAY=display)

    def window():
        found = subprocess.run(["xdotool", "search", "--name", "SetupCheck"], env=environment, capture_output=True,
                               text=True).stdout.split()
        return found[0] if found else None
    program = subprocess.Popen(["wine", "start", "/wait", "SetupCheck.exe"] + arguments, cwd=folder, env=environment,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for(lambda: program.poll() is not None or window(), 60)
        # A check under load can take seconds: only a program still running well after that waits.
        wait_for(lambda: program.poll() is not None, 10)
        waited = program.poll() is None
        if waited and window():
            subprocess.run(["xdotool", "key", "--window", window(), "Return"], env=environment, capture_output=True)
        wait_for(lambda: program.poll() is not None, 30)
        return waited, program.poll()
    finally:
        if program.poll() is None:
            program.kill()
        xvfb.terminate()
        xvfb.wait()
        wine.wait()


def check_console(wine, _host, folder):
    """SetupCheck.exe waits for Enter before its window closes only when double-clicked: started as
    Explorer starts it, in a console window of its own, with no argument. Typed in a Unix terminal
    under Wine (with or without an argument), from cmd, or given a file, it ends at once."""
    with open(os.path.join(folder, "setup.ini"), "w") as script:
        script.write("[INFO]\r\nx\r\n")
    problems = []
    for label, command in (("in a Unix terminal with no argument", ["wine", "SetupCheck.exe"]),
                           ("in a Unix terminal with a file", ["wine", "SetupCheck.exe", "setup.ini"]),
                           ("from cmd", ["wine", "cmd", "/c", "SetupCheck.exe"])):
        shown = in_a_terminal(wine, folder, command)
        if "EXIT=0" not in shown or "Press Enter" in shown:
            problems.append("%s it waited: %r" % (label, shown))
    waited, code = in_a_window(wine, folder, [])
    if not waited or code != 0:
        problems.append("double-clicked it %s, and ended with %r after Enter" % ("waited" if waited else "did not wait",
                                                                                 code))
    waited, code = in_a_window(wine, folder, ["setup.ini"])
    if waited or code != 0:
        problems.append("in a window of its own with a file it %s (exit %r)" % ("waited" if waited else "ended", code))
    return problems


def check_console_letters(wine, _host, folder):
    """A diagnostic that quotes letters beyond ASCII, from an ANSI script, shows them in a real
    Windows console: the Unix terminal that Wine makes the program's console."""
    os.makedirs(os.path.join(folder, "data"))
    with open(os.path.join(folder, "setup.ini"), "wb") as script:
        script.write("[UPDATE]\r\nmain.big\r\n[INSERT]\r\nStra\u00dfe_caf\u00e9.dat\r\n[REBUILD]\r\n".encode("cp1252"))
    shown = in_a_terminal(wine, folder, ["wine", "SetupCheck.exe", "setup.ini"])
    expected = "setup.ini:4:1: error: 'Stra\u00dfe_caf\u00e9.dat' is not in the data folder 'data' [missing-data-file]"
    return [] if expected in shown and "EXIT=1" in shown else ["the console showed %r" % shown.rstrip()]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host-setupcheck", required=True, help="setupcheck built for this system")
    parser.add_argument("--setupcheck", required=True, help="SetupCheck.exe")
    parser.add_argument("--setup", required=True, help="Setup.exe")
    parser.add_argument("--impbig", required=True, help="the stand-in impbig.exe")
    tools = parser.parse_args()
    if not os.path.exists(tools.host_setupcheck):
        print("FAILED: no host setupcheck at %s: build the host preset first" % tools.host_setupcheck)
        return 1

    results = Results()
    with fresh_wine("setup-differential-") as wine:
        wine.set_game({"32": {"Install Dir": ("REG_SZ", GAME_DIR), "Folder": ("REG_SZ", "Corvath 2005")}})
        for number, case in enumerate(cases()):
            folder = os.path.join(wine.drive_c, "cases", str(number))
            os.makedirs(os.path.join(folder, "data"))
            if case.data:
                open(os.path.join(folder, "data", case.data), "w").close()
            for name in case.planted:
                if name.endswith("/"):
                    os.makedirs(os.path.join(folder, name))
                else:
                    open(os.path.join(folder, name), "w").close()
            with open(os.path.join(folder, "setup.ini"), "wb") as script:
                script.write(case.script)
            shutil.copy(tools.setupcheck, os.path.join(folder, "SetupCheck.exe"))
            host, windows = run_host(tools.host_setupcheck, folder, case), run_windows(wine, folder, case)
            problems = [] if host == windows else ["setupcheck gave %r,\n  SetupCheck.exe %r" % (host, windows)]
            if case.verdict is not None and host[0] != case.verdict:
                problems.append("both gave exit %d, not %d" % (host[0], case.verdict))
            if case.setup and not problems:
                for tool in (tools.setup, tools.impbig):
                    shutil.copy(tool, folder)
                expected = b"" if host[0] != 0 else box_bytes(tools.host_setupcheck, folder) if case.about else host[1]
                problems = run_setup(wine, folder, case, expected)
            results.add(case.name, problems)
        folder = os.path.join(wine.drive_c, "cases", "files")
        os.makedirs(folder)
        shutil.copy(tools.setupcheck, os.path.join(folder, "SetupCheck.exe"))
        results.add("--init and --batch -o FILE", check_files(wine, tools.host_setupcheck, folder))
        results.add("--format json", check_json(wine, tools.host_setupcheck, folder))
        for name, title, check in (
                ("explain", "--explain and --format sarif", check_explain_and_sarif),
                ("input", "a script of 3 MB on standard input", check_large_input),
                ("unicode", "paths and game folders outside the ANSI code page", check_unicode),
                ("links", "--init enters no folder that is a link", check_init_links),
                ("folder", "a folder is not taken for the file of its name", check_folder_for_file),
                ("backslash", "a script named with \\ has its data folder beside it", check_backslash_path),
                ("output-link", "--batch -o onto a link, to a file or to nothing, is refused", check_output_link),
                ("names", "/? shows the help; the program is named by its file", check_names),
                ("console", "it waits for Enter only when double-clicked", check_console),
                ("letters", "a diagnostic beyond ASCII in a Windows console", check_console_letters)):
            folder = os.path.join(wine.drive_c, "cases", name)
            os.makedirs(folder)
            shutil.copy(tools.setupcheck, os.path.join(folder, "SetupCheck.exe"))
            results.add(title, check(wine, tools.host_setupcheck, folder))
    return results.close()


if __name__ == "__main__":
    sys.exit(main())
