#!/usr/bin/env python3
"""End-to-end tests of Setup.exe under Wine.

Each scenario gets a fresh package folder in one Wine prefix made for this run, the game's key
written with the real reg.exe, and a stand-in impbig.exe that records the arguments it receives.
Message boxes and the shell launch are read from Wine's relay trace; with no display every box
returns at once, so a run completes unattended.
"""
import argparse
import ntpath
import os
import re
import shutil
import subprocess
import sys
import threading

from results import Results
from wine import STRING, boxes_in, fresh_wine, launches_in, unescape, utf8_conversions, wait_for


GAME_DIR = "C:\\Games\\Corvath 2005\\"

BANNER = ("Corvath 2005 Patch Installer\n\nPlease wait working...\n\nCorvath 2005 Patch Installer\n"
          "Version 1.0\nGet the latest version at:\nwww.corvath-portal.example\n")

ERROR, WARNING, INFORMATION = 0x10, 0x30, 0x40
GAME_NOT_FOUND = (ERROR, "Game not found",
                  "Corvath 2005 not found.\nPlease install the game first and then run again this installer.")
IMPBIG_NOT_FOUND = (ERROR, "Critical Error", "impbig.exe not found.\nPlease make sure that the file impbig.exe "
                                             "is in the same folder with the installer.")
SCRIPT_NOT_FOUND = (ERROR, "Critical Error", "setup.ini file not found.\nInstallation can't continue.")
SCRIPT_UNREADABLE = (ERROR, "Critical Error", "setup.ini file can't be read.\nInstallation can't continue.")
BATCH_UNWRITABLE = (ERROR, "Critical Error", "setup.bat can't be written.\nInstallation can't continue.")
CANT_CONTINUE = (ERROR, "Critical Error", "The installation can't continue.")
CANT_START = (ERROR, "Critical Error", "setup.bat can't be started.\nInstallation can't continue.")
SCRIPT_ERROR = (ERROR, "Critical Error", "Error in setup.ini file.")


def shadowed(tool):
    return (ERROR, "Critical Error", tool + " would run in place of impbig.exe.\nDelete " + tool +
            ", or unpack the package again into an empty folder.")


def missing_data_file(name):
    return (ERROR, "Critical Error", "data\\" + name + " is missing from this package.\nUnpack the package again into "
                                     "an empty folder, or get a complete copy from its author.")


# What a box says of a game file that can't be changed, and what to do, by the problem found.
GAME_FILE_PROBLEMS = {
    "in use": " is in use by another program.\nClose Corvath 2005 and run this installer again.",
    "read-only": " is read-only.\nClear Read-only in the file's Properties, then run this installer again.",
    "folder": " is a folder, not a game file.\nAsk the package's author for a corrected package.",
    "refused": " can't be changed.\nCheck that the game's folder is on a drive that may be written and that no "
               "program protects it, then run this installer again.",
}


def game_file_box(path, problem):
    """The box for a game file that can't be changed: problem is a key of GAME_FILE_PROBLEMS."""
    return (ERROR, "Critical Error", path + GAME_FILE_PROBLEMS[problem])


def possible_line(number):
    return (WARNING, "Line number", "Possible line :%d" % number)

# What setup.bat's security descriptor must grant, as GetAce reads it: full access for SYSTEM and
# the Administrators group, reading for Users and for whoever owns the file, nothing inherited.
FILE_ALL_ACCESS, FILE_GENERIC_READ = 0x001F01FF, 0x00120089
BATCH_SECURITY = ["valid", "protected", "allow %08x S-1-5-18" % FILE_ALL_ACCESS,
                  "allow %08x S-1-5-32-544" % FILE_ALL_ACCESS, "allow %08x S-1-5-32-545" % FILE_GENERIC_READ,
                  "allow %08x S-1-3-4" % FILE_GENERIC_READ]
CREATE_NEW = 1

# Where Wine keeps the system's PATHEXT.
ENVIRONMENT_KEY = r"HKLM\System\CurrentControlSet\Control\Session Manager\Environment"

# A DLL that Setup.exe loads on demand once it shows a box: Wine is made to load it as Windows
# does, from beside the program first. The canary is built under its name and planted under the
# name of every DLL that Setup.exe loads, which Wine loads in its default order.
CANARY_DLL = "uxtheme"
CANARY = CANARY_DLL + ".dll"
LOADED = re.compile(r'^(?:([0-9a-f]+):)?[0-9a-f]+:trace:loaddll:\w+ Loaded L"((?:[^"\\]|\\.)*)" at [0-9A-F]+: (\w+)',
                    re.M)
DESCRIPTOR_CALL = re.compile(r"Call advapi32\.ConvertStringSecurityDescriptorToSecurityDescriptorA\(" + STRING +
                             r",00000001,[0-9a-f]+,0+\) ret=[0-9a-f]+\n(?:[0-9a-f]+:)?[0-9a-f]+:Ret  advapi32\."
                             r"ConvertStringSecurityDescriptorToSecurityDescriptorA\(\) retval=00000001")
BATCH_CREATE = re.compile(r'Call KERNEL32\.CreateFileW\([0-9a-f]+ L"setup\.bat\.partial",([0-9a-f]+),([0-9a-f]+),'
                          r'([0-9a-f]+),([0-9a-f]+),')
# The batch is written, renamed and deleted through one handle that shares nothing.
GENERIC_WRITE, DELETE = 0x40000000, 0x00010000

TYPICAL_DATA = ["hud.dat", "menu.dat", "textures.dat"]
TYPICAL_SCRIPT = ("[SPLASH]\r\nSample MOD\r\n\r\n[UPDATE]\r\narchives\\main.big\r\n\r\n[INSERT]\r\nhud.dat\r\n"
                  "menu.dat\r\n\r\n[INSERTCOM]\r\ntextures.dat\r\n\r\n[REBUILD]\r\n\r\n[INFO]\r\nSample MOD 1.0\r\n")


def typical_calls(game_dir=GAME_DIR):
    target = game_dir + "archives\\main.big"
    return [["/i", target, "hud.dat", "data\\hud.dat"], ["/i", target, "menu.dat", "data\\menu.dat"],
            ["/i", target, "textures.dat", "data\\textures.dat", "/c"], ["/r", target]]


def game(install_dir=GAME_DIR, folder="Corvath 2005", kind="REG_SZ", view="32"):
    values = {}
    if install_dir is not None:
        values["Install Dir"] = (kind, install_dir)
    if folder is not None:
        values["Folder"] = ("REG_SZ", folder)
    return {view: values}


class Scenario:
    def __init__(self, name, registry=None, script=TYPICAL_SCRIPT, impbig=True, boxes=(), launched=False,
                 exit_code=1, calls=None, hold=None, batch_left=False, folders=(), checked=False, drive=None,
                 old_tool=False, old_batch=None, planted=(), disabled=(), linked_batch=False, utf8=False,
                 batch_link=None, linked_folder=False, data=None, game_files=None, pathext_unset=False,
                 about_bytes=0, grab=None, planted_at_rename=None):
        self.name = name
        self.registry = game() if registry is None else registry
        self.script = script            # None: no setup.ini
        self.impbig = impbig            # False: no impbig.exe
        self.folders = folders          # names made as folders instead of files
        self.boxes = list(boxes)
        self.launched = launched
        self.exit_code = exit_code
        self.calls = calls              # what impbig.exe must receive, for a launched batch
        self.hold = hold                # a file another process holds open during the run
        self.batch_left = batch_left
        self.checked = checked          # SetupCheck.exe --batch must print the batch that ran
        self.drive = drive              # "full" or "read-only": the working folder is on such a drive
        self.old_tool = old_tool        # impbig.exe's times are 1970's, as some archives restore them
        self.old_batch = old_batch      # the name of a read-only setup.bat of other content left in the folder
        self.planted = planted          # names under which the stand-in impbig.exe is put beside the real one
        self.disabled = disabled        # programs that Wine can't load for this run, such as cmd.exe
        self.linked_batch = linked_batch  # a read-only setup.bat that is a hard link to a read-only file elsewhere
        self.utf8 = utf8                # the test build whose code pages are UTF-8 runs in place of Setup.exe
        self.batch_link = batch_link    # setup.bat is a Unix link to what this names, outside the folder
        self.linked_folder = linked_folder  # the package is run through a Unix link to its folder
        # The files of data\: by default the typical package's and every one that the calls insert.
        self.data = data if data is not None else TYPICAL_DATA + [c[2] for c in calls or [] if c[0] == "/i"]
        # Game files below Install Dir made before the run, by their paths as the script names them: "file",
        # "read-only", "folder", "held" (open without sharing in another program), "read" (open for reading
        # in another program, shared for everything) or "read-only drive".
        self.game_files = game_files or {}
        self.pathext_unset = pathext_unset  # PATHEXT is not set in the environment of the run
        self.about_bytes = about_bytes      # an [INFO] section of that many bytes ends setup.ini
        # Another program tries all the time to open the batch, under either name: "read" or "attributes".
        self.grab = grab
        # What appears as setup.bat while the batch is made ("a file", or "nothing": a link that leads
        # nowhere), as the game file held by another program is let go.
        self.planted_at_rename = planted_at_rename


def failure(name, boxes, **kw):
    return Scenario(name, boxes=list(boxes) + [CANT_CONTINUE], **kw)


SCENARIOS = [
    Scenario("typical package", boxes=[(INFORMATION, "About this MOD.", "Sample MOD 1.0\n")], launched=True,
             exit_code=0, calls=typical_calls(), checked=True),
    # As on a Windows set to "Use Unicode UTF-8 for worldwide language support".
    Scenario("UTF-8 as the system's code page", boxes=[(INFORMATION, "About this MOD.", "Sample MOD 1.0\n")],
             launched=True, exit_code=0, calls=typical_calls(), checked=True, utf8=True),
    Scenario("default about text", script="[UPDATE]\nmain.big\n[REBUILD]\n",
             boxes=[(INFORMATION, "About this MOD.", "This installation created using\nCorvath 2005 Patch Installer.\n"
                                                     "For more info visit Corvath Portal.\nwww.corvath-portal.example")],
             launched=True, exit_code=0, calls=[["/r", GAME_DIR + "main.big"]]),
    Scenario("a read-only setup.bat left in the package folder",
             boxes=[(INFORMATION, "About this MOD.", "Sample MOD 1.0\n")], launched=True, exit_code=0,
             calls=typical_calls(), checked=True, old_batch="setup.bat"),
    # A run that was cut short left its batch half made: it goes as an old setup.bat does.
    Scenario("a read-only setup.bat.partial left in the package folder",
             boxes=[(INFORMATION, "About this MOD.", "Sample MOD 1.0\n")], launched=True, exit_code=0,
             calls=typical_calls(), old_batch="setup.bat.partial"),
    # Old archives hold names in capitals; the name is compared with its final path without regard to case.
    Scenario("a read-only SETUP.BAT left in the package folder",
             boxes=[(INFORMATION, "About this MOD.", "Sample MOD 1.0\n")], launched=True, exit_code=0,
             calls=typical_calls(), old_batch="SETUP.BAT"),
    Scenario("impbig.exe with a 1970 time", boxes=[(INFORMATION, "About this MOD.", "Sample MOD 1.0\n")],
             launched=True, exit_code=0, calls=typical_calls(), old_tool=True),
    Scenario("expandable Install Dir", registry=game("%SystemDrive%\\Games\\Corvath 2005\\", kind="REG_EXPAND_SZ"),
             boxes=[(INFORMATION, "About this MOD.", "Sample MOD 1.0\n")], launched=True, exit_code=0,
             calls=typical_calls()),
    Scenario("Install Dir without its final backslash", registry=game("C:\\Games\\Corvath 2005"),
             script="[UPDATE]\nmain.big\n[REBUILD]\n[INFO]\nx\n", boxes=[(INFORMATION, "About this MOD.", "x\n")],
             launched=True, exit_code=0, calls=[["/r", GAME_DIR + "main.big"]]),
    # One join of folder and target, for the commands and for the check of the game file.
    failure("a read-only game file of an Install Dir without its final backslash",
            [game_file_box("C:\\Games\\No backslash\\main.big", "read-only")], registry=game("C:\\Games\\No backslash"),
            script="[UPDATE]\nmain.big\n[REBUILD]\n", game_files={"main.big": "read-only"}),
    Scenario("names with a space, a percent and an ampersand",
             script="[UPDATE]\r\nmain.big\r\n[INSERT]\r\nmy file.dat\r\n100%.dat\r\na&b.dat\r\n[INFO]\r\nx\r\n",
             boxes=[(INFORMATION, "About this MOD.", "x\n")], launched=True, exit_code=0, checked=True,
             calls=[["/i", GAME_DIR + "main.big", "my file.dat", "data\\my file.dat"],
                    ["/i", GAME_DIR + "main.big", "100%.dat", "data\\100%.dat"],
                    ["/i", GAME_DIR + "main.big", "a&b.dat", "data\\a&b.dat"]]),
    Scenario("an install folder with a non-ASCII letter", registry=game("C:\\Spiele\\Fu\u00dfball 2005\\"),
             boxes=[(INFORMATION, "About this MOD.", "Sample MOD 1.0\n")], launched=True, exit_code=0,
             calls=typical_calls("C:\\Spiele\\Fu\u00dfball 2005\\"), checked=True),
    # Read as ANSI, the Omega would come back as an O, and every command would name another folder.
    failure("an install folder with a letter the ANSI code page lacks", [BATCH_UNWRITABLE],
            registry=game("C:\\Games\\\u03a9 2005\\")),
    # cmd tries PATHEXT's extensions in turn, and .COM comes before .EXE.
    failure("impbig.com planted beside impbig.exe", [shadowed("impbig.com")], planted=["impbig.com"]),
    failure("a folder impbig.com beside impbig.exe", [shadowed("impbig.com")], folders=["impbig.com"]),
    # With PATHEXT unset, Wine's cmd tries .bat;.com;.cmd;.exe.
    failure("impbig.bat beside impbig.exe with PATHEXT unset", [shadowed("impbig.bat")], planted=["impbig.bat"],
            pathext_unset=True),
    failure("IMPBIG.COM planted beside impbig.exe", [shadowed("IMPBIG.COM")], planted=["IMPBIG.COM"]),
    Scenario("impbig.bat and impbig.cmd beside impbig.exe", boxes=[(INFORMATION, "About this MOD.", "Sample MOD 1.0\n")],
             launched=True, exit_code=0, calls=typical_calls(), planted=["impbig.bat", "impbig.cmd"]),
    failure("the shell can't start setup.bat", [CANT_START], disabled=["cmd.exe"], launched=True),
    # The stand-in's log shows the whole argument, so a command cut by cmd would show.
    # Windows drops the "." parts of the name, so no file system needs a name that long.
    Scenario("a command of 8,191 bytes", script="[UPDATE]\nmain.big\n[INSERT]\n" + ".\\" * 2033 + "bbbbb\n[INFO]\nx\n",
             boxes=[(INFORMATION, "About this MOD.", "x\n")], launched=True, exit_code=0, checked=True,
             calls=[["/i", GAME_DIR + "main.big", ".\\" * 2033 + "bbbbb", "data\\" + ".\\" * 2033 + "bbbbb"]],
             data=["bbbbb"]),
    failure("a command of 8,192 bytes", [SCRIPT_ERROR, possible_line(4)],
            script="[UPDATE]\nmain.big\n[INSERTCOM]\n" + "b" * 4070 + "\n[INFO]\nx\n"),
    failure("a read-only setup.bat hard-linked to a read-only file", [BATCH_UNWRITABLE], linked_batch=True,
            batch_left=True),
    # Wine shows a Unix link as a plain file, and deleting it deletes what it leads to.
    *[failure("setup.bat a link to " + kind, [BATCH_UNWRITABLE], batch_link=kind)
      for kind in ("a read-only file", "a writable file", "a folder", "nothing")],
    Scenario("a plain setup.bat in a package reached through a linked folder",
             boxes=[(INFORMATION, "About this MOD.", "Sample MOD 1.0\n")], launched=True, exit_code=0,
             calls=typical_calls(), checked=True, old_batch="setup.bat", linked_folder=True),
    # A package that can't install whole is refused before anything runs.
    failure("an inserted file missing from data", [missing_data_file("menu.dat")], data=["hud.dat", "textures.dat"]),
    Scenario("a game file that can be changed", registry=game("C:\\Games\\Writable\\"),
             boxes=[(INFORMATION, "About this MOD.", "Sample MOD 1.0\n")], launched=True, exit_code=0,
             calls=typical_calls("C:\\Games\\Writable\\"), game_files={"archives\\main.big": "file"}),
    failure("a game file that is a folder", [game_file_box("C:\\Games\\Folder\\archives\\main.big", "folder")],
            registry=game("C:\\Games\\Folder\\"), game_files={"archives\\main.big": "folder"}),
    failure("a read-only game file", [game_file_box("C:\\Games\\Read-only\\archives\\main.big", "read-only")],
            registry=game("C:\\Games\\Read-only\\"), game_files={"archives\\main.big": "read-only"}),
    failure("a game file in use by another program",
            [game_file_box("C:\\Games\\In use\\archives\\main.big", "in use")],
            registry=game("C:\\Games\\In use\\"), game_files={"archives\\main.big": "held"}),
    # The check shares nothing either: a game that only reads the file, sharing it, holds it too.
    failure("a game file that a running game reads",
            [game_file_box("C:\\Games\\Read\\archives\\main.big", "in use")],
            registry=game("C:\\Games\\Read\\"), game_files={"archives\\main.big": "read"}),
    failure("a game file on a read-only drive",
            [game_file_box("C:\\Games\\Read-only drive\\archives\\main.big", "refused")],
            registry=game("C:\\Games\\Read-only drive\\"), game_files={"archives\\main.big": "read-only drive"}),
    # Names that Windows would open as other names, and console devices.
    failure("a target whose parts are only dots", [SCRIPT_ERROR, possible_line(2)],
            script="[UPDATE]\r\na\\...\\...\\x.big\r\n[REBUILD]\r\n"),
    failure("a file name that ends with a dot", [SCRIPT_ERROR, possible_line(4)],
            script="[UPDATE]\r\nmain.big\r\n[INSERT]\r\nhud.dat.\r\n[REBUILD]\r\n"),
    failure("a file name that names the console", [SCRIPT_ERROR, possible_line(4)],
            script="[UPDATE]\r\nmain.big\r\n[INSERT]\r\nCONIN$\r\n[REBUILD]\r\n"),
    # The installer keeps and checks at most 10,000 game files.
    failure("a command on game file 10,001", [SCRIPT_ERROR, possible_line(30003)],
            script="".join("[UPDATE]\r\nt%05d\r\n[REBUILD]\r\n" % n for n in range(10001))),
    # 16,384 lines of 63 bytes and their line feeds fill the 1 MiB that an about text may hold.
    failure("600 MB of about text", [SCRIPT_ERROR, possible_line(16386)], script="", about_bytes=600 << 20),
    # No program that opens what appears in the folder ever gets the batch before it is whole and
    # in place; one that asks only for its attributes keeps nothing once it lets go.
    *[failure("a game file in use, the batch grabbed for " + ("reading" if grab == "read" else "its attributes"),
              [game_file_box("C:\\Games\\Grabbed %s\\archives\\main.big" % grab, "in use")],
              registry=game("C:\\Games\\Grabbed %s\\" % grab), game_files={"archives\\main.big": "held"}, grab=grab)
      for grab in ("read", "attributes")],
    *[failure("a script error after 20,000 inserts, the batch grabbed for " +
              ("reading" if grab == "read" else "its attributes"), [SCRIPT_ERROR, possible_line(20004)],
              script="[UPDATE]\r\nmain.big\r\n[INSERT]\r\n" + "".join("f%05d.dat\r\n" % i for i in range(20000)) +
                     "b[1].dat\r\n", grab=grab) for grab in ("read", "attributes")],
    *[failure("an inserted file missing, the batch grabbed for " + ("reading" if grab == "read" else "its attributes"),
              [missing_data_file("menu.dat")], data=["hud.dat", "textures.dat"], grab=grab)
      for grab in ("read", "attributes")],
    # Windows renames nothing over it; under Wine a link that leads nowhere must be looked for first.
    *[failure("setup.bat appears as " + planted + " while the batch is made", [BATCH_UNWRITABLE],
              registry=game("C:\\Games\\Planted %d\\" % number), game_files={"archives\\main.big": "held"},
              planted_at_rename=planted, batch_left=planted == "a file")
      for number, planted in enumerate(("a file", "nothing"))],
    failure("game key missing", [GAME_NOT_FOUND], registry={}),
    failure("game key only in the 64-bit view", [GAME_NOT_FOUND], registry=game(view="64")),
    failure("Install Dir empty", [GAME_NOT_FOUND], registry=game("")),
    failure("Folder missing", [GAME_NOT_FOUND], registry=game(folder=None)),
    failure("Install Dir a DWORD", [GAME_NOT_FOUND], registry=game("5", kind="REG_DWORD")),
    failure("impbig.exe missing", [IMPBIG_NOT_FOUND], impbig=False),
    failure("impbig.exe a folder", [IMPBIG_NOT_FOUND], impbig=False, folders=["impbig.exe"]),
    failure("setup.ini missing", [SCRIPT_NOT_FOUND], script=None),
    failure("setup.ini a folder", [SCRIPT_NOT_FOUND], script=None, folders=["setup.ini"]),
    failure("all three missing", [GAME_NOT_FOUND], registry={}, impbig=False, script=None),
    failure("a script error", [(ERROR, "Critical Error", "Error in setup.ini file."),
                               (WARNING, "Line number", "Possible line :9")],
            script="[UPDATE]\nmain.big\n[INSERT]\na.dat\nb.dat\nc.dat\nd.dat\ne.dat\n[insert]\n"),
    failure("setup.ini held open by another program", [SCRIPT_UNREADABLE], hold="setup.ini"),
    failure("setup.bat a folder", [BATCH_UNWRITABLE], folders=["setup.bat"]),
    failure("setup.bat held open by another program", [BATCH_UNWRITABLE], hold="setup.bat", batch_left=True),
    failure("the working folder on a full drive", [BATCH_UNWRITABLE], drive="full",
            script=TYPICAL_SCRIPT + "[INFO]\r\n" + "about text to fill the batch\r\n" * 2000),
    failure("the working folder on a read-only drive", [BATCH_UNWRITABLE], drive="read-only"),
]


class CantRun(Exception):
    """A scenario that this machine can't set up: it fails, so that a test never passes unrun."""


class Drive:
    """A small tmpfs of its own for the working folder: filled up, or made read-only, once the
    package is on it. Mounting needs root (CI runs as root); elsewhere the scenario fails."""

    def __init__(self, path, kind):
        self.path, self.kind = path, kind
        os.makedirs(path)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", path], capture_output=True)
        if mounted.returncode != 0:
            raise CantRun("can't mount a tmpfs, which needs root: %s" % " ".join(mounted.stderr.decode().split()))

    def seal(self):
        if self.kind == "full":
            filler = os.open(os.path.join(self.path, "filler"), os.O_WRONLY | os.O_CREAT)
            try:
                while os.write(filler, b"\0" * 512):
                    pass
            except OSError:
                pass
            os.close(filler)
        else:
            subprocess.run(["mount", "-o", "remount,ro", self.path], check=True)

    def close(self):
        subprocess.run(["umount", "-l", self.path])


def start_helper(wine, args, folder, ready, name):
    """Starts a helper program of the tests in the background, in folder, and waits for it to make
    the file ready. On a busy machine Wine has been seen, now and then, to end before a program
    started, or to take long to start one: a helper that ended, or was not ready within a minute,
    is started again, up to three tries. Returns its process, or None."""
    made = os.path.join(folder, ready)
    for _ in range(3):
        process = wine.run(args, cwd=folder, background=True, name=name)
        wait_for(lambda: os.path.exists(made) or process.poll() is not None, 60)
        if os.path.exists(made):
            return process
        if process.poll() is None:
            process.kill()
            process.wait()
        print("%s did not start (exit %s); once more" % (args[0], process.returncode), file=sys.stderr)
    return None


def run_scenario(wine, tools, dlls, number, scenario):
    folder = os.path.join(wine.drive_c, "packages", str(number))
    program = tools.setup_utf8 if scenario.utf8 else tools.setup
    drive = None
    if scenario.drive:
        # Setup.exe itself lies elsewhere: the drive is too small for it.
        setup = os.path.join(folder + "-setup", "Setup.exe")
        os.makedirs(os.path.dirname(setup))
        shutil.copy(program, setup)
        drive = Drive(folder, scenario.drive)
    else:
        setup = os.path.join(folder, "Setup.exe")
        if scenario.linked_folder:
            os.makedirs(folder + "-linked")
            os.symlink(folder + "-linked", folder)
        else:
            os.makedirs(folder)
        shutil.copy(program, setup)
    try:
        return run_package(wine, tools, dlls, folder, setup, scenario, drive)
    finally:
        if drive:
            drive.close()


def run_package(wine, tools, dlls, folder, setup, scenario, drive):
    os.makedirs(os.path.join(folder, "data"))
    # Every run has a planted DLL beside Setup.exe under each name it loads, which it must never load.
    for name in dlls:
        shutil.copy(tools.canary, os.path.join(os.path.dirname(setup), name))
    if scenario.old_batch:
        with open(os.path.join(folder, scenario.old_batch), "w") as old:
            old.write("ECHO planted\n")
        os.chmod(os.path.join(folder, scenario.old_batch), 0o444)
    if scenario.linked_batch:
        other = linked_batch(folder)
        with open(other, "w") as elsewhere:
            elsewhere.write("ECHO elsewhere\n")
        os.chmod(other, 0o444)
        os.link(other, os.path.join(folder, "setup.bat"))
    if scenario.batch_link:
        target = os.path.join(os.path.dirname(folder), "target-%s" % os.path.basename(folder))
        make_link_target(target, scenario.batch_link)
        os.symlink(target, os.path.join(folder, "setup.bat"))
        before = snapshot(target)
    for name in scenario.planted:
        if name.lower().endswith((".bat", ".cmd")):
            # cmd reads these as text: the stand-in would be garbage to it, and could hang the batch.
            with open(os.path.join(folder, name), "w", newline="") as planted:
                planted.write("@ECHO ran>impbig.log\r\n")
        else:
            shutil.copy(tools.impbig, os.path.join(folder, name))
    if scenario.impbig:
        shutil.copy(tools.impbig, os.path.join(folder, "impbig.exe"))
        if scenario.old_tool:
            os.utime(os.path.join(folder, "impbig.exe"), (0, 0))
    if scenario.script is not None:
        with open(os.path.join(folder, "setup.ini"), "w", newline="") as script:
            script.write(scenario.script)
    if scenario.about_bytes:
        write_about(os.path.join(folder, "setup.ini"), scenario.about_bytes)
    for name in scenario.folders:
        os.makedirs(os.path.join(folder, name))
    for name in scenario.data:
        path = os.path.join(folder, "data", *name.split("\\"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as data:
            data.write(name)
    wine.set_game(scenario.registry)
    game_files = GameFiles(wine, tools, scenario)
    planter = None
    if scenario.planted_at_rename:
        planter = threading.Thread(target=plant_at_rename, args=(folder, scenario.planted_at_rename, game_files))
        planter.start()
    try:
        problems = run_prepared(wine, tools, folder, setup, scenario, drive)
        if planter:
            planter.join()
            problems += check_planted(folder, scenario.planted_at_rename)
        if scenario.batch_link:
            if snapshot(target) != before:
                problems.append("what setup.bat leads to changed: %r, now %r" % (before, snapshot(target)))
            if not os.path.islink(os.path.join(folder, "setup.bat")):
                problems.append("the link setup.bat is gone")
        return game_files.check(problems)
    finally:
        game_files.close()
        if scenario.about_bytes:
            os.remove(os.path.join(folder, "setup.ini"))


PLANTED = "ECHO planted\r\n"


def plant_at_rename(folder, planted, game_files):
    """Puts planted at setup.bat once the batch is being made, then lets the game file go, so that
    the run goes on to put the batch in place."""
    wait_for(lambda: os.path.exists(os.path.join(folder, "setup.bat.partial")), 60)
    batch = os.path.join(folder, "setup.bat")
    if planted == "a file":
        with open(batch, "w", newline="") as file:
            file.write(PLANTED)
    else:
        os.symlink(os.path.join(folder, "nowhere"), batch)
    game_files.release_holder()


def check_planted(folder, planted):
    batch = os.path.join(folder, "setup.bat")
    if planted == "a file":
        with open(batch, newline="") as file:
            kept = file.read() == PLANTED
    else:
        kept = os.path.islink(batch) and os.readlink(batch) == os.path.join(folder, "nowhere")
    return [] if kept else ["the setup.bat that appeared was changed or replaced"]


def linked_batch(folder):
    """The file elsewhere that a setup.bat left in folder is a hard link to."""
    return os.path.join(os.path.dirname(folder), "linked-%s.bat" % os.path.basename(folder))


def write_about(path, size):
    """Appends an [INFO] section of about size bytes, in lines of 63 letters."""
    block = ("a" * 63 + "\r\n") * 16384
    with open(path, "a", newline="") as script:
        script.write("[INFO]\r\n")
        for _ in range(size // len(block)):
            script.write(block)


class GameFiles:
    """The game files of a scenario, made before the run under the game folder of its registry; each must
    keep its bytes and its times."""

    def __init__(self, wine, tools, scenario):
        self.wine, self.holder, self.drive, self.seen = wine, None, None, {}
        if not scenario.game_files:
            return
        install_dir = scenario.registry["32"]["Install Dir"][1]
        game = os.path.join(wine.drive_c, *install_dir[3:].rstrip("\\").split("\\"))
        for name, kind in scenario.game_files.items():
            path = os.path.join(game, *name.split("\\"))
            if kind == "read-only drive":
                self.drive = Drive(os.path.dirname(path), "read-only")
            os.makedirs(os.path.dirname(path), exist_ok=True)
            if kind == "folder":
                os.makedirs(path)
                continue
            # The holder creates a file that is missing: it is made first, so the run meets the game's own.
            with open(path, "w") as made:
                made.write("the game's " + name)
            os.utime(path, (1000000000, 1000000000))
            self.seen[path] = (b"the game's " + name.encode(), os.stat(path).st_mtime_ns)
            if kind == "read-only":
                os.chmod(path, 0o444)
            elif kind == "read-only drive":
                self.drive.seal()
            elif kind in ("held", "read"):
                shutil.copy(tools.hold, os.path.join(game, "hold_file.exe"))
                self.holder = start_helper(wine, ["hold_file.exe", install_dir + name] + (["reading"] if kind == "read" else []),
                                           game, os.path.relpath(path + ".held", game), "hold-game")
                if self.holder is None:
                    raise RuntimeError("the holder did not start")
                self.release = path + ".release"

    def check(self, problems):
        for path, (data, written) in self.seen.items():
            with open(path, "rb") as game_file:
                if game_file.read() != data:
                    problems.append("the game file %s was changed" % path)
            if os.stat(path).st_mtime_ns != written:
                problems.append("the game file %s has other times" % path)
        return problems

    def release_holder(self):
        open(self.release, "w").close()

    def close(self):
        if self.holder:
            self.release_holder()
            self.holder.wait(timeout=60)
        if self.drive:
            self.drive.close()


def run_prepared(wine, tools, folder, setup, scenario, drive):
    """Runs Setup.exe in the package folder made for scenario; returns what went wrong."""
    holder = None
    if scenario.hold:
        shutil.copy(tools.hold, os.path.join(folder, "hold_file.exe"))
        holder = start_helper(wine, ["hold_file.exe", scenario.hold], folder, scenario.hold + ".held", "hold")
        if holder is None:
            return ["the holder did not start"]
    grabber = None
    if scenario.grab:
        shutil.copy(tools.grab, os.path.join(folder, "grab_batch.exe"))
        grabber = start_helper(wine, ["grab_batch.exe", scenario.grab], folder, "grab_batch.ready", "grab")
        if grabber is None:
            return ["the grabber did not start"]
    if drive:
        drive.seal()
    command = [setup]
    if scenario.linked_folder:
        # Wine takes a Unix working folder as the path that the link leads to; cmd's cd keeps the
        # linked one, which Setup.exe inherits.
        command = ["cmd", "/c", "cd /d %s && Setup.exe" % wine.windows_path(folder)]
    if scenario.pathext_unset:
        wine.reg("query", ENVIRONMENT_KEY, "/v", "PATHEXT")
        pathext = wine.output("reg")[0].decode().split("REG_SZ")[1].strip()
        wine.reg("delete", ENVIRONMENT_KEY, "/v", "PATHEXT", "/f")
    try:
        # On a busy machine Wine has been seen, now and then, to end before it started the program
        # at all: no module of Setup.exe loaded and not a byte written. Such a run is made again,
        # up to three tries; every run in which Setup.exe started is judged as it ran.
        for _ in range(3):
            code = wine.run(command, cwd=folder, relay=True, channels=["pid", "loaddll"], name="setup",
                            native=[CANARY_DLL], disabled=scenario.disabled)
            out, trace = wine.output("setup")
            if out or any(ntpath.basename(path).lower() == "setup.exe" for _, path, _ in loads_in(trace)):
                break
            print("%s: Wine ended (exit %d) before Setup.exe started; once more" % (scenario.name, code),
                  file=sys.stderr)
    finally:
        if scenario.pathext_unset:
            wine.reg("add", ENVIRONMENT_KEY, "/v", "PATHEXT", "/t", "REG_SZ", "/d", pathext, "/f")
    if holder:
        open(os.path.join(folder, scenario.hold + ".release"), "w").close()
        holder.wait(timeout=60)
    grabbed = []
    if grabber:
        open(os.path.join(folder, "grab_batch.release"), "w").close()
        grabber.wait(timeout=60)
        with open(os.path.join(folder, "grab_batch.log"), encoding="ascii", errors="replace") as log:
            grabbed = log.read().split()
    partial = os.path.join(folder, "setup.bat.partial")

    boxes = boxes_in(trace)
    launches = launches_in(trace)
    batch = os.path.join(folder, "setup.bat")

    problems = []
    if scenario.grab == "read" and grabbed:
        problems.append("another program opened the batch: %r" % grabbed)
    if os.path.lexists(partial):
        problems.append("setup.bat.partial is left behind")
    # The stand-in impbig.exe, which the batch runs, may load what is planted beside it: only
    # Setup.exe is judged.
    canary = os.path.join(os.path.dirname(setup), "canary.log")
    if os.path.exists(canary) and "Setup.exe" in open(canary).read():
        problems.append("Setup.exe loaded a DLL planted beside it")
    # Wine finds a DLL beside the program first and loads its own builtin one in its place: the
    # trace then names the file beside the program, but as builtin, and the canary never runs.
    package = {wine.windows_path(folder).lower(), wine.windows_path(os.path.dirname(setup)).lower()}
    loads = loads_in(trace)
    setup_process = {process for process, path, _ in loads if ntpath.basename(path).lower() == "setup.exe"}
    packaged = [path for process, path, kind in loads if process in setup_process and kind != "builtin" and
                path.lower().endswith(".dll") and ntpath.dirname(path).lower() in package]
    if packaged:
        problems.append("DLLs loaded from the package folder: %r" % packaged)
    if out.decode("latin-1").replace("\r\n", "\n") != BANNER:
        problems.append("standard output: %r" % out)
    if code != scenario.exit_code:
        problems.append("exit code %d, not %d" % (code, scenario.exit_code))
    if boxes != scenario.boxes:
        problems.append("boxes %r,\n  not %r" % (boxes, scenario.boxes))
    if launches != ([("open", "setup.bat")] if scenario.launched else []):
        problems.append("launches %r" % launches)
    if scenario.linked_batch:
        mode = os.stat(linked_batch(folder)).st_mode
        if mode & 0o222:
            problems.append("the file linked to setup.bat lost its read-only mark (mode %o)" % mode)
    if scenario.utf8:
        problems += check_utf8_conversions(trace, scenario)
    if scenario.planted or scenario.disabled:
        wine.wait()
        if os.path.exists(os.path.join(folder, "impbig.log")) and not scenario.calls:
            problems.append("a tool ran")
    if scenario.launched and scenario.exit_code != 0:
        if os.path.exists(batch):
            problems.append("setup.bat is left behind")
    elif scenario.launched:
        if not wait_for(lambda: not os.path.exists(batch), 60):
            problems.append("setup.bat did not run to its end and delete itself")
        log = os.path.join(folder, "impbig.log")
        calls = []
        if os.path.exists(log):
            with open(log, encoding="utf-8") as lines:
                calls = [line.rstrip("\n").split("\t") for line in lines]
        if calls != scenario.calls:
            problems.append("impbig received %r,\n  not %r" % (calls, scenario.calls))
        if scenario.checked:
            problems += check_batch(wine, tools, folder, scenario)
        problems += check_batch_security(wine, tools, trace)
    elif not scenario.batch_link and os.path.isfile(batch) != scenario.batch_left:
        problems.append("setup.bat is %s" % ("left behind" if os.path.isfile(batch) else "gone"))
    return problems


def make_link_target(path, kind):
    """Makes at path what a link setup.bat leads to: a read-only file, a writable file, a folder
    with a file in it, or nothing."""
    if kind == "a folder":
        os.makedirs(path)
        path = os.path.join(path, "inside.txt")
    if kind != "nothing":
        with open(path, "w") as target:
            target.write("ECHO elsewhere\n")
    if kind == "a read-only file":
        os.chmod(path, 0o444)


def snapshot(path):
    """What is at path, to compare: its mode, times and bytes, a folder's with each of its files."""
    if not os.path.lexists(path):
        return None
    status = os.lstat(path)
    if os.path.isdir(path):
        return status.st_mode, sorted((name, snapshot(os.path.join(path, name))) for name in os.listdir(path))
    with open(path, "rb") as file:
        return status.st_mode, status.st_mtime_ns, file.read()


def check_batch_security(wine, tools, trace):
    """The batch is created new, with the descriptor built from the text that the trace shows;
    Wine keeps no descriptor on the file, so what it grants is read from that text with GetAce."""
    # The removal of an old setup.bat opens it too, before the descriptor is built.
    descriptor = DESCRIPTOR_CALL.search(trace)
    create = descriptor and BATCH_CREATE.search(trace, descriptor.end())
    if not descriptor or not create:
        return ["setup.bat.partial was not created after a security descriptor was built"]
    access, sharing, attributes, disposition = (int(field, 16) for field in create.groups())
    problems = []
    if attributes == 0 or disposition != CREATE_NEW or access != GENERIC_WRITE | DELETE or sharing != 0:
        problems.append("setup.bat.partial created with access %08x, sharing %x, security attributes %08x, "
                        "disposition %d" % (access, sharing, attributes, disposition))
    wine.run([tools.describe, unescape(descriptor.group(1))], name="describe")
    described = wine.output("describe")[0].decode().splitlines()
    if described != BATCH_SECURITY:
        problems.append("setup.bat's descriptor %r grants %r,\n  not %r" % (descriptor.group(1), described,
                                                                            BATCH_SECURITY))
    return problems


def check_utf8_conversions(trace, scenario):
    """At 65001 every conversion is one that Windows takes (Wine takes the refused ones too), the
    game folder's among them: that one shows the program ran with UTF-8 as its ANSI code page."""
    calls = utf8_conversions(trace)
    problems = ["WideCharToMultiByte(65001) of %r with %s: Windows refuses it" % call for call in calls if call[1]]
    if scenario.registry["32"]["Install Dir"][1] not in [text for text, _ in calls]:
        problems.append("the game folder was not converted at 65001: %r" % calls)
    return problems


def loads_in(trace):
    """The modules that WINEDEBUG=+loaddll shows loaded, in order: (process or None, path, "native"
    or "builtin")."""
    return [(process or None, unescape(path), kind) for process, path, kind in LOADED.findall(trace)]


def loaded_dlls(wine, tools):
    """The DLLs, by name, that WINEDEBUG=+loaddll shows Setup.exe loading in a typical run."""
    folder = os.path.join(wine.drive_c, "packages", "dlls")
    os.makedirs(os.path.join(folder, "data"))
    for name in TYPICAL_DATA:
        open(os.path.join(folder, "data", name), "w").close()
    shutil.copy(tools.setup, os.path.join(folder, "Setup.exe"))
    shutil.copy(tools.impbig, os.path.join(folder, "impbig.exe"))
    with open(os.path.join(folder, "setup.ini"), "w", newline="") as script:
        script.write(TYPICAL_SCRIPT)
    wine.set_game(game())
    wine.run(["Setup.exe"], cwd=folder, channels=["pid", "loaddll"], name="dlls")
    wine.wait()
    loads = loads_in(wine.output("dlls")[1])
    setup = {process for process, path, _ in loads if ntpath.basename(path).lower() == "setup.exe"}
    return sorted({ntpath.basename(path).lower() for process, path, _ in loads
                   if process in setup and path.lower().endswith(".dll")})


def check_canary(wine, tools):
    """The canary works: beside a program that does not restrict the DLL search, it is loaded."""
    folder = os.path.join(wine.drive_c, "packages", "probe")
    os.makedirs(folder)
    shutil.copy(tools.probe, folder)
    shutil.copy(tools.canary, os.path.join(folder, CANARY))
    wine.run([os.path.join(folder, os.path.basename(tools.probe))], cwd=folder, name="probe", native=[CANARY_DLL])
    if not os.path.exists(os.path.join(folder, "canary.log")):
        return ["the probe did not load the canary DLL beside it, so its absence proves nothing"]
    return []


def check_batch(wine, tools, folder, scenario):
    """SetupCheck.exe --batch must print the very bytes of the setup.bat that ran."""
    shutil.copy(tools.setupcheck, os.path.join(folder, "SetupCheck.exe"))
    install_dir = scenario.registry["32"]["Install Dir"][1]
    code = wine.run(["SetupCheck.exe", "--batch", "--install-dir", install_dir], cwd=folder, name="check")
    printed, _ = wine.output("check")
    if not os.path.exists(os.path.join(folder, "setup.bat.seen")):
        return ["no batch ran that SetupCheck.exe --batch could be compared with"]
    with open(os.path.join(folder, "setup.bat.seen"), "rb") as seen:
        ran = seen.read()
    if code != 0 or printed != ran:
        return ["SetupCheck.exe --batch (exit %d) printed %r,\n  but the batch that ran was %r" % (code, printed, ran)]
    return []


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--setup", required=True, help="Setup.exe to test")
    parser.add_argument("--impbig", required=True, help="the stand-in impbig.exe")
    parser.add_argument("--hold", required=True, help="hold_file.exe, which holds a file open")
    parser.add_argument("--grab", required=True, help="grab_batch.exe, which opens the batch if it can")
    parser.add_argument("--setupcheck", required=True, help="SetupCheck.exe to test")
    parser.add_argument("--canary", required=True, help="the canary DLL, named as one that Setup.exe loads")
    parser.add_argument("--probe", required=True, help="dll_probe.exe, which loads DLLs as nothing restricts it")
    parser.add_argument("--describe", required=True, help="describe_security.exe, which reads a descriptor")
    parser.add_argument("--setup-utf8", required=True, help="the test build of Setup.exe whose code pages are UTF-8")
    parser.add_argument("--only", help="run only the scenarios whose name holds this text")
    tools = parser.parse_args()

    results = Results()
    with fresh_wine("setup-wine-") as wine:
        results.add("the canary DLL is loaded by a program that does not restrict the search",
                    check_canary(wine, tools))
        dlls = loaded_dlls(wine, tools)
        print("Setup.exe loads " + " ".join(dlls))
        # shell32 comes with the launch: a run that launched nothing would leave DLLs out.
        results.add("Setup.exe's DLLs are seen loading, the one it loads on demand among them",
                    [] if {CANARY, "kernel32.dll", "shell32.dll"} <= set(dlls) else ["+loaddll showed %r" % dlls])
        for number, scenario in enumerate(SCENARIOS):
            if tools.only and tools.only not in scenario.name:
                continue
            try:
                results.add(scenario.name, run_scenario(wine, tools, dlls, number, scenario))
            except CantRun as reason:
                results.add(scenario.name, ["can't run here: %s" % reason])
    return results.close()


if __name__ == "__main__":
    sys.exit(main())
