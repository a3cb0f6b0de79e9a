"""Running Windows programs under Wine for the tests and the demo: a prefix of its own, the
registry through the real reg.exe, and the message boxes and shell launches that a program
made, read from Wine's relay trace."""
import contextlib
import os
import re
import shutil
import subprocess
import tempfile
import time

GAME_KEY = r"HKLM\SOFTWARE\EA SPORTS\CORVATH 2005"
# The calls that the relay trace shows: the boxes, the launch, how setup.bat is created, and the
# conversions between code pages.
RELAYED = ["user32.MessageBoxA", "shell32.ShellExecuteA", "kernel32.CreateFileW",
           "advapi32.ConvertStringSecurityDescriptorToSecurityDescriptorA", "kernel32.WideCharToMultiByte"]


def unescape(text):
    """Undoes the escapes of Wine's relay trace: \\n \\r \\t \\" \\\\ and \\xNN."""
    return re.sub(r'\\(x[0-9a-fA-F]{2}|.)',
                  lambda m: chr(int(m.group(1)[1:], 16)) if m.group(1).startswith("x")
                  else {"n": "\n", "r": "\r", "t": "\t"}.get(m.group(1), m.group(1)), text)


STRING = r'[0-9a-f]+ "((?:[^"\\]|\\.)*)"'
BOX = re.compile(r"Call user32\.MessageBoxA\([0-9a-f]+," + STRING + "," + STRING + r",([0-9a-f]+)\)")
LAUNCH = re.compile(r"Call shell32\.ShellExecuteA\([0-9a-f]+," + STRING + "," + STRING + r",0+,0+,0+1\)")


# Windows refuses CP_UTF8 with any flag but WC_ERR_INVALID_CHARS (0x80) or with a default
# character (ERROR_INVALID_FLAGS); Wine takes both, so the arguments are read from the trace.
UTF8_CALL = re.compile(r'Call KERNEL32\.WideCharToMultiByte\(0000fde9,([0-9a-f]+),[0-9a-f]+(?: L"((?:[^"\\]|\\.)*)")?,'
                       r'[0-9a-f]+,[0-9a-f]+,[0-9a-f]+,([0-9a-f]+)(?: "(?:[^"\\]|\\.)*")?,([0-9a-f]+)\)')


def utf8_conversions(trace):
    """The conversions to UTF-8 of a relay trace, in order: (text, refused), where refused names
    what Windows would refuse of the call, or is empty."""
    found = []
    for flags, text, default, used in UTF8_CALL.findall(trace):
        refused = int(flags, 16) & ~0x80 or int(default, 16) or int(used, 16)
        found.append((unescape(text), "flags %s, default character %s, %s" % (flags, default, used) if refused else ""))
    return found


def calls_in(trace):
    """The boxes and launches of a relay trace, in order: ("box", style, caption, text), ("launch", operation, file)."""
    calls = [(m.start(), ("box", int(m.group(3), 16), unescape(m.group(2)), unescape(m.group(1))))
             for m in BOX.finditer(trace)]
    calls += [(m.start(), ("launch", unescape(m.group(1)), unescape(m.group(2)))) for m in LAUNCH.finditer(trace)]
    return [call for _, call in sorted(calls)]


def boxes_in(trace):
    """The message boxes of a relay trace, in order: (style, caption, text)."""
    return [call[1:] for call in calls_in(trace) if call[0] == "box"]


def launches_in(trace):
    """The shell launches of a relay trace, in order: (operation, file)."""
    return [call[1:] for call in calls_in(trace) if call[0] == "launch"]


class Wine:
    def __init__(self, root, display=False):
        """A prefix in root/prefix; boxes are shown only with display, else they return at once."""
        self.root = root
        self.env = dict(os.environ, WINEPREFIX=os.path.join(root, "prefix"), WINEDEBUG="-all", LC_ALL="C.UTF-8")
        if not display:
            self.env.pop("DISPLAY", None)
            self.env.pop("WAYLAND_DISPLAY", None)
        self.drive_c = os.path.join(self.env["WINEPREFIX"], "drive_c")

    def windows_path(self, path):
        """The path of a file under drive_c as Windows programs name it."""
        return "C:\\" + os.path.relpath(path, self.drive_c).replace("/", "\\")

    def run(self, args, cwd=None, relay=False, background=False, name="wine", native=(), disabled=(), channels=(),
            stdin=None):
        """Runs wine ARGS with output in files (never a pipe: the prefix's processes would hold it),
        and standard input from the file stdin, or from nothing.
        The DLLs named in native are loaded as Windows loads them, from the program's folder first;
        the programs and DLLs named in disabled can't be loaded at all. Standard error gets the
        relay trace with relay, and the debug channels named in channels (such as loaddll)."""
        env = dict(self.env)
        overrides = ["%s=n,b" % dll for dll in native] + ["%s=d" % program for program in disabled]
        if "DISPLAY" not in env:
            overrides.append("explorer.exe=d")  # no desktop process for boxes that no one sees
        if overrides:
            env["WINEDLLOVERRIDES"] = ";".join(overrides)
        if relay or channels:
            env["WINEDEBUG"] = ",".join(["-all"] + ["+" + channel for channel in (["relay"] if relay else []) + list(channels)])
        out = open(os.path.join(self.root, name + ".out"), "wb")
        err = open(os.path.join(self.root, name + ".err"), "wb")
        given = open(stdin, "rb") if stdin else subprocess.DEVNULL
        process = subprocess.Popen(["wine"] + args, cwd=cwd, env=env, stdin=given, stdout=out, stderr=err)
        if stdin:
            given.close()
        if background:
            return process
        code = process.wait(timeout=120)
        out.close()
        err.close()
        return code

    def output(self, name):
        with open(os.path.join(self.root, name + ".out"), "rb") as out, \
                open(os.path.join(self.root, name + ".err"), "rb") as err:
            return out.read(), err.read().decode("utf-8", "replace")

    def boot(self):
        """Makes the prefix. On a busy machine wineboot has been seen to fail now and then on a new
        prefix (exit 53): up to three tries, each on a prefix made anew, the last one's output kept
        in root/wineboot.log."""
        log = os.path.join(self.root, "wineboot.log")
        for _ in range(3):
            with open(log, "wb") as out:
                booted = subprocess.run(["wineboot", "-i"], env=self.env, stdin=subprocess.DEVNULL, stdout=out,
                                        stderr=out, timeout=300).returncode == 0
            if booted:
                break
            self.stop()
            shutil.rmtree(self.env["WINEPREFIX"], ignore_errors=True)
        else:
            raise RuntimeError("wineboot -i failed three times; its output is in " + log)
        self.reg("add", r"HKCU\Software\Wine\Debug", "/v", "RelayInclude", "/t", "REG_SZ",
                 "/d", ";".join(RELAYED), "/f")

    def reg(self, *args, check=True):
        """Runs reg.exe. A server that is just ending as reg starts has been seen to drop it ("wine
        client error: ... Connection reset by peer"): then reg runs again, once that server is gone;
        each reg command here does the same when it runs twice."""
        for _ in range(3):
            code = self.run(["reg"] + list(args), name="reg")
            if code == 0 or "wine client error" not in self.output("reg")[1]:
                break
            self.wait()
        if check and code != 0:
            raise RuntimeError("reg %s failed: %s" % (" ".join(args), self.output("reg")))

    def set_game(self, registry):
        for view in ("32", "64"):
            self.reg("delete", GAME_KEY, "/f", "/reg:" + view, check=False)
        for view, values in registry.items():
            self.reg("add", GAME_KEY, "/f", "/reg:" + view)
            for name, (kind, data) in values.items():
                self.reg("add", GAME_KEY, "/v", name, "/t", kind, "/d", data, "/f", "/reg:" + view)

    def wait(self):
        """Waits until every process of the prefix has ended."""
        subprocess.run(["wineserver", "-w"], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)


@contextlib.contextmanager
def fresh_wine(prefix):
    """A Wine prefix of its own in a new temporary folder, booted; stopped and removed at the end."""
    root = tempfile.mkdtemp(prefix=prefix)
    wine = Wine(root)
    try:
        wine.boot()
        yield wine
    finally:
        wine.stop()
        shutil.rmtree(root, ignore_errors=True)


def wait_for(predicate, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if predicate():
            return True
        time.sleep(0.1)
    return predicate()
