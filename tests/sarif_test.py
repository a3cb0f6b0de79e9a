#!/usr/bin/env python3
"""setupcheck --format sarif writes SARIF 2.1.0 that GitHub code scanning takes: the SARIF
Multitool's validate reports no error and no warning on it, and it says what the gcc form says.
One run, one rule for each code that setupcheck can emit (described by the guide), and a result
for each diagnostic with its code, level, message and place (file, line, column); the tool's
version is setupcheck's. Scripts with errors, warnings and a note, a clean one, and scripts named
by a relative path with a space and letters beyond ASCII and by an absolute path, and one with
more diagnostics than are shown."""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "scripts", "lib"))
from results import Results  # noqa: E402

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
    notifications = [n["message"]["text"] for i in run.get("invocations", []) for n in
                     i.get("toolExecutionNotifications", [])]
    if notifications != omitted:
        problems.append("the run tells %r where the gcc form says %r" % (notifications, omitted))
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
