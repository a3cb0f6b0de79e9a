#!/usr/bin/env python3
"""scripts/release: reproducible, complete, checkable, and signable.

Releases the committed sources (HEAD of the source tree) from two clones in different folders (one
with spaces and letters beyond ASCII in its path), under different time zones and umasks, and
compares the releases byte for byte; checks SHA256SUMS and what the archive holds; runs the static
Linux setupcheck in an empty root, where it must say what the host build says, and the commands
of README.txt's CI jobs that can run here; then signs a release with a throwaway self-signed
certificate, has osslsigncode verify it, attaches the detached signature to the other clone's
unsigned build, and runs the signed Setup.exe on the typical package under Wine. No network.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
import differential

from results import Results
from wine import fresh_wine

PASSWORD = "throwaway-password"
CONTENTS = ["", "LICENSE", "README.txt", "Setup.exe", "SetupCheck.exe", "sample-mod/", "sample-mod/data/",
            "sample-mod/data/hud.dat", "sample-mod/data/menu.dat", "sample-mod/data/textures.dat",
            "sample-mod/setup.ini", "setup-ini.html", "setupcheck-problem-matcher.json"]


def clone(source, path):
    subprocess.run(["git", "clone", "-q", source, path], check=True)
    return path


def release(checkout, zone, umask, *arguments, env=None):
    """Runs scripts/release in checkout; returns its dist folder's files by name."""
    environment = dict(env or os.environ, TZ=zone)
    environment.pop("SOURCE_DATE_EPOCH", None)
    with open(os.path.join(checkout, "..", "release.log"), "wb") as log:
        code = subprocess.run([os.path.join(checkout, "scripts", "release")] + list(arguments), cwd=checkout,
                              env=environment, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                              preexec_fn=lambda: os.umask(umask)).returncode
    if code != 0:
        with open(os.path.join(checkout, "..", "release.log"), "rb") as log:
            raise AssertionError("scripts/release %s failed:\n%s" % (" ".join(arguments), log.read().decode()))
    dist = os.path.join(checkout, "dist")
    return {name: open(os.path.join(dist, name), "rb").read() for name in sorted(os.listdir(dist))}


def sums_check(checkout):
    result = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=os.path.join(checkout, "dist"),
                            capture_output=True, text=True)
    return [] if result.returncode == 0 else ["sha256sum -c SHA256SUMS: " + result.stdout + result.stderr]


def archive_of(dist):
    names = [name for name in dist if name.endswith(".zip")]
    assert len(names) == 1, names
    return names[0]


def read_archive(path):
    with zipfile.ZipFile(path) as archive:
        return {info.filename: archive.read(info) for info in archive.infolist()}


def check_contents(checkout, dist):
    zip_name = archive_of(dist)
    folder = zip_name[:-len(".zip")] + "/"
    files = read_archive(os.path.join(checkout, "dist", zip_name))
    problems = []
    if sorted(files) != sorted(folder + name for name in CONTENTS):
        problems.append("the archive holds %r" % sorted(files))
        return problems
    if b"\n" in files[folder + "README.txt"].replace(b"\r\n", b""):
        problems.append("README.txt has lines that do not end in CR LF")
    if not files[folder + "setup-ini.html"].startswith(b"<!DOCTYPE html>") or b"<table>" not in files[
            folder + "setup-ini.html"]:
        problems.append("setup-ini.html is no HTML page with the guide's tables")
    # setupcheck --help sends an author to the guide by the name the archive gives it.
    if b"described in setup-ini.html" not in files[folder + "SetupCheck.exe"]:
        problems.append("SetupCheck.exe --help does not name setup-ini.html")
    for program in ("Setup.exe", "SetupCheck.exe"):
        with open(os.path.join(checkout, "build", "release", program), "rb") as built:
            if files[folder + program] != built.read():
                problems.append("the archive's %s is not the one built" % program)
    return problems


def linux_setupcheck(dist):
    names = [name for name in dist if name.startswith("setupcheck-") and name.endswith("-linux-x86_64")]
    assert len(names) == 1, names
    return names[0]


def run_in_empty_root(root, arguments):
    """Runs /setupcheck in root, a folder that holds only it and /pkg, from /pkg: no C library, no
    locale, no iconv. Its exit code, standard output and standard error."""
    namespace = ["--user", "--map-root-user"] if os.geteuid() != 0 else []
    done = subprocess.run(["unshare"] + namespace + ["--root", root, "--wd", "/pkg", "/setupcheck"] + arguments,
                          stdin=subprocess.DEVNULL, capture_output=True)
    return done.returncode, done.stdout, done.stderr


def check_static(work, checkout, dist, host):
    """The Linux setupcheck is one static program that says in an empty root what the host build
    says, on the sample package and on the cases of the differential test."""
    name = linux_setupcheck(dist)
    headers = subprocess.run(["readelf", "-l", os.path.join(checkout, "dist", name)], capture_output=True, text=True)
    problems = []
    if "INTERP" in headers.stdout or "DYNAMIC" in headers.stdout or headers.returncode != 0:
        problems.append("%s is not linked statically" % name)
    root = os.path.join(work, "empty-root")
    package = os.path.join(root, "pkg")
    shutil.copytree(os.path.join(checkout, "examples", "sample-mod"), package)
    shutil.copy(os.path.join(checkout, "dist", name), os.path.join(root, "setupcheck"))
    if sorted(os.listdir(root)) != ["pkg", "setupcheck"]:
        problems.append("the root holds %r" % os.listdir(root))
    runs = [[], ["--batch", "setup.ini"], ["--about"], ["--format", "json"], ["--strict"],
            ["--ansi-codepage", "1250", "--oem-codepage", "852", "--batch"]]
    scripts = [None] + [(case.script, differential.arguments(case) + ["setup.ini"]) for case in differential.cases()]
    for script in scripts:
        if script is not None:
            with open(os.path.join(package, "setup.ini"), "wb") as out:
                out.write(script[0])
        for arguments in (runs if script is None else [script[1]]):
            static = run_in_empty_root(root, arguments)
            hosted = subprocess.run([host] + arguments, cwd=package, stdin=subprocess.DEVNULL, capture_output=True)
            if static != (hosted.returncode, hosted.stdout, hosted.stderr):
                problems.append("in an empty root, setupcheck %r gave %r,\n  the host build %r" %
                                (arguments, static, (hosted.returncode, hosted.stdout, hosted.stderr)))
    return problems[:5]


def ci_job(readme, job):
    """The commands of a CI job of README.txt, in order."""
    lines = readme.decode().replace("\r\n", "\n").split("\n")
    start = lines.index("    %s:" % job)
    commands = []
    for line in lines[start + 1:]:
        if line.startswith("    ") and not line.startswith("     "):
            break
        if line.strip().startswith("- run: "):
            commands.append(line.strip()[len("- run: "):])
    return commands


# What the checker notes when it finds no data folder beside the script: a CI job that says so
# checked none of the package's files.
NO_DATA_FOLDER = "[no-data-folder]"


def check_ci_jobs(work, checkout, dist):
    """Runs the commands of README.txt's CI jobs on a copy of the sample package as mymod: the
    Linux job's with each download taken from dist, and the Windows job's check under Wine (the
    script named mymod\\setup.ini). Each check passes and finds the package's data folder."""
    folder = archive_of(dist)[:-len(".zip")] + "/"
    files = read_archive(os.path.join(checkout, "dist", archive_of(dist)))
    repository = os.path.join(work, "ci repository")
    shutil.copytree(os.path.join(checkout, "examples", "sample-mod"), os.path.join(repository, "mymod"))
    with open(os.path.join(repository, "setupcheck-problem-matcher.json"), "wb") as out:
        out.write(files[folder + "setupcheck-problem-matcher.json"])
    problems = []
    linux = ci_job(files[folder + "README.txt"], "check-linux")
    if len(linux) < 5:
        problems.append("README.txt's Linux job has the commands %r" % linux)
    for command in linux:
        if command.startswith("curl "):
            download = command.split("/")[-1].rstrip('"')
            shutil.copy(os.path.join(checkout, "dist", download), repository)
            continue
        done = subprocess.run(["sh", "-c", command], cwd=repository, capture_output=True, text=True)
        if done.returncode != 0 or NO_DATA_FOLDER in done.stderr:
            problems.append("%s: exit %d: %s" % (command, done.returncode, done.stdout + done.stderr))
    windows = ci_job(files[folder + "README.txt"], "check-windows")
    checks = [command for command in windows if "SetupCheck.exe" in command]
    if len(checks) != 1:
        return problems + ["README.txt's Windows job has the commands %r" % windows]
    program, *arguments = checks[0].split()
    with open(os.path.join(repository, "SetupCheck.exe"), "wb") as out:
        out.write(files[folder + "SetupCheck.exe"])
    with fresh_wine("release-ci-") as wine:
        code = wine.run([os.path.join(repository, "SetupCheck.exe")] + arguments, cwd=repository, name="ci")
        if not program.endswith("\\SetupCheck.exe") or code != 0 or NO_DATA_FOLDER in wine.output("ci")[1]:
            problems.append("%s: exit %d: %r" % (checks[0], code, wine.output("ci")))
    return problems


def make_certificate(folder):
    key, certificate, bundle = (os.path.join(folder, name) for name in ("key.pem", "cert.pem", "cert.p12"))
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", certificate,
                    "-days", "7", "-subj", "/CN=Throwaway test signer", "-addext", "extendedKeyUsage=codeSigning"],
                   check=True, capture_output=True)
    subprocess.run(["openssl", "pkcs12", "-export", "-out", bundle, "-inkey", key, "-in", certificate,
                    "-passout", "pass:" + PASSWORD], check=True, capture_output=True)
    return certificate, bundle


def check_signed(work, signing, unsigned, certificate, dist, tools):
    folder = archive_of(dist)[:-len(".zip")] + "/"
    files = read_archive(os.path.join(signing, "dist", archive_of(dist)))
    problems = []
    for program in ("Setup.exe", "SetupCheck.exe"):
        signed = os.path.join(work, "signed-" + program)
        with open(signed, "wb") as out:
            out.write(files[folder + program])
        verified = subprocess.run(["osslsigncode", "verify", "-CAfile", certificate, "-in", signed],
                                  capture_output=True, text=True)
        if verified.returncode != 0 or "Succeeded" not in verified.stdout:
            problems.append("osslsigncode verify refused the signed %s:\n%s" % (program, verified.stdout))
        if program + ".sig" not in dist:
            problems.append("no detached signature %s.sig" % program)
            continue
        attached = os.path.join(work, "attached-" + program)
        # attach-signature verifies what it attached: against the throwaway certificate here.
        subprocess.run(["osslsigncode", "attach-signature", "-sigin", os.path.join(signing, "dist", program + ".sig"),
                        "-CAfile", certificate, "-in", os.path.join(unsigned, "build", "release", program),
                        "-out", attached], check=True, capture_output=True)
        if open(attached, "rb").read() != files[folder + program]:
            problems.append("%s.sig attached to another clone's unsigned build does not give the signed file" % program)
    ran = subprocess.run([sys.executable, os.path.join(HERE, "wine_e2e.py"), "--only", "typical package",
                          "--setup", os.path.join(work, "signed-Setup.exe")] + tools, capture_output=True, text=True)
    if ran.returncode != 0 or "ok: typical package" not in ran.stdout:
        problems.append("the signed Setup.exe failed the typical package under Wine:\n" + ran.stdout + ran.stderr)
    return problems


def run_release(checkout, env):
    """Runs scripts/release in checkout with env added; returns its exit code and what it printed."""
    ran = subprocess.run([os.path.join(checkout, "scripts", "release")], cwd=checkout, env=dict(os.environ, **env),
                         stdin=subprocess.DEVNULL, capture_output=True, text=True)
    return ran.returncode, ran.stdout + ran.stderr


def dist_of(checkout):
    dist = os.path.join(checkout, "dist")
    return {name: open(os.path.join(dist, name), "rb").read() for name in sorted(os.listdir(dist))}


def check_refusals(checkout):
    """A bad SOURCE_DATE_EPOCH and a committed link stop the release before anything is built or
    removed; what is not committed stays out: an untracked file in the sample, an untracked header
    where the build would take it for the standard one, and an edit that git is told to overlook."""
    problems = []
    before = dist_of(checkout)
    for epoch in ("1e9", "4354819200", "315532799", "-1"):
        code, said = run_release(checkout, {"SOURCE_DATE_EPOCH": epoch})
        if code == 0 or "SOURCE_DATE_EPOCH" not in said or dist_of(checkout) != before:
            problems.append("SOURCE_DATE_EPOCH=%s: exit %d, dist changed: %s: %s" % (
                epoch, code, dist_of(checkout) != before, said.strip()))
    git = ["git", "-C", checkout, "-c", "user.name=Test", "-c", "user.email=test@example.invalid"]
    stray = os.path.join(checkout, "examples", "sample-mod", "data", "stray.dat")
    header = os.path.join(checkout, "src", "script", "algorithm")
    with open(stray, "wb") as out:
        out.write(b"untracked")
    with open(header, "w") as out:
        out.write("#error the untracked header was compiled\n")
    with open(os.path.join(checkout, "LICENSE"), "a") as out:
        out.write("An edit that git is told to overlook.\n")
    subprocess.run(git + ["update-index", "--assume-unchanged", "LICENSE"], check=True)
    code, said = run_release(checkout, {})
    if code != 0 or dist_of(checkout) != before:
        problems.append("an untracked file in the sample, an untracked header and an overlooked edit: exit %d, "
                        "dist changed: %s: %s" % (code, dist_of(checkout) != before, said.strip()[-2000:]))
    os.remove(stray)
    os.remove(header)
    subprocess.run(git + ["update-index", "--no-assume-unchanged", "LICENSE"], check=True)
    subprocess.run(git + ["checkout", "-q", "LICENSE"], check=True)
    before = dist_of(checkout)
    outside = os.path.join(os.path.dirname(checkout), "outside.txt")
    with open(outside, "w") as out:
        out.write("a file outside the repository\n")
    for link in ("LICENSE", "examples/sample-mod/data/linked.dat", "docs/\x1b[2Jnotes.txt"):
        shown = link.replace("\x1b", "\\x1b")
        path = os.path.join(checkout, link)
        if os.path.exists(path):
            os.remove(path)
        os.symlink(outside, path)
        subprocess.run(git + ["add", link], check=True)
        subprocess.run(git + ["commit", "-q", "-m", "A link"], check=True)
        code, said = run_release(checkout, {})
        if code != 1 or "release: %s is a symbolic link" % shown not in said or "\x1b" in said or \
                dist_of(checkout) != before:
            problems.append("a committed link %r: exit %d, dist changed: %s: %r" % (
                link, code, dist_of(checkout) != before, said.strip()))
        subprocess.run(git + ["reset", "-q", "--hard", "HEAD~1"], check=True)
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True, help="the source tree, a git checkout")
    parser.add_argument("--host-setupcheck", required=True, help="setupcheck of the host build, to compare with")
    parser.add_argument("--wine-tools", nargs=argparse.REMAINDER, required=True,
                        help="the other arguments of wine_e2e.py (--impbig ... --describe ...)")
    arguments = parser.parse_args()

    results = Results()
    with tempfile.TemporaryDirectory(prefix="release-test-") as work:
        first = clone(arguments.source, os.path.join(work, "one", "checkout"))
        # A Windows user's profile folder often holds a space, and letters beyond ASCII.
        second = clone(arguments.source, os.path.join(work, "Mod Tools", "\u00dcn\u00efcode b"))
        one = release(first, "UTC", 0o022)
        two = release(second, "Pacific/Kiritimati", 0o077)
        results.add("two clones give the same archive and sums",
                    [] if one == two else ["the releases differ: %r and %r" % (sorted(one), sorted(two))])
        results.add("SHA256SUMS checks", sums_check(first))
        results.add("the archive holds the programs, the guide, the license, the sample and the matcher",
                    check_contents(first, one))
        results.add("the static Linux setupcheck says in an empty root what the host build says",
                    check_static(work, first, one, arguments.host_setupcheck))
        results.add("README.txt's CI jobs run", check_ci_jobs(work, first, one))

        certificate, bundle = make_certificate(work)
        signed = release(first, "UTC", 0o022, "--sign", bundle, env=dict(os.environ, RELEASE_SIGN_PASSWORD=PASSWORD))
        results.add("the signed release's sums check", sums_check(first))
        results.add("signed programs verify, re-attach byte for byte and run under Wine",
                    check_signed(work, first, second, certificate, signed, arguments.wine_tools))
        results.add("a bad SOURCE_DATE_EPOCH or a committed link stops the release; what is not committed stays out",
                    check_refusals(second))
    return results.close()


if __name__ == "__main__":
    sys.exit(main())
