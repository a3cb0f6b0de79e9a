"""How the end-to-end tests tell what they found: a line for each case, its problems under it, and
a closing line of counts, the form CI reads."""


class Results:
    def __init__(self):
        self.passed = self.failed = 0

    def add(self, name, problems):
        print("%s: %s" % ("ok" if not problems else "FAILED", name), flush=True)
        for problem in problems:
            print("  " + problem, flush=True)
        self.failed += bool(problems)
        self.passed += not problems

    def close(self):
        """Prints the counts; returns the exit code."""
        print("%d passed, %d failed" % (self.passed, self.failed))
        return 1 if self.failed else 0
