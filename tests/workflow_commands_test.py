#!/usr/bin/env python3
"""No line of setupcheck's output is taken by a CI runner for a workflow command, whatever the
package or the command line holds. Names of data files, folder names of scripts, about lines,
arguments and the program's own name are made around both forms of command, with Unicode white
space, characters that a comparison skips and case variants; every line of every form (gcc, json,
sarif, --about, --batch, --explain, usage and I/O errors) is read as GitHub's runner reads it.
--batch, which keeps its exact bytes, prints nothing of a batch with such a line: -o FILE has it.
The github form, made of commands on purpose, writes only annotations, one a line, and no text in
them (a name, a message) holds a command or a line break once the runner has unescaped it."""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import unicodedata

from results import Results


# What .NET's Char.IsWhiteSpace holds for, and String.TrimStart() takes off the start of a line:
# U+0009 to U+000D, the space separators (Zs), U+0085, U+2028 and U+2029.
DOTNET_WHITE_SPACE = "".join(map(chr, [*range(0x09, 0x0E), 0x20, 0x85, 0xA0, 0x1680, *range(0x2000, 0x200B),
                                       0x2028, 0x2029, 0x202F, 0x205F, 0x3000]))


def runner_lines(output):
    """The lines of output as the runner reads a step's output: UTF-8, a byte that is none taken
    for U+FFFD, lines ended by LF, CR or CR LF (.NET's StreamReader.ReadLine)."""
    return re.split(r"\r\n|\r|\n", output.decode("utf-8", "replace"))


def is_workflow_command(line):
    """Whether the runner could take line for a workflow command, whatever its name (the runner
    compares names without case; any name counts here). Its ActionCommand.TryParseV2 takes a line
    whose TrimStart() starts with "::"; TryParse takes one where IndexOf("##[") finds the prefix and
    a "]" follows it. Its StartsWith and IndexOf are culture-sensitive, which skips controls and
    format characters (Cc, Cf: U+00AD, U+200B, U+FEFF, ...), and a stream's first byte-order mark
    is dropped as it is read: those count for nothing here."""
    seen = "".join(c for c in line if c in DOTNET_WHITE_SPACE or unicodedata.category(c) not in ("Cc", "Cf"))
    if seen.lstrip(DOTNET_WHITE_SPACE).startswith("::"):
        return True
    prefix = seen.find("##[")
    return prefix >= 0 and "]" in seen[prefix + 3:]


# What goes before a command: nothing, each kind of white space that TrimStart() takes, and
# characters that a culture-sensitive comparison skips.
LEADS = ["", " ", "  ", "\u00a0", "\u1680", "\u2003", "\u200a", "\u2028", "\u2029", "\u202f", "\u205f", "\u3000",
         "\u0085", "\u200b", "\ufeff", "\u00ad", " \u00a0\u2003"]
# Commands in both forms, in several cases, and with skipped characters inside their prefix.
COMMANDS = ["::error title=x::forged", "::ERROR::forged", "::Add-Mask::x", ":\u200b:warning::forged",
            "##[error]forged", "##[Remove-Matcher owner=setupcheck]x", "x ##[WARNING]forged", "#\u00ad#[error]forged",
            "##\u200b[group]x"]
HOSTILE = [lead + command for lead in LEADS for command in COMMANDS]
# The ones that a Windows name can hold (no ':') and both code pages can write, which an accepted
# script can name.
NAMABLE = [text for text in HOSTILE if ":" not in text and
           all(text.encode(page, "ignore").decode(page) == text for page in ("cp1252", "cp437"))]
# About lines in the ANSI code page: what cp1252 can write of them (U+00A0 and U+00AD among it).
# A line with '#' is a comment to the installer, but the first after a header: one of them leads.
ABOUT = [b"##[error]forged"] + sorted({line for line in (text.encode("cp1252", "ignore") for text in HOSTILE)
                                      if b"#" not in line})


def commands_in(name, output):
    """A problem for each line of output that the runner would take for a workflow command."""
    return ["%s: the runner takes %r for a workflow command" % (name, line)
            for line in runner_lines(output) if is_workflow_command(line)]


def annotations_only(name, output):
    """A problem for each line of output, the github form's, that is no annotation command, that
    holds a control (as the rest of the output, every one escaped), whose values, unescaped as the
    runner does (%25 last), hold a line break, or whose message holds a command. (The runner takes a line that is a command of its own as that one command, and its
    file property is the path as given, "##[" or "::" and all.)"""
    problems = []
    for line in runner_lines(output)[:-1]:
        command = re.fullmatch(r"::(error|warning|notice) ([^:]*)::(.*)", line)
        values = [value for item in (command.group(2).split(",") if command else []) for value in item.split("=", 1)[1:]]
        values = [re.sub("%0[DA]", "\n", value).replace("%3A", ":").replace("%2C", ",").replace("%25", "%")
                  for value in values + [command.group(3) if command else ""]]
        raw = [c for c in line if unicodedata.category(c) == "Cc" or c in "\u061c\u200e\u200f" or
               "\u202a" <= c <= "\u202e" or "\u2066" <= c <= "\u2069"]
        if not command or raw or any("\n" in value or "\r" in value for value in values) or \
                is_workflow_command(values[-1]):
            problems.append("%s: the runner takes %r for no annotation of setupcheck's" % (name, line))
    return problems


def run(setupcheck, arguments, cwd, program=None, stdin=b""):
    """Runs setupcheck, under the name program when given; returns the finished process."""
    return subprocess.run([program or setupcheck] + arguments, executable=setupcheck, cwd=cwd, input=stdin,
                          capture_output=True)


def every_line(name, process, status):
    """The problems of a run: a line of standard output or error that is a command, another exit status."""
    problems = commands_in(name + " (standard output)", process.stdout) + \
        commands_in(name + " (standard error)", process.stderr)
    if process.returncode not in status:
        problems.append("%s: exit %d: %r" % (name, process.returncode, process.stderr[-300:]))
    return problems


def write_package(folder, names, about=b""):
    """folder/setup.ini inserting names, each the first line after an [INSERT] of its own (which
    the installer takes for a name whatever it holds), in the ANSI code page, with each file in
    folder/data; and about as [INFO]."""
    os.makedirs(os.path.join(folder, "data"), exist_ok=True)
    for name in names:
        open(os.path.join(folder, "data", name), "w").close()
    inserts = "".join("[INSERT]\n%s\n" % name for name in names).encode("cp1252", "replace")
    with open(os.path.join(folder, "setup.ini"), "wb") as out:
        out.write(b"[UPDATE]\nmain.big\n" + inserts + b"[REBUILD]\n[INFO]\n" + about)


def check_forms(setupcheck, work):
    """Every form of a check of scripts that name hostile files, under hostile folder names, with
    one script that can't be read, and with more diagnostics than are shown."""
    problems = []
    folders = []
    for text in HOSTILE:
        write_package(os.path.join(work, text), [text + ".dat"], b"about\n")
        folders.append(os.path.join(text, "setup.ini"))
    many = os.path.join(work, "many")
    write_package(many, NAMABLE[:1])
    with open(os.path.join(many, "setup.ini"), "ab") as out:
        out.write(b"[INSERT]\n\n" + (NAMABLE[0] + "\n").encode() * 1005)
    scripts = folders + ["many/setup.ini", os.path.join(HOSTILE[0], "missing.ini")]
    for form in ([], ["--format", "json"], ["--format", "sarif"]):
        process = run(setupcheck, ["--strict"] + form + scripts, work)
        problems += every_line("the check %s" % " ".join(form), process, [2])
    github = run(setupcheck, ["--strict", "--format=github"] + scripts, work)
    problems += annotations_only("the check --format github", github.stdout)
    problems += commands_in("the check --format github (standard error)", github.stderr)
    if github.returncode != 2 or github.stdout.count(b"\n") < len(scripts):
        problems.append("the check --format github (exit %d) wrote %r" % (github.returncode, github.stdout[:300]))
        # The documents keep their values: the names as they are, "##[" and all.
        if form == ["--format", "json"] and [d["file"] for d in json.loads(process.stdout)["files"]] != scripts:
            problems.append("the JSON document names other files: %r" % process.stdout[:300])
        if form == ["--format", "sarif"] and not any("'##[error]forged.dat'" in result["message"]["text"]
                                                     for result in json.loads(process.stdout)["runs"][0]["results"]):
            problems.append("the SARIF log quotes no name as it is: %r" % process.stdout[:300])
    if b"not shown" not in run(setupcheck, ["many/setup.ini"], work).stderr:
        problems.append("no line says how many diagnostics were not shown")
    return problems


def check_about_and_batch(setupcheck, work):
    """--about of hostile about lines, and --batch of hostile names: standard output has no
    command, a batch with one is not printed but named, and -o writes its exact bytes."""
    problems = []
    package = os.path.join(work, "accepted")
    write_package(package, [name + ".dat" for name in NAMABLE], b"\n".join(ABOUT) + b"\n")
    about = run(setupcheck, ["--about", "setup.ini"], package)
    problems += every_line("--about", about, [0])
    if about.stdout.count(b"\n") != len(ABOUT):
        problems.append("--about printed %r" % about.stdout[:300])
    batch = run(setupcheck, ["--batch", "setup.ini"], package)
    problems += every_line("--batch", batch, [2])
    if batch.stdout or b"line 9 of the batch" not in batch.stderr or b"-o FILE" not in batch.stderr:
        problems.append("--batch printed %r and said %r" % (batch.stdout[:300], batch.stderr))
    written = run(setupcheck, ["--batch", "-o", "setup.bat", "setup.ini"], package)
    with open(os.path.join(package, "setup.bat"), "rb") as made:
        exact = made.read()
    if written.returncode != 0 or not all(name.encode("cp437", "replace") in exact
                                          for name in NAMABLE if "##[" in name):
        problems.append("--batch -o (exit %d) wrote %r" % (written.returncode, exact[:300]))
    # A batch with none prints as it is.
    plain = os.path.join(work, "plain")
    write_package(plain, [name + ".dat" for name in NAMABLE if "#" not in name][:3])
    printed = run(setupcheck, ["--batch", "setup.ini"], plain)
    problems += every_line("--batch with no command", printed, [0])
    if not printed.stdout.startswith(b"@ECHO OFF\r\n"):
        problems.append("--batch with no command printed %r" % printed.stdout[:300])
    return problems


def check_own_messages(setupcheck, work):
    """Usage, version, --explain and I/O errors, with hostile arguments and under hostile program names."""
    problems = []
    for text in HOSTILE:
        for arguments in (["--x" + text], ["--format", "json", "--x" + text], [text + ".ini"],
                          ["--format", "json", text + ".ini"], ["--batch", "-o", "x/" + text, "missing.ini"]):
            problems += every_line("%r" % arguments, run(setupcheck, arguments, work), [2])
        for arguments in (["--format=github", "--x" + text], ["--format=github", text + ".ini"]):
            process = run(setupcheck, arguments, work)
            problems += annotations_only("%r" % arguments, process.stdout) + \
                commands_in("%r (standard error)" % arguments, process.stderr)
    for program in HOSTILE[::3]:
        for arguments, status in (([], [2]), (["--help"], [0]), (["--version"], [0]), (["--nothing"], [2]),
                                  (["--explain", "ignored-line"], [0]), (["-", "--stdin-name", program], [1])):
            problems += every_line("%r as %r" % (arguments, program),
                                   run(setupcheck, arguments, work, program, b"[FOO]\n"), status)
        github = run(setupcheck, ["--format=github", "missing.ini", "-"], work, program, b"[FOO]\n")
        problems += annotations_only("--format github as %r" % program, github.stdout) + \
            commands_in("--format github as %r (standard error)" % program, github.stderr)
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--setupcheck", required=True)
    arguments = parser.parse_args()
    results = Results()
    # The oracle itself: each hostile text is a command to the runner, on a line of its own.
    results.add("every text made is a workflow command on a line of its own",
                ["%r is none" % text for text in HOSTILE if not is_workflow_command(text)])
    with tempfile.TemporaryDirectory() as work:
        results.add("the gcc, json and sarif forms hold no workflow command, the github form only its own",
                    check_forms(arguments.setupcheck, work))
        results.add("--about and --batch print no workflow command", check_about_and_batch(arguments.setupcheck, work))
        results.add("usage, version, --explain and I/O errors hold no workflow command",
                    check_own_messages(arguments.setupcheck, work))
    return results.close()


if __name__ == "__main__":
    sys.exit(main())
