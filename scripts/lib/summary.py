"""The closing summary of scripts/test: one line for each suite, with its cases and its time, read
from the JUnit files that ctest writes and from the fuzzer's log.
  summary.py STEP:STATUS:SECONDS ...
"""
import os
import re
import sys
import xml.etree.ElementTree as ElementTree

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The end-to-end scripts close with a line of their case counts.
CASES = re.compile(r"^(\d+) passed, (\d+) failed", re.MULTILINE)


def suite_lines(preset):
    """The lines for one ctest run: the whole suite, and each test that runs cases of its own."""
    path = os.path.join(ROOT, "build", preset, "junit.xml")
    if not os.path.exists(path):
        return ["  (no results: the build did not get as far as the tests)"]
    suite = ElementTree.parse(path).getroot()
    tests = suite.findall("testcase")
    failed = [test.get("name") for test in tests if test.get("status") == "fail"]
    lines = []
    for test in tests:
        found = CASES.findall(test.findtext("system-out") or "")
        if found:
            passed, failures = found[-1]
            lines.append("  %-34s %4s cases, %s failed, %6.1f s" % (test.get("name"), passed, failures,
                                                                  float(test.get("time", 0))))
    lines.insert(0, "  %d tests, %d failed%s" % (len(tests), len(failed), ": " + ", ".join(failed[:5]) if failed else ""))
    return lines


def fuzz_lines():
    path = os.path.join(ROOT, "build", "fuzz", "run.log")
    if not os.path.exists(path):
        return []
    runs = re.findall(r"stat::number_of_executed_units: (\d+)", open(path, errors="replace").read())
    return ["  %s inputs run" % " + ".join(runs)] if runs else []


def main():
    print("\nscripts/test summary")
    failed = False
    for step in sys.argv[1:]:
        name, status, seconds = step.split(":")
        failed = failed or status != "0"
        print("%-12s %-6s %5d s" % (name, "ok" if status == "0" else "FAILED", int(seconds)))
        print("\n".join(fuzz_lines() if name == "fuzz" else suite_lines(name)))
    print("all passed" if not failed else "some steps FAILED: their output is above")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
