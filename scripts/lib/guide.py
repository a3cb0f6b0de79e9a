"""The package author's guide, docs/setup-ini.md, in its two made forms: setup-ini.html, the page of
the release, with a table of contents and an anchor #CODE for each diagnostic's section; and the
C++ table of those sections that setupcheck --explain and its SARIF rules are made from.

A diagnostic's section is a level-3 heading that is the code alone ("### ignored-line"), up to the
next heading of level 3 or higher. Its first sentence is the code's summary and its first paragraph
its description.

  guide.py --explanations OUT.cpp   writes the C++ table (the build runs it)
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SOURCE = os.path.join(ROOT, "docs", "setup-ini.md")
CODE = re.compile(r"[a-z0-9]+(?:-[a-z0-9]+)*")
HEADING = re.compile(r"(#{1,6}) (.*)")


def read_guide(source=SOURCE):
    with open(source, encoding="utf-8") as text:
        return text.read()


def headings(lines):
    """(index, level, text) of each heading outside the fenced blocks."""
    fenced = False
    for index, line in enumerate(lines):
        if line.startswith("```"):
            fenced = not fenced
        elif not fenced and HEADING.fullmatch(line):
            level, text = HEADING.fullmatch(line).groups()
            yield index, len(level), text


def code_sections(markdown):
    """{code: the markdown lines of its section, without the heading} in the guide's order."""
    lines = markdown.split("\n")
    found = list(headings(lines))
    sections = {}
    for n, (index, level, text) in enumerate(found):
        if level != 3 or not CODE.fullmatch(text):
            continue
        if text in sections:
            raise SystemExit("guide: two sections for the code %s" % text)
        end = next((i for i, l, _ in found[n + 1:] if l <= 3), len(lines))
        sections[text] = lines[index + 1:end]
    return sections


def plain(markdown):
    """Inline markdown as text: the code marks go."""
    return markdown.replace("`", "")


def explanation(code, lines):
    """(summary, description, markdown, text) of one section, trimmed."""
    while lines and not lines[-1].strip():
        lines = lines[:-1]
    paragraph = []
    for line in lines:
        if not line.strip() or line.startswith("```"):
            break
        paragraph.append(line.strip())
    if not paragraph:
        raise SystemExit("guide: the section %s starts with no paragraph" % code)
    description = " ".join(paragraph)
    summary = re.split(r"(?<=\.)\s", description, maxsplit=1)[0]
    # The text form: each fenced block indented, as a terminal shows code.
    text, fenced = [], False
    for line in lines:
        if line.startswith("```"):
            fenced = not fenced
        else:
            text.append(("    " + line) if fenced and line else line)
    return plain(summary), plain(description), "\n".join(lines) + "\n", "\n".join(text) + "\n"


def cxx_string(text):
    """text as a C++ string literal of its UTF-8 bytes, one line of the text a line of source."""
    pieces, piece = [], ""
    for byte in text.encode("utf-8"):
        c = chr(byte)
        if c == "\n":
            pieces.append(piece + "\\n")
            piece = ""
        elif c in "\"\\":
            piece += "\\" + c
        elif 0x20 <= byte < 0x7F and c != "?":  # no trigraphs
            piece += c
        else:
            piece += "\\%03o" % byte
    if piece or not pieces:
        pieces.append(piece)
    return "\n      ".join('"%s"' % p for p in pieces)


def write_explanations(out):
    sections = code_sections(read_guide())
    rows = []
    for code, lines in sections.items():
        fields = (code,) + explanation(code, lines)
        rows.append("    {" + ",\n     ".join(cxx_string(f) for f in fields) + "},\n")
    source = ("// Made from docs/setup-ini.md by scripts/lib/guide.py when setupcheck is built: do not edit.\n"
              "#include \"Explanations.h\"\n\n"
              "const TExplanation Explanations[] = {\n" + "".join(rows) + "};\n\n"
              "const std::size_t ExplanationCount = std::size(Explanations);\n")
    # Written only when it changes, so that a change elsewhere in the guide rebuilds nothing.
    if os.path.exists(out) and open(out, encoding="utf-8").read() == source:
        return
    with open(out + ".new", "w", encoding="utf-8") as file:
        file.write(source)
    os.replace(out + ".new", out)


def html(version, source=SOURCE):
    """setup-ini.html, made from the guide at source: the guide as one page that any browser shows,
    its contents after the introduction, its examples wrapped rather than cut."""
    markdown = read_guide(source)
    first = markdown.find("\n## ")
    markdown = markdown[:first] + "\n\n[TOC]\n" + markdown[first:]
    with tempfile.TemporaryDirectory() as folder:
        config = os.path.join(folder, "config.json")
        with open(config, "w") as out:
            json.dump({"toc": {"toc_depth": "2-3", "title": "Contents"}}, out)
        body = subprocess.run(["markdown_py", "-x", "tables", "-x", "fenced_code", "-x", "toc", "-c", config,
                               "-e", "utf-8"], input=markdown.encode("utf-8"), check=True,
                              capture_output=True).stdout
    return (b"<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            b"<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            b"<title>setup.ini: the package author's guide (Corvath 2005 Patch Installer " + version.encode() +
            b")</title>\n<style>body{font-family:sans-serif;max-width:50em;margin:2em auto;padding:0 1em;"
            b"line-height:1.4}pre,code{background:#f4f4f4}"
            b"pre{padding:.5em;white-space:pre-wrap;overflow-wrap:anywhere}code{overflow-wrap:anywhere}"
            b"table{border-collapse:collapse}td,th{border:1px solid #ccc;padding:.2em .5em;vertical-align:top}"
            b".toctitle{font-weight:bold}"
            b"</style>\n</head>\n<body>\n" + body + b"\n</body>\n</html>\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--explanations", metavar="OUT.cpp", required=True)
    write_explanations(parser.parse_args().explanations)
    return 0


if __name__ == "__main__":
    sys.exit(main())
