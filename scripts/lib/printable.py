"""The one form in which the scripts show a text that came from outside (a package, a file name,
a commit): nothing of it can act on a terminal or a CI log, or start a line of its own."""
import re

# C0 and C1 controls, line feeds and tabs among them, and the bytes that are no UTF-8, which
# os.fsdecode and surrogateescape leave as U+DC80 to U+DCFF.
UNPRINTABLE = re.compile("[\x00-\x1f\x7f-\x9f\udc80-\udcff]")


def printable(text):
    """text with each control character and each byte that is no UTF-8 as \\xNN."""
    return UNPRINTABLE.sub(lambda m: "\\x%02x" % (ord(m.group()) & 0xff), text)


def printable_lines(text):
    """A text of several lines, each made printable, kept on lines of its own."""
    return "\n".join(printable(line) for line in text.split("\n"))
