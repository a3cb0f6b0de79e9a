#!/usr/bin/env python3
"""The GitHub Actions problem matchers kept in .github read setupcheck's own output: for each
diagnostic line they find the file, line, column, severity, message and code. The runner makes an
annotation only of the severities error, warning and notice, so the note lines go through a
matcher of their own whose fixed severity is notice. --format github, read as the runner reads
workflow commands, gives the same annotations with no matcher, on the script's path as given."""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

from results import Results


SCRIPT = "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n\nmenu.dat\n[insert]\n"
EXPECTED = [
    ("setup.ini", "6", "1", "warning", "'menu.dat' does nothing: the blank line at line 5 ended the section before it",
     "ignored-line"),
    ("setup.ini", "7", "1", "error", "'[insert]' is not a header: headers are upper case, [INSERT]", "header-case"),
]
# A script that inserts nothing, with no data folder: a note first.
NOTED_SCRIPT = "[UPDATE]\nmain.big\n[REBUILD]\n\nmenu.dat\n[insert]\n"
EXPECTED_NOTED = [
    ("setup.ini", "1", "1", "notice", "no data folder 'data': the inserted files are not checked", "no-data-folder"),
    ("setup.ini", "5", "1", "warning", "'menu.dat' does nothing: the blank line at line 4 ended the section before it",
     "ignored-line"),
    ("setup.ini", "6", "1", "error", "'[insert]' is not a header: headers are upper case, [INSERT]", "header-case"),
]
# What the runner turns into an annotation; a line of any other severity it drops.
ANNOTATED = {"error", "warning", "notice"}
FIELDS = ["file", "line", "column", "severity", "message", "code"]


# Text from outside that would forge lines in a CI log: file names with a line feed (two of each,
# differing only in case, so that the case-clash warning names them), and a script line with an
# escape sequence and a workflow command.
HOSTILE_FILES = ["x\n::add-mask::hud", "X\n::add-mask::hud", "m\nREADME.md:1:1: error: forged", "M\nREADME.md:1:1: error: forged",
                 "y\n::error file=README.md,line=1::forged", "Y\n::error file=README.md,line=1::forged"]
HOSTILE_SCRIPT = "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n\n\x1b]0;title\x07\x1b[2J::error::forged\n[REBUILD]\n"


def run_setupcheck(setupcheck, script, files, arguments):
    """Runs setupcheck with arguments in a new folder holding mod/setup.ini and mod/data/FILES."""
    with tempfile.TemporaryDirectory() as folder:
        os.makedirs(os.path.join(folder, "mod", "data"))
        for name in files:
            open(os.path.join(folder, "mod", "data", name), "w").close()
        with open(os.path.join(folder, "mod", "setup.ini"), "w") as out:
            out.write(script)
        return subprocess.run([setupcheck] + arguments, cwd=folder, capture_output=True)


def annotations(matchers, text):
    """The annotations that the runner makes of text's lines, as (file, line, column, severity,
    message, code): each line is read by the first matcher whose pattern it matches, the severity
    is the one captured or else the matcher's own, and only error, warning and notice annotate."""
    found = []
    for line in text.splitlines():
        for matcher in matchers:
            pattern = matcher["pattern"][0]
            match = re.match(pattern["regexp"], line)
            if not match:
                continue
            fields = {field: match.group(pattern[field]) if field in pattern else None for field in FIELDS}
            fields["severity"] = (fields["severity"] or matcher.get("severity", "")).lower()
            if fields["severity"] in ANNOTATED:
                found.append(tuple(fields[field] for field in FIELDS))
            break
    return found


def check_hostile(setupcheck, matchers):
    """Under --strict, as in CI, every line of the output is a diagnostic of the script that the
    matcher reads, none is a workflow command (a line that starts with "::"), and no escape
    sequence reaches the log."""
    run = run_setupcheck(setupcheck, HOSTILE_SCRIPT, ["hud.dat"] + HOSTILE_FILES, ["--strict", "mod/setup.ini"])
    problems = []
    lines = run.stderr.decode("utf-8").split("\n")
    if lines[-1] != "" or len(lines) < 5:
        problems.append("the output %r" % run.stderr)
    for line in lines[:-1]:
        found = annotations(matchers, line)
        if not found or found[0][0] != "mod/setup.ini" or line.lstrip().startswith("::"):
            problems.append("a line that is no diagnostic of the script: %r" % line)
    if b"\x1b" in run.stderr or b"\x07" in run.stderr:
        problems.append("an escape sequence reaches the log")
    if run.returncode != 1:
        problems.append("exit %d, not 1" % run.returncode)
    return problems


# Script folders from outside (a pull request's) whose names would make a diagnostic line a
# workflow command or pin it on another file's line, each with the name that the matcher must read.
HOSTILE_FOLDERS = [("::error file=README.md,line=1::forged", "./::error file=README.md,line=1::forged/setup.ini"),
                   ("x.ini:99:1: error: y", "x.ini\\x3a99\\x3a1: error: y/setup.ini"),
                   ("x.ini:0:1: error: y", "x.ini\\x3a0\\x3a1: error: y/setup.ini"),
                   ("\u202ebad", "\\u202ebad/setup.ini")]


def check_folder_names(setupcheck, matchers):
    """A script under a hostile folder name gives diagnostics that the matcher reads with the
    script's name, escaped, and its own line; none is a workflow command."""
    problems = []
    for folder_name, shown in HOSTILE_FOLDERS:
        with tempfile.TemporaryDirectory() as folder:
            os.makedirs(os.path.join(folder, folder_name, "data"))
            with open(os.path.join(folder, folder_name, "setup.ini"), "w") as out:
                out.write("[UPDATE]\nmain.big\n[FOO]\n[REBUILD]\n")
            run = subprocess.run([setupcheck, os.path.join(folder_name, "setup.ini")], cwd=folder, capture_output=True)
        text = run.stderr.decode("utf-8")
        found = [(f[0], f[1], f[3], f[5]) for f in annotations(matchers, text)]
        if found != [(shown, "3", "error", "stray-bracket")] or any(line.startswith("::") for line in text.splitlines()):
            problems.append("under %r setupcheck (exit %d) wrote %r,\n  the runner would annotate %r" %
                            (folder_name, run.returncode, text, found))
    return problems


def unescape(text, codes):
    """text as the runner unescapes a command's value: each of codes, then %25 last."""
    for code, character in codes + [("%25", "%")]:
        text = text.replace(code, character)
    return text


def github_annotations(text):
    """The annotations that the runner makes of text's lines as workflow commands, as FIELDS (the
    code is the title; a line that is no command is None): its ActionCommand.TryParseV2 takes a
    line that starts with "::", the command's name up to a space, its properties up to the next
    "::", split at each ',' and at the first '=' of each, and the rest as the message."""
    found = []
    for line in text.splitlines():
        end = line.find("::", 2)
        if not line.startswith("::") or end < 0:
            found.append(None)
            continue
        name, _, listed = line[2:end].partition(" ")
        properties = {}
        for item in filter(None, listed.split(",")):
            key, equals, value = item.partition("=")
            if equals:
                properties[key] = unescape(value, [("%0D", "\r"), ("%0A", "\n"), ("%3A", ":"), ("%2C", ",")])
        message = unescape(line[end + 2:], [("%0D", "\r"), ("%0A", "\n")])
        found.append((properties.get("file"), properties.get("line"), properties.get("col"), name, message,
                      properties.get("title")) if name in ANNOTATED else None)
    return found


def check_github_form(setupcheck, matchers, script, files, folder_name):
    """--format github on folder_name/setup.ini: every line of standard output is an annotation,
    the same as the matcher makes of the gcc lines but on the path as given, and no line of
    standard error or of a message is a command."""
    with tempfile.TemporaryDirectory() as folder:
        os.makedirs(os.path.join(folder, folder_name, "data"))
        for name in files:
            open(os.path.join(folder, folder_name, "data", name), "w").close()
        with open(os.path.join(folder, folder_name, "setup.ini"), "w") as out:
            out.write(script)
        path = os.path.join(folder_name, "setup.ini")
        gcc = subprocess.run([setupcheck, "--strict", path], cwd=folder, capture_output=True)
        github = subprocess.run([setupcheck, "--strict", "--format=github", path], cwd=folder, capture_output=True)
    found = github_annotations(github.stdout.decode("utf-8"))
    expected = [(None,) + a[1:] for a in annotations(matchers, gcc.stderr.decode("utf-8"))]
    problems = []
    if [(None,) + f[1:] if f else None for f in found] != expected or github.returncode != gcc.returncode:
        problems.append("under %r --format github (exit %d) wrote %r,\n  the runner would annotate %r where the "
                        "matcher has %r" % (folder_name, github.returncode, github.stdout, found, expected))
    files_named = {f[0] for f in found if f}
    if files_named and files_named != {escaped_path(path)}:
        problems.append("under %r the annotations are on %r" % (folder_name, files_named))
    if any(line.startswith("::") for line in github.stderr.decode("utf-8").splitlines()) or \
            any("\n" in f[4] or "\r" in f[4] or f[4].startswith("::") or "##[" in f[4] for f in found if f):
        problems.append("under %r a text forges a command: %r" % (folder_name, github))
    return problems


def escaped_path(path):
    """path as setupcheck names it: each control character escaped (the ones used here)."""
    return path.replace("\n", "\\x0a").replace("\u202e", "\\u202e")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--setupcheck", required=True)
    parser.add_argument("--matcher", required=True)
    arguments = parser.parse_args()
    with open(arguments.matcher) as matcher:
        matchers = json.load(matcher)["problemMatcher"]
    results = Results()

    def annotated(data, expected, text=SCRIPT):
        with tempfile.TemporaryDirectory() as folder:
            if data:
                os.makedirs(os.path.join(folder, "data"))
                for name in ("hud.dat", "menu.dat"):
                    open(os.path.join(folder, "data", name), "w").close()
            with open(os.path.join(folder, "setup.ini"), "w") as script:
                script.write(text)
            run = subprocess.run([arguments.setupcheck, "setup.ini"], cwd=folder, capture_output=True, text=True)
        found = annotations(matchers, run.stderr)
        if run.returncode == 1 and found == expected:
            return []
        return ["setupcheck (exit %d) wrote %r,\nthe runner would annotate %r" % (run.returncode, run.stderr, found)]

    results.add("the problem matchers read setupcheck's diagnostics", annotated(True, EXPECTED))
    results.add("errors, warnings and notes each annotate: as error, warning and notice",
                annotated(False, EXPECTED_NOTED, NOTED_SCRIPT))

    # A diagnostic about the data folder as a whole names the script's first line: here the clash, and
    # the file of the two that no command inserts.
    clash = run_setupcheck(arguments.setupcheck, "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n[REBUILD]\n", ["hud.dat", "HUD.dat"],
                           ["--strict", "mod/setup.ini"])
    found = annotations(matchers, clash.stderr.decode())
    whole = clash.returncode == 1 and [(f[1], f[5]) for f in found] == [("1", "case-clash"), ("1", "unused-data-file")]
    results.add("the matcher reads a diagnostic about the data folder",
                [] if whole else ["setupcheck (exit %d) wrote %r" % (clash.returncode, clash.stderr)])

    results.add("names and lines from outside forge no line of the log", check_hostile(arguments.setupcheck, matchers))
    results.add("a script's folder name forges no line and moves no annotation", check_folder_names(arguments.setupcheck, matchers))
    problems = []
    for script, files, folder_name in [(SCRIPT, ["hud.dat", "menu.dat"], "mod"), (SCRIPT, [], "my mod"),
                                       (HOSTILE_SCRIPT, ["hud.dat"] + HOSTILE_FILES, "mod"),
                                       ("[UPDATE]\nmain.big\n[INSERT]\n100%.dat\n", [], "a,b:1%25")] + \
            [("[UPDATE]\nmain.big\n[FOO]\n[REBUILD]\n", [], name) for name, _ in HOSTILE_FOLDERS]:
        problems += check_github_form(arguments.setupcheck, matchers, script, files, folder_name)
    results.add("--format github annotates as the matcher does, on the path as given", problems)
    return results.close()


if __name__ == "__main__":
    sys.exit(main())
