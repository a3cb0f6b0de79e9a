#!/usr/bin/env python3
"""The editor set-ups that the guide and README.txt show read setupcheck's diagnostics: the vim
line, loaded in the real vim, gives a quickfix entry for each diagnostic (through :cgetexpr and
through :make as the line sets it up), and VS Code's $gcc matcher takes each error and warning of
what the task runs. Both documents show the same lines."""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

from results import Results


# A script in a folder with a space, without its data folder: a note, a warning and an error.
SCRIPT_NAME = "my mod/setup.ini"
SCRIPT = "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n\nmenu.dat\n[insert]\n"
DIAGNOSTIC = re.compile(r"^(.*?):(\d+):(\d+): (error|warning|note): (.*)$")
# VS Code's built-in $gcc pattern: file, line, column, severity, message.
GCC_PATTERN = re.compile(r"^(.*?):(\d+):(\d*):?\s+(?:fatal\s+)?(warning|error):\s+(.*)$")


def blocks(guide):
    """The fenced blocks of the guide."""
    return re.findall(r"^```\n(.*?)^```$", guide, re.S | re.M)


def indented(text):
    """text as README.txt shows an example: each line indented by two spaces."""
    return "".join("  " + line + "\n" if line else "\n" for line in text.splitlines())


def expected_entries(diagnostics):
    """(file, line, column, type, text) of each diagnostic line, as vim's quickfix list holds it."""
    found = []
    for line in diagnostics.splitlines():
        match = DIAGNOSTIC.match(line)
        found.append((match.group(1), int(match.group(2)), int(match.group(3)), match.group(4)[0], match.group(5))
                     if match else ("not a diagnostic", line))
    return found


def quickfix(folder, commands, environment):
    """Runs vim on the script with commands and returns its quickfix list: (buffer name, line,
    column, type, text) for each valid entry, and how many were not valid."""
    listing = os.path.join(folder, "quickfix.json")
    dump = ("call writefile([json_encode(map(getqflist(), {_, e -> [bufname(e.bufnr), e.lnum, e.col, e.type, e.text, "
            "e.valid]}))], '%s')" % listing)
    arguments = ["vim", "-es", "-u", "NONE", "-i", "NONE", "-N"]
    for command in commands + [dump, "qa!"]:
        arguments += ["-c", command]
    run = subprocess.run(arguments, cwd=folder, env=environment, stdin=subprocess.DEVNULL, capture_output=True,
                         timeout=60)
    if not os.path.exists(listing):
        return None, "vim (exit %d) wrote no list: %r" % (run.returncode, run.stdout + run.stderr)
    with open(listing) as entries:
        found = json.load(entries)
    os.remove(listing)
    return [tuple(e[:5]) for e in found if e[5]], sum(1 for e in found if not e[5])


def check_vim(folder, line, diagnostics, environment):
    problems = []
    expected = expected_entries(diagnostics)
    with open(os.path.join(folder, "diagnostics.txt"), "w") as out:
        out.write(diagnostics)
    setting = re.search(r" errorformat=((?:\\.|[^\s\\])+)", line)  # up to a space not escaped
    if not setting:
        return ["no errorformat in %r" % line]
    edit = "edit " + SCRIPT_NAME.replace(" ", "\\ ")
    for how, commands in ((":cgetexpr", ["set errorformat=" + setting.group(1),
                                         "cgetexpr readfile('diagnostics.txt')"]),
                          (":make", [line, edit, "silent make"])):
        entries, invalid = quickfix(folder, commands, environment)
        if entries != expected or invalid:
            problems.append("through %s vim listed %r (and %r entries not valid),\n  setupcheck said %r" %
                            (how, entries, invalid, diagnostics))
    return problems


def check_vscode(folder, task, diagnostics, setupcheck):
    """Runs the task's command as VS Code would, in the workspace folder, and reads its output with
    the $gcc pattern."""
    definition = json.loads(task)["tasks"][0]
    if definition["problemMatcher"] != "$gcc" or definition["type"] != "process":
        return ["the task %r" % definition]
    command = [setupcheck if definition["command"] == "setupcheck" else definition["command"]]
    command += [argument.replace("${relativeFile}", SCRIPT_NAME) for argument in definition["args"]]
    run = subprocess.run(command, cwd=folder, capture_output=True, text=True)
    read = [match.groups() for match in map(GCC_PATTERN.match, run.stdout.splitlines() + run.stderr.splitlines())
            if match]
    expected = [(f, str(line), str(column), {"e": "error", "w": "warning"}[kind], text)
                for f, line, column, kind, text in expected_entries(diagnostics) if kind != "n"]
    if read != expected or not expected:
        return ["$gcc read %r,\n  setupcheck said %r" % (read, diagnostics)]
    return []


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--setupcheck", required=True, help="setupcheck, put on PATH for vim")
    parser.add_argument("--source", required=True, help="the repository's top")
    tools = parser.parse_args()
    setupcheck = os.path.abspath(tools.setupcheck)
    with open(os.path.join(tools.source, "docs", "setup-ini.md")) as guide:
        shown = blocks(guide.read())
    with open(os.path.join(tools.source, "docs", "package-authors.txt")) as readme:
        readme = readme.read()
    vim = [b for b in shown if b.startswith("autocmd ") and "errorformat=" in b]
    task = [b for b in shown if '"$gcc"' in b]

    results = Results()
    results.add("README.txt shows the guide's vim line and VS Code task",
                [] if len(vim) == 1 and len(task) == 1 and indented(vim[0]) in readme and indented(task[0]) in readme
                else ["the guide shows %r and %r; README.txt does not show them alike" % (vim, task)])
    if len(vim) != 1 or len(task) != 1:
        return results.close()
    with tempfile.TemporaryDirectory(prefix="setupcheck-editors-") as folder:
        os.makedirs(os.path.join(folder, os.path.dirname(SCRIPT_NAME)))
        with open(os.path.join(folder, SCRIPT_NAME), "w") as script:
            script.write(SCRIPT)
        diagnostics = subprocess.run([setupcheck, SCRIPT_NAME], cwd=folder, capture_output=True, text=True).stderr
        environment = dict(os.environ, PATH=os.path.dirname(setupcheck) + os.pathsep + os.environ["PATH"])
        results.add("vim's quickfix list holds each diagnostic",
                    check_vim(folder, vim[0].strip(), diagnostics, environment))
        results.add("VS Code's $gcc matcher reads each error and warning of the task",
                    check_vscode(folder, task[0], diagnostics, setupcheck))
    return results.close()


if __name__ == "__main__":
    sys.exit(main())
