#!/usr/bin/env python3
"""Every setupcheck command that README.md, the author's guide and README.txt show runs as written,
in the shell it is shown for, in a copy of the sample package: the bash ones (README.md and
docs/setup-ini.md) in bash with the host setupcheck, the Windows ones (README.txt) in Wine's cmd
with SetupCheck.exe. Each must end with status 0, and the shell must hand the program what the
example means: bash takes away a backslash outside quotes, and Windows' rules for a command line
make a backslash before a quote a quote within the argument. Besides, --format json prints one
JSON document with an "error" member on a usage or I/O error.

A command with a placeholder in capitals (FILE, CODE, [OPTIONS]) is not run. Every file and folder
that README.md's source layout names is in the tree."""
import argparse
import glob
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

from results import Results

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")

SAMPLE = os.path.join(ROOT, "examples", "sample-mod")
PLACEHOLDER = re.compile(r"\b[A-Z]{3,}\b|\[OPTIONS\]")


def bash_examples():
    """The setupcheck commands of README.md and the guide: code spans, and `- run:` lines of jobs."""
    found = []
    for name in ("README.md", os.path.join("docs", "setup-ini.md")):
        with open(os.path.join(ROOT, name), encoding="utf-8") as text:
            for line in text:
                commands = re.findall(r"`(setupcheck [^`]*)`", line)
                run = re.match(r"\s*- run: (setupcheck .*)$", line)
                commands += [run.group(1)] if run else []
                found += [(name, command) for command in commands if not PLACEHOLDER.search(command)]
    return found


def windows_examples():
    """The SetupCheck.exe commands that README.txt shows on lines of their own (what follows three
    spaces is their description)."""
    with open(os.path.join(ROOT, "docs", "package-authors.txt"), encoding="utf-8") as text:
        lines = [re.split(r"\s{3,}", line.strip())[0] for line in text if line.startswith("  SetupCheck.exe ")]
    return [("README.txt", line) for line in lines if line != "SetupCheck.exe" and not PLACEHOLDER.search(line)]


def windows_arguments(line):
    """The arguments that a Windows program gets of a command line (CommandLineToArgvW's rules):
    2n backslashes before a quote are n, 2n+1 are n and a quote within the argument."""
    arguments, word, quoted, any_word, i = [], "", False, False, 0
    while i < len(line):
        c = line[i]
        if c == "\\":
            run = len(line[i:]) - len(line[i:].lstrip("\\"))
            if line[i + run:i + run + 1] == '"':
                word += "\\" * (run // 2) + ('"' if run % 2 else "")
                quoted ^= run % 2 == 0
                i += run + 1
            else:
                word += "\\" * run
                i += run
            any_word = True
            continue
        if c == '"':
            quoted = not quoted
            any_word = True
        elif c in " \t" and not quoted:
            if any_word:
                arguments.append(word)
            word, any_word = "", False
        else:
            word += c
            any_word = True
        i += 1
    if any_word:
        arguments.append(word)
    return arguments


def package(work):
    """A copy of the sample package, with another copy of it as mymod inside and its script as
    draft.ini beside it, the names that the examples give them."""
    folder = os.path.join(work, "package")
    shutil.copytree(SAMPLE, folder)
    shutil.copytree(SAMPLE, os.path.join(folder, "mymod"))
    shutil.copy(os.path.join(SAMPLE, "setup.ini"), os.path.join(folder, "draft.ini"))
    return folder


def run_bash(setupcheck, command):
    problems = []
    words = shlex.split(command)
    if sum(word.count("\\") for word in words) != command.count("\\"):
        problems.append("bash takes a backslash away: the program gets %r" % words)
    with tempfile.TemporaryDirectory() as work:
        folder = package(work)
        tools = os.path.join(work, "bin")
        os.mkdir(tools)
        os.symlink(os.path.abspath(setupcheck), os.path.join(tools, "setupcheck"))
        if "--init" in words:
            os.remove(os.path.join(folder, "setup.ini"))  # a first script, for a package that has none
        env = dict(os.environ, PATH=tools + os.pathsep + os.environ["PATH"])
        done = subprocess.run(["bash", "-c", command], cwd=folder, env=env, capture_output=True, timeout=60)
        if done.returncode != 0:
            problems.append("exit status %d: %s" % (done.returncode, done.stderr.decode("utf-8", "replace").strip()))
        elif "--init" in words and "-o" in words:
            problems += init_problems(os.path.join(folder, words[words.index("-o") + 1]))
    return problems


def json_errors(setupcheck):
    """--format json on a usage error and on an I/O error: one JSON document with "error"."""
    problems = []
    with tempfile.TemporaryDirectory() as work:
        for arguments, status in ((["--format", "json", "--unknown"], 2), (["--format", "json", "--oem-codepage", "1"], 2),
                                  (["--format", "json", "missing.ini"], 2)):
            done = subprocess.run([setupcheck] + arguments, cwd=work, capture_output=True, timeout=60)
            try:
                document = json.loads(done.stdout)
            except ValueError:
                problems.append("%s: standard output is no JSON document: %r" % (" ".join(arguments), done.stdout))
                continue
            if done.returncode != status or not isinstance(document, dict) or not document.get("error"):
                problems.append("%s: exit status %d, %r" % (" ".join(arguments), done.returncode, document))
            elif document["error"] not in done.stderr.decode("utf-8", "replace"):
                problems.append("%s: the error %r is not the one on standard error" % (" ".join(arguments), document))
    return problems


def init_problems(script):
    """What is wrong with the script that an --init example wrote for the sample package: it must
    name the game file as typed and put textures.dat under [INSERTCOM], as the example means."""
    try:
        with open(script, "rb") as made:
            text = made.read()
    except OSError as error:
        return ["--init wrote no script: %s" % error]
    wanted = b"[UPDATE]\r\narchives\\main.big\r\n"
    return [] if wanted in text and b"[INSERTCOM]\r\ntextures.dat\r\n" in text else \
        ["the script does not update archives\\main.big with textures.dat compressed: %r" % text[:600]]


def check_windows(exe, results):
    from wine import fresh_wine

    with fresh_wine("doc-examples-") as wine:
        for source, command in windows_examples():
            problems = []
            if any('"' in argument for argument in windows_arguments(command)):
                problems.append("a backslash before a quote keeps the quote in the argument: the program gets %r"
                                % windows_arguments(command))
            work = tempfile.mkdtemp(dir=wine.root)
            folder = package(work)
            shutil.copy(exe, os.path.join(folder, "SetupCheck.exe"))
            if "--init" in command:
                os.remove(os.path.join(folder, "setup.ini"))  # a first script, for a package that has none
            # Through a batch file: cmd reads its line as typed, where an argument of wine would
            # reach cmd quoted by Wine's own rules. The examples hold no '%', which a batch reads
            # otherwise than the prompt.
            with open(os.path.join(folder, "example.bat"), "w", newline="\r\n") as batch:
                batch.write("@" + command + "\n")
            code = wine.run(["cmd", "/c", "example.bat"], cwd=folder, name="example")
            out, err = wine.output("example")
            if code != 0:
                problems.append("exit status %d: %s" % (code, err.strip()))
            if "--install-dir" in command and b'"C:\\Games\\Corvath 2005\\archives\\main.big"' not in out:
                problems.append("the batch names no game file in the install folder: %r" % out[:600])
            if "--init" in command:
                problems += init_problems(os.path.join(folder, "setup.ini"))
            results.add("%s: %s" % (source, command), problems)


def layout_names():
    """The files and folders that README.md's source layout names: each code span of the section
    but an option."""
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as text:
        section = text.read().split("\n## Source layout\n", 1)[1].split("\n## ", 1)[0]
    return [name for name in re.findall(r"`([^`]+)`", section) if not name.startswith("-")]


def check_layout():
    """Each name of the layout is in the tree: a path from the top (a pattern matches something),
    or else the name of a file or folder somewhere, with or without its extension."""
    names = set()
    for folder, folders, files in os.walk(ROOT):
        folders[:] = [f for f in folders if f not in (".git", "build", "dist", "__pycache__")]
        names.update(folders)
        names.update(files)
        names.update(os.path.splitext(f)[0] for f in files)
    return ["README.md's source layout names %r, which is not in the tree" % name for name in layout_names()
            if not glob.glob(os.path.join(ROOT, name)) and name not in names]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--setupcheck", help="the host setupcheck: runs the bash examples")
    parser.add_argument("--windows-setupcheck", help="SetupCheck.exe: runs README.txt's examples under Wine's cmd")
    arguments = parser.parse_args()
    if arguments.setupcheck:
        arguments.setupcheck = os.path.abspath(arguments.setupcheck)
    results = Results()
    results.add("every file and folder of README.md's source layout is in the tree", check_layout())
    if arguments.setupcheck:
        for source, command in bash_examples():
            results.add("%s: %s" % (source, command), run_bash(arguments.setupcheck, command))
        results.add("--format json on a usage or I/O error", json_errors(arguments.setupcheck))
    if arguments.windows_setupcheck:
        check_windows(arguments.windows_setupcheck, results)
    return results.close()


if __name__ == "__main__":
    sys.exit(main())
