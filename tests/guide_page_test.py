#!/usr/bin/env python3
"""setup-ini.html in a real browser: headless Chromium, driven through ChromeDriver, shows the page
as the release makes it at 1,280 px wide. Every code that setupcheck can emit (the rules of its
SARIF output, which lists them all) has its anchor #CODE on its section's heading and an entry in
the table of contents, and setupcheck --explain CODE prints that section; no block of the page
reaches past its edge or hides part of what it holds (a cut example line).

The browser is found as CHROMIUM or chromium on PATH, its driver as CHROMEDRIVER or chromedriver."""
import argparse
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

import guide
from results import Results

WIDTH = 1280
# Without the networking flags Chromium reaches for Google's hosts at every start.
CHROMIUM_FLAGS = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--window-size=%d,1000" % WIDTH]

# What the page shows: each element's id, the table of contents' links, and every block that
# reaches past the page's edge or whose content is wider than its box.
MEASURE = """
const width = window.innerWidth;
const blocks = [];
for (const e of document.querySelectorAll('body, body *')) {
  const style = getComputedStyle(e);
  if (style.display === 'inline' || style.display === 'none') continue;
  const box = e.getBoundingClientRect();
  if (box.right > width + 0.5 || e.scrollWidth > e.clientWidth + 1)
    blocks.push(e.tagName + ': ' + e.textContent.slice(0, 70));
}
const headings = {};
for (const e of document.querySelectorAll('[id]')) headings[e.id] = e.tagName + ' ' + e.textContent;
return {width: width, pageWidth: document.documentElement.scrollWidth, blocks: blocks, headings: headings,
        contents: Array.from(document.querySelectorAll('.toc a'), a => a.getAttribute('href'))};
"""


def find(variable, *names):
    found = os.environ.get(variable) or next(filter(None, map(shutil.which, names)), None)
    if not found:
        raise SystemExit("guide_page_test: no %s: install Debian's chromium and chromium-driver (scripts/install-deps) "
                         "or set %s" % (names[0], variable))
    return found


class TDriver:
    """A ChromeDriver of its own on a free port of the loopback, and one session with a browser."""

    def __init__(self, profile):
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        self.base = "http://127.0.0.1:%d" % port
        self.process = subprocess.Popen([find("CHROMEDRIVER", "chromedriver"), "--port=%d" % port],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            try:
                if self.call("GET", "/status")["ready"]:
                    break
            except (urllib.error.URLError, ConnectionError):
                time.sleep(0.1)
        else:
            self.process.kill()
            raise SystemExit("guide_page_test: chromedriver did not start")
        flags = CHROMIUM_FLAGS + ["--user-data-dir=" + profile]
        # Chromium won't start as root with its sandbox; nobody else turns it off.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags.append("--no-sandbox")
        options = {"binary": find("CHROMIUM", "chromium", "chromium-browser"), "args": flags}
        self.session = "/session/" + self.call("POST", "/session", {"capabilities": {"alwaysMatch": {
            "browserName": "chrome", "goog:chromeOptions": options}}})["sessionId"]

    def call(self, method, path, body=None):
        request = urllib.request.Request(self.base + path, method=method,
                                         data=None if body is None else json.dumps(body).encode())
        request.add_header("Content-Type", "application/json")
        with urllib.request.urlopen(request, timeout=60) as answer:
            return json.load(answer)["value"]

    def show(self, url):
        self.call("POST", self.session + "/url", {"url": url})
        return self.call("POST", self.session + "/execute/sync", {"script": MEASURE, "args": []})

    def close(self):
        try:
            self.call("DELETE", self.session)
        finally:
            self.process.terminate()
            self.process.wait()


def emitted_codes(setupcheck, folder):
    """The codes that setupcheck can emit: the rules of its SARIF output."""
    script = os.path.join(folder, "setup.ini")
    with open(script, "w") as out:
        out.write("[INFO]\nx\n")
    run = subprocess.run([setupcheck, "--format", "sarif", script], capture_output=True, check=True)
    return [rule["id"] for rule in json.loads(run.stdout)["runs"][0]["tool"]["driver"]["rules"]]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--setupcheck", required=True)
    arguments = parser.parse_args()
    results = Results()
    with tempfile.TemporaryDirectory() as folder:
        codes = emitted_codes(arguments.setupcheck, folder)
        page = os.path.join(folder, "setup-ini.html")
        with open(page, "wb") as out:
            out.write(guide.html("test"))
        driver = TDriver(os.path.join(folder, "profile"))
        try:
            shown = driver.show("file://" + page)
        finally:
            driver.close()

    problems = [] if len(codes) > 20 else ["setupcheck lists only %r" % codes]
    for code in codes:
        if shown["headings"].get(code) != "H3 " + code:
            problems.append("#%s is %r, not the heading of its section" % (code, shown["headings"].get(code)))
        if "#" + code not in shown["contents"]:
            problems.append("the table of contents has no link to #%s" % code)
    results.add("each of setupcheck's %d codes has its anchor and its entry in the contents" % len(codes), problems)

    problems = []
    sections = guide.code_sections(guide.read_guide())
    for code in codes:
        run = subprocess.run([arguments.setupcheck, "--explain", code], capture_output=True)
        text = guide.explanation(code, sections[code])[3] if code in sections else None
        if run.returncode != 0 or text is None or not run.stdout.decode("utf-8").endswith("\n" + text):
            problems.append("--explain %s (exit %d) printed %r" % (code, run.returncode, run.stdout[:200]))
    results.add("--explain CODE prints the guide's section of each code", problems)

    problems = ["%d blocks reach past the page's edge or are cut:" % len(shown["blocks"])] if shown["blocks"] else []
    problems += ["  " + block for block in shown["blocks"]]
    if shown["width"] != WIDTH or shown["pageWidth"] > WIDTH:
        problems.append("the window is %d px wide and the page %d px" % (shown["width"], shown["pageWidth"]))
    results.add("at %d px no block of the page is cut or reaches past its edge" % WIDTH, problems)
    return results.close()


if __name__ == "__main__":
    sys.exit(main())
