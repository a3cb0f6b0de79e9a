#!/usr/bin/env python3
"""The pre-commit hook of .pre-commit-hooks.yaml, run by the real pre-commit in a throwaway
repository of packages: a commit of a script that the installer refuses fails with setupcheck's
diagnostics shown, one of a good script goes through, and other files are not checked; every
commit checks every package, one that only deletes a data file too, or the packages that the
hook's args name.

pre-commit takes the hook from a local clone of a repository holding this .pre-commit-hooks.yaml,
so nothing is fetched."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from results import Results


GOOD = "[UPDATE]\narchives\\main.big\n[INSERT]\nhud.dat\n[REBUILD]\n"
BROKEN = "[UPDATE]\narchives\\main.big\n[insert]\nhud.dat\n[REBUILD]\n"


class Repositories:
    """A repository holding the hook and one of packages that uses it, in a new folder, with git and
    pre-commit kept from the user's own settings and caches."""

    def __init__(self, folder, source, setupcheck):
        self.env = dict(os.environ, HOME=folder, PRE_COMMIT_HOME=os.path.join(folder, "cache"),
                        GIT_CONFIG_NOSYSTEM="1", GIT_AUTHOR_NAME="Author", GIT_AUTHOR_EMAIL="author@example.invalid",
                        GIT_COMMITTER_NAME="Author", GIT_COMMITTER_EMAIL="author@example.invalid",
                        PATH=os.path.dirname(setupcheck) + os.pathsep + os.environ["PATH"])
        self.env.pop("GIT_DIR", None)
        hooks = os.path.join(folder, "hooks")
        os.makedirs(hooks)
        shutil.copy(os.path.join(source, ".pre-commit-hooks.yaml"), hooks)
        self.git(hooks, "init", "-q")
        self.git(hooks, "add", ".")
        self.git(hooks, "commit", "-q", "-m", "hooks")
        revision = self.git(hooks, "rev-parse", "HEAD").strip()
        self.mods = os.path.join(folder, "mods")
        os.makedirs(self.mods)
        self.git(self.mods, "init", "-q")
        self.hooks, self.revision = hooks, revision
        self.configure([])
        subprocess.run(["pre-commit", "install"], cwd=self.mods, env=self.env, check=True, capture_output=True)

    def configure(self, args):
        """Writes the configuration that uses the hook, with args."""
        self.write(".pre-commit-config.yaml",
                   "repos:\n  - repo: %s\n    rev: %s\n    hooks:\n      - id: setupcheck\n" % (self.hooks, self.revision) +
                   ("        args: [%s]\n" % ", ".join(args) if args else ""))

    def git(self, folder, *arguments):
        return subprocess.run(["git"] + list(arguments), cwd=folder, env=self.env, check=True, capture_output=True,
                              text=True).stdout

    def write(self, name, text):
        path = os.path.join(self.mods, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as file:
            file.write(text)

    def commit(self, files, removed=()):
        """Writes files (name: text), removes those of removed, stages them and commits; returns
        git's exit status, its output and whether the commit was made."""
        for name, text in files.items():
            self.write(name, text)
        for name in removed:
            os.remove(os.path.join(self.mods, name))
        self.git(self.mods, "add", "-A")
        before = subprocess.run(["git", "rev-parse", "-q", "--verify", "HEAD"], cwd=self.mods, env=self.env,
                                capture_output=True, text=True).stdout
        run = subprocess.run(["git", "commit", "-m", "change"], cwd=self.mods, env=self.env, stdin=subprocess.DEVNULL,
                             capture_output=True, text=True)
        after = subprocess.run(["git", "rev-parse", "-q", "--verify", "HEAD"], cwd=self.mods, env=self.env,
                               capture_output=True, text=True).stdout
        return run.returncode, run.stdout + run.stderr, before != after

    def diagnostics(self, setupcheck, script):
        """What setupcheck says of the script named script, run from the repository's top."""
        return subprocess.run([setupcheck, script], cwd=self.mods, capture_output=True, text=True).stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--setupcheck", required=True, help="the setupcheck that the hook finds on PATH")
    parser.add_argument("--source", required=True, help="the repository's top, with .pre-commit-hooks.yaml")
    tools = parser.parse_args()
    tools.setupcheck = os.path.abspath(tools.setupcheck)
    results = Results()
    with tempfile.TemporaryDirectory(prefix="setupcheck-pre-commit-") as folder:
        repositories = Repositories(folder, tools.source, tools.setupcheck)
        data = {"mymod/data/hud.dat": ""}

        code, output, committed = repositories.commit(dict(data, **{"mymod/setup.ini": BROKEN}))
        said = repositories.diagnostics(tools.setupcheck, "mymod/setup.ini")
        problems = [] if code != 0 and not committed and said and said in output else \
            ["git commit (exit %d, %s) printed %r,\n  where setupcheck says %r" %
             (code, "committed" if committed else "nothing committed", output, said)]
        results.add("a script that the installer refuses fails the commit with the diagnostics shown", problems)

        code, output, committed = repositories.commit({"mymod/setup.ini": GOOD})
        results.add("a good script is committed",
                    [] if code == 0 and committed else ["git commit (exit %d) printed %r" % (code, output)])

        code, output, committed = repositories.commit({"mymod/setup.ini": GOOD + "\n", "other/setup.ini": BROKEN,
                                                       "other/data/hud.dat": ""})
        said = repositories.diagnostics(tools.setupcheck, "other/setup.ini")
        results.add("each script of a commit is checked",
                    [] if code != 0 and not committed and said in output and "mymod/setup.ini:" not in output else
                    ["git commit (exit %d) printed %r,\n  where setupcheck says %r" % (code, output, said)])
        repositories.commit({"other/setup.ini": GOOD})

        code, output, committed = repositories.commit({"notes/readme.ini": BROKEN, "mymod/setup.ini.txt": BROKEN})
        results.add("files not named setup.ini are not checked",
                    [] if code == 0 and committed else ["git commit (exit %d) printed %r" % (code, output)])

        code, output, committed = repositories.commit({}, removed=["other/data/hud.dat"])
        said = repositories.diagnostics(tools.setupcheck, "other/setup.ini")
        results.add("a commit that only deletes a data file fails with the diagnostics shown",
                    [] if code != 0 and not committed and "[missing-data-file]" in said and said in output else
                    ["git commit (exit %d) printed %r,\n  where setupcheck says %r" % (code, output, said)])

        repositories.configure(["mymod"])
        code, output, committed = repositories.commit({})
        results.add("the packages that args name are checked, and no others",
                    [] if code == 0 and committed else ["git commit (exit %d) printed %r" % (code, output)])
        code, output, committed = repositories.commit({"mymod/setup.ini": BROKEN})
        said = repositories.diagnostics(tools.setupcheck, "mymod/setup.ini")
        results.add("a package that args name is checked",
                    [] if code != 0 and not committed and said and said in output and "other/" not in output else
                    ["git commit (exit %d) printed %r,\n  where setupcheck says %r" % (code, output, said)])
    return results.close()


if __name__ == "__main__":
    sys.exit(main())
