#!/usr/bin/env python3
"""The real setupcheck on a real terminal (a pseudo-terminal as its standard error) and on a pipe:
--color=auto colours the diagnostics and shows each one's line with a caret only on a terminal,
and never with NO_COLOR set or TERM=dumb; --color=always does so on a pipe too (over NO_COLOR, as
a command line outweighs the environment), --color=never on neither."""
import argparse
import os
import pty
import subprocess
import sys
import tempfile
import termios

from results import Results

SCRIPT = b"[UPDATE]\nmain.big\n[INSERT]\na.dat\nb[1].dat\n[REBUILD]\n"
PLAIN = (b"setup.ini:5:2: error: 'b[1].dat' holds '[' or ']', which only the headers [SPLASH], [UPDATE], [INSERT], "
         b"[INSERTCOM], [REBUILD] and [INFO] may [stray-bracket]\n")
STYLED = (b"\x1b[1msetup.ini:5:2:\x1b[0m \x1b[1;31merror:\x1b[0m 'b[1].dat' holds '[' or ']', which only the headers "
          b"[SPLASH], [UPDATE], [INSERT], [INSERTCOM], [REBUILD] and [INFO] may [stray-bracket]\n"
          b"    5 | b[1].dat\n      |  \x1b[1;32m^\x1b[0m\n")


def run(setupcheck, folder, arguments, environment, on_terminal):
    """setupcheck's standard error, from a pseudo-terminal when on_terminal, else from a pipe."""
    env = {name: value for name, value in os.environ.items() if name not in ("NO_COLOR", "TERM")}
    env.update(environment)
    if not on_terminal:
        return subprocess.run([setupcheck] + arguments, cwd=folder, env=env, capture_output=True).stderr
    leader, follower = pty.openpty()
    # The terminal's own line discipline would turn each LF into CR LF: read what was written.
    attributes = termios.tcgetattr(follower)
    attributes[1] &= ~termios.OPOST
    termios.tcsetattr(follower, termios.TCSANOW, attributes)
    process = subprocess.Popen([setupcheck] + arguments, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=follower)
    os.close(follower)
    written = b""
    while True:
        try:
            piece = os.read(leader, 4096)
        except OSError:  # the terminal is gone once the program has ended
            break
        if not piece:
            break
        written += piece
    process.wait()
    os.close(leader)
    return written


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--setupcheck", required=True)
    arguments = parser.parse_args()
    results = Results()
    cases = [
        ("a terminal", [], {"TERM": "xterm-256color"}, True, STYLED),
        ("a terminal with no TERM", [], {}, True, STYLED),
        ("a terminal, NO_COLOR set", [], {"TERM": "xterm", "NO_COLOR": "1"}, True, PLAIN),
        ("a terminal, NO_COLOR empty", [], {"TERM": "xterm", "NO_COLOR": ""}, True, STYLED),
        ("a dumb terminal", [], {"TERM": "dumb"}, True, PLAIN),
        ("a terminal, --color=never", ["--color=never"], {"TERM": "xterm"}, True, PLAIN),
        ("a pipe", [], {"TERM": "xterm"}, False, PLAIN),
        ("a pipe, --color=auto", ["--color", "auto"], {"TERM": "xterm"}, False, PLAIN),
        ("a pipe, --color=always", ["--color=always"], {}, False, STYLED),
        ("a pipe, --color=always and NO_COLOR", ["--color=always"], {"NO_COLOR": "1"}, False, STYLED),
    ]
    with tempfile.TemporaryDirectory() as folder:
        os.mkdir(os.path.join(folder, "data"))
        open(os.path.join(folder, "data", "a.dat"), "w").close()
        with open(os.path.join(folder, "setup.ini"), "wb") as script:
            script.write(SCRIPT)
        for name, options, environment, on_terminal, expected in cases:
            written = run(arguments.setupcheck, folder, options + ["setup.ini"], environment, on_terminal)
            results.add(name, [] if written == expected else ["wrote %r, not %r" % (written, expected)])
    return results.close()


if __name__ == "__main__":
    sys.exit(main())
