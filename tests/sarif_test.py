#!/usr/bin/env python3
"""setupcheck --format sarif writes SARIF 2.1.0 that GitHub code scanning takes: the SARIF
Multitool's validate reports no error and no warning on it, and it says what the gcc form says.
One run, one rule for each code that setupcheck can emit (described by the guide), and a result
for each diagnostic with its code, level, message and place (file, line, column); the tool's
version is setupcheck's. Scripts with errors, warnings and a note, a clean one, and scripts named
by a relative path with a space and letters beyond ASCII and by an absolute path, and one with
more diagnostics than are shown; and runs that can't read a script, or any, or that refuse the game
folder, whose log says so in an error notification of the invocation, which did not succeed. Each
rule's level and texts are read against the guide's section of its code."""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import urllib.parse

from results import Results

GUIDE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs", "setup-ini.md")
GCC = re.compile(r"(.+):(\d+):(\d+): (error|warning|note): (.+) \[([a-z0-9-]+)\]$")
# A finding of the Multitool: "FILE(LINE,COLUMN): LEVEL ID: text".
FINDING = re.compile(r".*\(\d+,\d+\): (error|warning|note) [A-Z]+\d+: ")
CASES = [
    # (name, folder of the package, the script's name in it, data folder or None, script)
    ("errors and warnings", "mod", "setup.ini", ["hud.dat"],
     "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n\nmenu.dat\n[insert]\nC:\\x.dat\n"),
    ("a note", "mod", "setup.ini", None, "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n[REBUILD]\n"),
    ("a clean script", "mod", "setup.ini", ["hud.dat"], "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n[REBUILD]\n"),
    ("a path with a space and letters beyond ASCII", "Mods/Größe 2", "setup #1.ini", ["hud.dat"],
     "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n"),
    ("more diagnostics than are shown", "mod", "setup.ini", ["hud.dat"],
     "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n[REBUILD]\n\n" + "hud.dat\n" * 1005),
]
OMITTED = re.compile(r"setupcheck: (\d+ more .* not shown)$")


def location_path(uri, cwd):
    """The file that a result's URI names: a file: URI or one relative to the working folder."""
    parsed = urllib.parse.urlsplit(uri)
    path = urllib.parse.unquote(parsed.path)
    return path if parsed.scheme == "file" else os.path.join(cwd, path)


def compare(sarif, gcc, script, cwd, version):
    """What is wrong with the SARIF log, given the gcc form of the same check."""
    problems = []
    if sarif.get("version") != "2.1.0" or len(sarif.get("runs", [])) != 1:
        return ["not one run of SARIF 2.1.0: %r" % sarif.get("version")]
    run = sarif["runs"][0]
    driver = run["tool"]["driver"]
    if driver.get("name") != "setupcheck" or driver.get("version") != version:
        problems.append("the tool is %r %r, not setupcheck %s" % (driver.get("name"), driver.get("version"), version))
    rules = driver.get("rules", [])
    ids = [rule["id"] for rule in rules]
    if len(set(ids)) != len(ids) or len(ids) < 20:
        problems.append("the rules are %r" % ids)
    for rule in rules:
        if not rule.get("shortDescription", {}).get("text") or not rule.get("fullDescription", {}).get("text"):
            problems.append("the rule %s has no short or full description" % rule["id"])
    expected, omitted = [], []
    for line in gcc.splitlines():
        match = GCC.match(line)
        if OMITTED.match(line):
            omitted.append(OMITTED.match(line).group(1) + ".")
            continue
        if not match:
            problems.append("not a diagnostic: %r" % line)
            continue
        _, number, column, level, message, code = match.groups()
        expected.append((code, level, message + ("" if message.endswith(".") else "."), script, int(number),
                         int(column)))
    found = []
    for result in run.get("results", []):
        place = result["locations"][0]["physicalLocation"]
        index = result.get("ruleIndex", -1)
        if not 0 <= index < len(rules) or rules[index]["id"] != result["ruleId"]:
            problems.append("the result %s points at the rule %d" % (result["ruleId"], index))
        found.append((result["ruleId"], result.get("level"), result["message"]["text"],
                      location_path(place["artifactLocation"]["uri"], cwd), place["region"]["startLine"],
                      place["region"]["startColumn"]))
    if found != expected:
        problems.append("the results are\n    %r\n  where the gcc form says\n    %r" % (found, expected))
    notifications = [(n.get("level"), n["message"]["text"]) for i in run.get("invocations", []) for n in
                     i.get("toolExecutionNotifications", [])]
    # What was not shown is a note of the run, as the gcc form's own line about it is no diagnostic.
    omitted = [("note", text) for text in omitted]
    if notifications != omitted:
        problems.append("the run tells %r where the gcc form says %r" % (notifications, omitted))
    if [i.get("executionSuccessful") for i in run.get("invocations", [])] != [True]:
        problems.append("the invocations are %r, not one that succeeded" % run.get("invocations"))
    return problems


# Runs that can't read an input, or any: (name, arguments in a folder that holds setup.ini with one
# warning and a package folder "folder" whose setup.ini is a folder, and what the gcc form says the run could not do, as (the input as
# the command line named it, or None for the run as a whole, the reason)). Each is a log whose
# invocation did not succeed and tells each reason in an error notification about its input.
UNREADABLE = [
    ("a missing script beside a readable one", ["setup.ini", "missing.ini"],
     [("missing.ini", "can't be read: No such file or directory")]),
    ("no input readable", ["missing.ini", "folder"],
     [("missing.ini", "can't be read: No such file or directory"), ("folder/setup.ini", "is not a regular file")]),
    ("a game folder that the installer refuses", ["--install-dir", "C:\\a<b\\", "setup.ini"], [(None, None)]),
]
WARNED = "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n\nmenu.dat\n[REBUILD]\n"


def compare_unreadable(sarif, gcc, expected, cwd):
    """What is wrong with the log of a run that could not read every input, given its gcc form."""
    run = sarif["runs"][0]
    invocations = run.get("invocations", [])
    if len(invocations) != 1 or invocations[0].get("executionSuccessful") is not False:
        return ["the invocations are %r, not one that failed" % invocations]
    problems = []
    told = [(n.get("level"), n["message"]["text"],
             [location_path(place["physicalLocation"]["artifactLocation"]["uri"], cwd)
              for place in n.get("locations", [])])
            for n in invocations[0].get("toolExecutionNotifications", [])]
    said = [line.split(": ", 1)[1] for line in gcc.splitlines() if line.startswith("setupcheck: ")]
    wanted = [("error", line + ".", [os.path.join(cwd, name)] if name else []) for (name, reason), line in
              zip(expected, said)]
    if len(said) != len(expected) or any(name and line != "%s: %s" % (name, reason) for (name, reason), line in
                                         zip(expected, said)):
        problems.append("the gcc form says %r" % said)
    if told != wanted:
        problems.append("the run tells\n    %r\n  where the gcc form says\n    %r" % (told, wanted))
    found = [(r["ruleId"], r["message"]["text"]) for r in run.get("results", [])]
    expected_results = [(m.group(6), m.group(5) + ".") for m in map(GCC.match, gcc.splitlines()) if m]
    if found != expected_results:
        problems.append("the results are %r where the gcc form says %r" % (found, expected_results))
    return problems


def guide_sections():
    """{code: (level, the markdown of its section)} as the guide has them: each code's section a
    level-3 heading that is the code alone, under the level-2 heading of its kind."""
    kinds = {"Errors": "error", "Warnings": "warning", "Notes": "note"}
    sections, kind, code, fenced = {}, None, None, False
    with open(GUIDE, encoding="utf-8") as guide:
        for line in guide.read().split("\n"):
            fenced = fenced != line.startswith("```")
            heading = None if fenced or line.startswith("```") else re.match(r"(#{1,3}) (.*)$", line)
            if heading:
                code = None
                if len(heading.group(1)) == 2:
                    kind = kinds.get(heading.group(2))
                elif len(heading.group(1)) == 3 and kind and re.fullmatch(r"[a-z0-9-]+", heading.group(2)):
                    code = heading.group(2)
                    sections[code] = (kind, [])
            elif code:
                sections[code][1].append(line)
    return {code: (kind, "\n".join(lines).strip() + "\n") for code, (kind, lines) in sections.items()}


def compare_rules(sarif, setupcheck):
    """What is wrong with the log's rules, read against the guide: one rule for each code's
    section, of its kind; its help the section; its full description the section's first
    paragraph as text, its short one that paragraph's first sentence; --explain CODE the same
    section, and --explain alone that sentence beside the code."""
    sections = guide_sections()
    rules = {rule["id"]: rule for rule in sarif["runs"][0]["tool"]["driver"]["rules"]}
    problems = []
    # --explain alone lists every code, a line each after a heading and a blank line, in the
    # rules' order: code, severity, first sentence.
    lines = subprocess.run([setupcheck, "--explain"], capture_output=True, text=True, check=True).stdout.splitlines()
    rows = [re.split(r"\s{2,}", line, maxsplit=2) for line in lines[2:]]
    listed = {row[0]: tuple(row[1:]) for row in rows if len(row) == 3}
    if [row[0] for row in rows] != list(rules):
        problems.append("--explain lists %r, where the rules are %r" % ([row[0] for row in rows], list(rules)))
    if sorted(rules) != sorted(sections):
        problems.append("the rules are %r where the guide has sections for %r" % (sorted(rules), sorted(sections)))
    for code in sorted(set(rules) & set(sections)):
        rule, (level, markdown) = rules[code], sections[code]
        # The first paragraph ends at a blank line or an example; a sentence at a full stop
        # outside code marks.
        lines = markdown.split("\n")
        paragraph = " ".join(line.strip() for line in lines[:next(n for n, line in enumerate(lines + [""])
                                                                   if not line.strip() or line.startswith("```"))])
        sentence = re.split(r"(?<=\.) ", paragraph, maxsplit=1)[0].replace("`", "")
        paragraph = paragraph.replace("`", "")
        told = (rule["defaultConfiguration"]["level"], rule["help"]["markdown"], rule["fullDescription"]["text"],
                rule["shortDescription"]["text"])
        wanted = (level, markdown, paragraph.rstrip(".") + ".", sentence.rstrip(".") + ".")
        for what, got, expected in zip(("level", "help", "full description", "short description"), told, wanted):
            if got != expected:
                problems.append("%s: the rule's %s is %r, the guide's %r" % (code, what, got[:300], expected[:300]))
        if listed.get(code) != (level, sentence):
            problems.append("%s: --explain lists it as %r, where the guide has %r" % (code, listed.get(code),
                                                                                     (level, sentence)))
        explained = subprocess.run([setupcheck, "--explain", code], capture_output=True, text=True).stdout
        article = "an" if level == "error" else "a"
        if explained != "%s: %s %s\n\n%s" % (code, article, level, rule["help"]["text"]):
            problems.append("%s: --explain prints %r, where the rule's help says %r" %
                            (code, explained[:300], rule["help"]["text"][:300]))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--setupcheck", required=True)
    parser.add_argument("--multitool", required=True)
    arguments = parser.parse_args()
    if not os.access(arguments.multitool, os.X_OK):
        raise SystemExit("sarif_test: no SARIF Multitool at %s: run scripts/install-deps" % arguments.multitool)
    version = subprocess.run([arguments.setupcheck, "--version"], capture_output=True, text=True,
                             check=True).stdout.split()[1]
    results = Results()
    with tempfile.TemporaryDirectory() as work:
        logs = []
        for n, (name, folder, file, data, script) in enumerate(CASES + [("an absolute path",) + CASES[0][1:]]):
            cwd = os.path.join(work, str(n))
            package = os.path.join(cwd, folder)
            os.makedirs(package)
            for item in data or []:
                os.makedirs(os.path.join(package, "data"), exist_ok=True)
                open(os.path.join(package, "data", item), "w").close()
            with open(os.path.join(package, file), "w", encoding="utf-8") as out:
                out.write(script)
            named = os.path.join(package if name == "an absolute path" else folder, file)
            sarif = subprocess.run([arguments.setupcheck, "--format", "sarif", named], cwd=cwd, capture_output=True)
            gcc = subprocess.run([arguments.setupcheck, named], cwd=cwd, capture_output=True)
            log = os.path.join(work, "%d.sarif" % n)
            with open(log, "wb") as out:
                out.write(sarif.stdout)
            logs.append(log)
            problems = [] if sarif.returncode == gcc.returncode and not sarif.stderr else [
                "exit %d and %r, where the gcc form exits %d" % (sarif.returncode, sarif.stderr, gcc.returncode)]
            try:
                problems += compare(json.loads(sarif.stdout), gcc.stderr.decode("utf-8"),
                                    os.path.join(package, file), cwd, version)
            except (ValueError, KeyError, IndexError, TypeError) as error:
                problems.append("no SARIF log as expected (%s): %r" % (error, sarif.stdout[:300]))
            results.add("%s: the log says what the gcc form says" % name, problems)

        for n, (name, command, expected) in enumerate(UNREADABLE):
            cwd = os.path.join(work, "unreadable%d" % n)
            os.makedirs(os.path.join(cwd, "folder", "setup.ini"))
            os.makedirs(os.path.join(cwd, "data"))
            open(os.path.join(cwd, "data", "hud.dat"), "w").close()
            with open(os.path.join(cwd, "setup.ini"), "w") as out:
                out.write(WARNED)
            sarif = subprocess.run([arguments.setupcheck, "--format", "sarif"] + command, cwd=cwd, capture_output=True)
            gcc = subprocess.run([arguments.setupcheck] + command, cwd=cwd, capture_output=True)
            log = os.path.join(work, "unreadable%d.sarif" % n)
            with open(log, "wb") as out:
                out.write(sarif.stdout)
            logs.append(log)
            said = b"".join(line for line in gcc.stderr.splitlines(True) if line.startswith(b"setupcheck: "))
            problems = [] if sarif.returncode == gcc.returncode == 2 and sarif.stderr == said else [
                "exit %d and %r, where the gcc form exits %d and says %r" %
                (sarif.returncode, sarif.stderr, gcc.returncode, gcc.stderr)]
            try:
                problems += compare_unreadable(json.loads(sarif.stdout), gcc.stderr.decode("utf-8"), expected, cwd)
            except (ValueError, KeyError, IndexError, TypeError) as error:
                problems.append("no SARIF log as expected (%s): %r" % (error, sarif.stdout[:300]))
            results.add("%s: the log says so, as the gcc form does" % name, problems)

        with open(logs[0], "rb") as log:
            results.add("each rule says what the guide's section of its code says",
                        compare_rules(json.loads(log.read()), arguments.setupcheck))

        validation = subprocess.run([arguments.multitool, "validate"] + logs, capture_output=True, text=True)
        print(validation.stdout.strip())
        problems = [line for line in validation.stdout.splitlines() if FINDING.match(line) and
                    FINDING.match(line).group(1) != "note"]
        if validation.returncode != 0 or "Done. %d files scanned." % len(logs) not in validation.stdout:
            problems.append("the Multitool exited %d: %s" % (validation.returncode, validation.stderr))
        results.add("the SARIF Multitool validates every log with no error and no warning", problems)
    return results.close()


if __name__ == "__main__":
    sys.exit(main())
